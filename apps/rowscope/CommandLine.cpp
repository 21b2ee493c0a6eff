/*
 * Turns the program's arguments into one TCommandLine value and carries out the CSV mode.
 * ParseCommandLine walks the arguments once and reports trouble through Mode and Error instead of
 * throwing, so the caller looks at Mode first. The Choice it fills is what RunCsv applies to a
 * table before and after opening it. RunCsv sends the records to one stream and warnings and
 * errors to another, and its return value serves as the exit status.
 */
#include "apps/rowscope/CommandLine.h"

#include "platform/CodePage.h"
#include "platform/db/ByteSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/db/TableCsv.h"

#include <cctype>
#include <ostream>

// The first error ends the parse, and fields set before it keep their values. For "--csv --sort
// NAME:desc a.db" the result is cmCsv with SortField "NAME", SortDescending true and Table "a.db".
TCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    TCommandLine cl;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help counts from where it stands: an error in an earlier argument is returned before
        // this test is reached, while later arguments are not looked at.
        if (a == "--help" || a == "-h") {
            cl.Mode = TCommandLine::cmHelp;
            return cl;
        }
        if (a == "--snapshot" || a == "--csv") {
            // Mode still being cmWindow means that no mode option has come yet. A second one is
            // refused, also when it repeats the first.
            if (cl.Mode != TCommandLine::cmWindow) {
                cl.Mode = TCommandLine::cmError;
                cl.Error = "--snapshot and --csv cannot be combined";
                return cl;
            }
            if (a == "--snapshot") {
                if (i + 1 >= args.size()) {
                    cl.Mode = TCommandLine::cmError;
                    cl.Error = "--snapshot needs an output file";
                    return cl;
                }
                cl.Mode = TCommandLine::cmSnapshot;
                // The increment consumes the value, so the loop does not read it again as a table
                // name. The value is taken as it stands, even when it begins with a dash.
                cl.Snapshot = args[++i];
            } else {
                cl.Mode = TCommandLine::cmCsv;
            }
            continue;
        }
        if (a == "--codepage" || a == "--sort") {
            if (i + 1 >= args.size()) {
                cl.Mode = TCommandLine::cmError;
                cl.Error = a + " needs a value";
                return cl;
            }
            const std::string& v = args[++i];
            if (a == "--codepage") {
                cl.Choice.CodePage = CodePageFromName(v);
                // A negative number marks an unknown name; 0 is the default that leaves the choice
                // to the table.
                if (cl.Choice.CodePage < 0) {
                    cl.Mode = TCommandLine::cmError;
                    cl.Error = "unknown code page " + v;
                    return cl;
                }
            } else {
                // The last colon splits the value, so "A:B:desc" sorts by field "A:B". A field
                // name with a colon needs its direction written out, because "A:B" alone would
                // read "B" as the direction and be refused.
                size_t colon = v.rfind(':');
                std::string dir = colon == std::string::npos ? "" : v.substr(colon + 1);
                cl.Choice.SortField = colon == std::string::npos ? v : v.substr(0, colon);
                cl.Choice.SortDescending = dir == "desc";
                // An empty direction passes and means ascending, so "NAME" and "NAME:" are equal.
                // An empty field, as in ":desc", is refused.
                if (cl.Choice.SortField.empty() || !(dir.empty() || dir == "asc" || dir == "desc")) {
                    cl.Mode = TCommandLine::cmError;
                    cl.Error = "--sort takes FIELD, FIELD:asc or FIELD:desc";
                    return cl;
                }
            }
            continue;
        }
        if (a == "--deleted") {
            cl.Choice.ShowDeleted = true;
            continue;
        }
        // A single "-" is not an option and goes on as a table name.
        if (a.size() > 1 && a[0] == '-') {
            cl.Mode = TCommandLine::cmError;
            cl.Error = "unknown option " + a;
            return cl;
        }
        rest.push_back(a);
    }
    // Tables are counted after the loop, which lets options stand before or after the table.
    if (rest.size() > 1) {
        cl.Mode = TCommandLine::cmError;
        cl.Error = "only one table can be given";
        return cl;
    }
    if (!rest.empty())
        cl.Table = rest[0];
    // The window and the snapshot can start without a table; CSV has nothing to write without one.
    if (cl.Mode == TCommandLine::cmCsv && cl.Table.empty()) {
        cl.Mode = TCommandLine::cmError;
        cl.Error = "--csv needs a table";
    }
    return cl;
}

const char* UsageText()
{
    return "usage: rowscope [OPTIONS] [TABLE]\n"
           "       rowscope --snapshot OUT.png [OPTIONS] [TABLE]\n"
           "       rowscope --csv [OPTIONS] TABLE\n"
           "options:\n"
           "  --codepage NAME     read the table's text in this code page (cp866, windows-1251, big5, gbk, utf-8...)\n"
           "  --deleted           show deleted records (the window marks them)\n"
           "  --sort FIELD[:desc] walk the records in order of a field's values\n";
}

// Gives the lowest index when several fields match. An empty table of fields, or no match, gives
// -1, which callers must test before they use it as an index.
int FieldIndexByName(TTable& table, const std::string& name)
{
    auto lower = [](std::string s) {
        for (char& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // The cast to unsigned char above keeps bytes from 0x80 up from reaching tolower as
        // negative values, for which its behaviour is undefined.
        return s;
    };
    for (int i = 0; i < table.Fields().Count(); ++i)
        if (lower(table.Fields()[i].DisplayName()) == lower(name))
            return i;
    return -1;
}

int RunCsv(const std::string& table, std::ostream& out, std::ostream& err, const TTableChoice& choice)
{
    try {
        // The code page and the deleted flag are set before Open. The table is local to the try
        // block, so it is destroyed on success and on an exception alike.
        TTable t;
        t.SetTableName(table);
        t.SetCodePage(choice.CodePage);
        t.SetShowDeleted(choice.ShowDeleted);
        t.Open();
        const std::string name = BaseName(table);
        // The warnings do not stop the run and do not change the status. They go to err so that
        // out carries CSV alone.
        if (std::string memo = t.MissingMemoFile(); !memo.empty())
            err << "rowscope: warning: memo file \"" << memo << "\" of table \"" << name
                << "\" is missing; its memo values are written empty\n";
        if (std::string damage = t.MemoFileDamage(); !damage.empty())
            err << "rowscope: warning: " << damage << "; its memo values are written as <field>\n";
        if (int missing = t.MissingRecords(); missing > 0)
            err << "rowscope: warning: table \"" << name << "\" is truncated: " << missing
                << " of the records its header announces are missing\n";
        if (std::string fallback = t.CodePageFallback(); !fallback.empty())
            err << "rowscope: warning: " << fallback << " (--codepage chooses one)\n";
        // Sorting has to follow Open, since the name is looked up among the open table's fields,
        // and precede the writing, which follows the table's order.
        if (!choice.SortField.empty()) {
            int field = FieldIndexByName(t, choice.SortField);
            // Thrown before anything is written to out, and caught below, where it becomes the
            // message and status 1.
            if (field < 0)
                throw EDatabaseError("Table \"" + name + "\" has no field \"" + choice.SortField + "\"");
            t.SortBy(field, choice.SortDescending ? TSortDirection::sdDescending : TSortDirection::sdAscending);
        }
        WriteTableCsv(t, out);
        out.flush();
        return 0;
    } catch (const std::exception& e) {
        // Each line break character becomes a blank, which keeps the message on one line: "a\r\nb"
        // is written as "a", two blanks and "b".
        std::string msg = e.what();
        for (char& ch : msg)
            if (ch == '\n' || ch == '\r')
                ch = ' ';
        err << "rowscope: " << msg << "\n";
        return 1;
    }
}
