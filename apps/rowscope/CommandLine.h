// Optional arguments: "rowscope [TABLE]", "rowscope --snapshot OUT.png [TABLE]" and
// "rowscope --csv TABLE". Without any the program starts as always.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

struct TCommandLine {
    enum TMode { cmWindow, cmSnapshot, cmCsv, cmHelp, cmError } Mode = cmWindow;
    std::string Table;     // opened at start (window and snapshot), or written (CSV)
    std::string Snapshot;  // PNG file of the snapshot
    std::string Error;     // what is wrong with the arguments
};

TCommandLine ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();
// Writes the table as CSV; on a table it cannot read, a one-line message to err and status 1.
// A missing memo file is a warning on err: the table is written with empty memo values.
int RunCsv(const std::string& table, std::ostream& out, std::ostream& err);
