// velart edit: loads a document, runs editing commands on it through the panel's own selection,
// commands and history, and saves it in the form it was read in.
#pragma once

#include <string>
#include <vector>

// velart edit IN OUT (--do 'COMMANDS' | --script FILE) [--dry-run]; the exit status.
int EditCommand(const std::vector<std::string>& args);
