// The whole table as CSV: header of display names, values as cells show them, RFC 4180 quoting.
#include "DbTestUtil.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/db/TableCsv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(TableCsv, WritesHeaderAndQuotedRowsAndKeepsThePosition)
{
    const std::string dir = dbtest::ScratchDir();
    std::vector<TWriteField> fields = {{"WHO", 'C', 20, 0}, {"N", 'N', 5, 1}, {"NOTE", 'M', 10, 0}};
    // Each row brings its own quoting case: an empty number, a comma together with a line break,
    // inner quotes, and text outside ASCII.
    auto row = [](int i, std::vector<std::string>& v) {
        static const char* const who[] = {"plain", "a, comma", "say \"hi\"", "Ünïcode"};
        v[0] = who[i];
        v[1] = i == 0 ? "" : std::to_string(i) + ".5";
        // The CR LF written here comes back as a lone LF inside the quoted cell, while the CSV
        // rows themselves end in CR LF.
        v[2] = i == 1 ? "two\r\nlines" : "";
    };
    for (const char* ext : {".dbf", ".db"}) {
        std::string file = dir + "/csv" + ext;
        if (std::string(ext) == ".dbf")
            WriteDbfTable(file, fields, 4, row);
        else
            WriteParadoxTable(file, fields, 4, row);
        TTable t;
        t.SetTableName(file);
        t.Open();
        // Record 3 of 4 is neither first nor last, so a position that was not restored would show
        // in RecNo or in the end marks.
        t.SetRecNo(3);
        std::ostringstream out;
        WriteTableCsv(t, out);
        EXPECT_EQ(out.str(), "WHO,N,NOTE\r\n"
                             "plain,,\r\n"
                             "\"a, comma\",1.5,\"two\nlines\"\r\n"
                             "\"say \"\"hi\"\"\",2.5,\r\n"
                             "Ünïcode,3.5,\r\n")
            << ext;
        EXPECT_EQ(t.RecNo(), 3);
        EXPECT_FALSE(t.BOF() || t.EOF());
    }
}

TEST(TableCsv, ClosedTableIsAnError)
{
    TTable t;
    std::ostringstream out;
    EXPECT_THROW(WriteTableCsv(t, out), EDatabaseError);
    // The error has to come before the header is written, so the caller is not left with partial
    // output.
    EXPECT_EQ(out.str(), "");
}

}  // namespace
