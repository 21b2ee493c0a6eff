// Optional arguments: "rowscope [TABLE]", "rowscope --snapshot OUT.png [TABLE]" and
// "rowscope --csv TABLE", each with "--codepage NAME" (read the table's text in that code page),
// "--deleted" (show deleted records) and "--sort FIELD[:desc]". Without any the program starts
// as always.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// How the table is to be read and walked.
struct TTableChoice {
    int CodePage = 0;  // 0: the one the table names
    bool ShowDeleted = false;
    std::string SortField;  // empty: the file's order
    bool SortDescending = false;
};

struct TCommandLine {
    enum TMode { cmWindow, cmSnapshot, cmCsv, cmHelp, cmError } Mode = cmWindow;
    std::string Table;     // opened at start (window and snapshot), or written (CSV)
    std::string Snapshot;  // PNG file of the snapshot
    std::string Error;     // what is wrong with the arguments
    TTableChoice Choice;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();
// Writes the table as CSV; on a table it cannot read, a one-line message to err and status 1.
// A missing memo file is a warning on err: the table is written with empty memo values.
// The records follow the choice: its code page, deleted records, sort order.
int RunCsv(const std::string& table, std::ostream& out, std::ostream& err, const TTableChoice& choice = {});
// The index of the field named (without regard to case), -1 when there is none.
int FieldIndexByName(class TTable& table, const std::string& name);
