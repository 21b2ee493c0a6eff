#include "apps/rowscope/CommandLine.h"

#include "platform/db/ByteSource.h"
#include "platform/db/Table.h"
#include "platform/db/TableCsv.h"

#include <ostream>

TCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    TCommandLine cl;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            cl.Mode = TCommandLine::cmHelp;
            return cl;
        }
        if (a == "--snapshot" || a == "--csv") {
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
                cl.Snapshot = args[++i];
            } else {
                cl.Mode = TCommandLine::cmCsv;
            }
            continue;
        }
        if (a.size() > 1 && a[0] == '-') {
            cl.Mode = TCommandLine::cmError;
            cl.Error = "unknown option " + a;
            return cl;
        }
        rest.push_back(a);
    }
    if (rest.size() > 1) {
        cl.Mode = TCommandLine::cmError;
        cl.Error = "only one table can be given";
        return cl;
    }
    if (!rest.empty())
        cl.Table = rest[0];
    if (cl.Mode == TCommandLine::cmCsv && cl.Table.empty()) {
        cl.Mode = TCommandLine::cmError;
        cl.Error = "--csv needs a table";
    }
    return cl;
}

const char* UsageText()
{
    return "usage: rowscope [TABLE]\n"
           "       rowscope --snapshot OUT.png [TABLE]\n"
           "       rowscope --csv TABLE\n";
}

int RunCsv(const std::string& table, std::ostream& out, std::ostream& err)
{
    try {
        TTable t;
        t.SetTableName(table);
        t.Open();
        if (std::string memo = t.MissingMemoFile(); !memo.empty())
            err << "rowscope: warning: memo file \"" << memo << "\" of table \"" << BaseName(table)
                << "\" is missing; its memo values are written empty\n";
        WriteTableCsv(t, out);
        out.flush();
        return 0;
    } catch (const std::exception& e) {
        std::string msg = e.what();
        for (char& ch : msg)
            if (ch == '\n' || ch == '\r')
                ch = ' ';
        err << "rowscope: " << msg << "\n";
        return 1;
    }
}
