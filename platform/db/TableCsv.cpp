#include "platform/db/TableCsv.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include <string>

namespace {

void WriteCell(std::ostream& out, const std::string& s)
{
    // The text say "hi" becomes "say ""hi""", while text without a comma, quote or line break goes
    // out as it is.
    if (s.find_first_of(",\"\r\n") == std::string::npos) {
        out << s;
        return;
    }
    out << '"';
    for (char c : s) {
        if (c == '"')
            out << '"';
        out << c;
    }
    out << '"';
}

}  // namespace

void WriteTableCsv(TTable& table, std::ostream& out)
{
    if (!table.Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
    TFields& fields = table.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        if (i)
            out << ',';
        WriteCell(out, fields[i].DisplayName());
    }
    out << "\r\n";
    const int keep = table.RecNo();
    const bool bof = table.BOF();
    const bool eof = table.EOF();
    for (table.First(); !table.EOF(); table.Next()) {
        for (int i = 0; i < fields.Count(); ++i) {
            if (i)
                out << ',';
            std::string value;
            try {
                value = fields[i].AsString();
            } catch (const EMemoFileMissing&) {
                // Nothing of the value is known; the caller warns once for the whole table.
            } catch (const EDatabaseError&) {
                value = "<field>";  // what the window's cell shows for it
            }
            WriteCell(out, value);
        }
        out << "\r\n";
    }
    // Back to where the caller was, with the same begin and end marks.
    table.SetRecNo(keep);
    if (bof && keep == 1)
        table.First();
    if (eof && keep == table.RecordCount())
        table.Last();
}
