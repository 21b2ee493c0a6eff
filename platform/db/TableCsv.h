// The whole table as CSV (RFC 4180): UTF-8, CRLF line ends, a header row of display names,
// then one row per record from the first, each value as a cell shows it ("<field>" for a
// value that cannot be read, empty for one kept in a missing memo file). The table's current
// record is kept.
#pragma once

#include <ostream>

class TTable;

// The table must be open; raises EDatabaseError otherwise.
void WriteTableCsv(TTable& table, std::ostream& out);
