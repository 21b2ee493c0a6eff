// velart edit: loads a document, runs editing commands on it through the panel's own selection,
// commands and history, and saves it in the form it was read in.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TVelaPanel;

// Hears of each command that was an editing step: its number in the script and the controls it
// touched, by name (or #ID when the control is gone).
using TEditStepReport = std::function<void(int number, const std::vector<std::string>& controls)>;

// Runs a script of editing commands on panel, each edit one step of its history (made active and
// unbounded first). Stops at the first command that cannot run and returns
// "line L, command N (VERB): why"; empty when every command ran.
std::string RunEditScript(TVelaPanel& panel, const std::string& script, const TEditStepReport& onStep = {});

// velart edit IN OUT (--do 'COMMANDS' | --script FILE) [--dry-run]; the exit status.
int EditCommand(const std::vector<std::string>& args);
