// Optional arguments and the CSV output.
#include "apps/rowscope/CommandLine.h"
#include "platform/db/TableWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

TEST(CommandLine, Parses)
{
    struct Case { std::vector<std::string> args; TCommandLine::TMode mode; std::string table, snap; };
    for (const Case& c : {Case{{}, TCommandLine::cmWindow, "", ""},
                          Case{{"t.dbf"}, TCommandLine::cmWindow, "t.dbf", ""},
                          Case{{"--snapshot", "o.png"}, TCommandLine::cmSnapshot, "", "o.png"},
                          Case{{"--snapshot", "o.png", "t.db"}, TCommandLine::cmSnapshot, "t.db", "o.png"},
                          Case{{"--csv", "t.db"}, TCommandLine::cmCsv, "t.db", ""},
                          Case{{"--csv"}, TCommandLine::cmError, "", ""},
                          Case{{"--snapshot"}, TCommandLine::cmError, "", ""},
                          Case{{"--csv", "a", "b"}, TCommandLine::cmError, "", ""},
                          Case{{"--csv", "--snapshot", "o", "a"}, TCommandLine::cmError, "", ""},
                          Case{{"--bogus"}, TCommandLine::cmError, "", ""}}) {
        TCommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.Mode, c.mode) << testing::PrintToString(c.args);
        if (c.mode != TCommandLine::cmError) {
            EXPECT_EQ(cl.Table, c.table);
            EXPECT_EQ(cl.Snapshot, c.snap);
        } else {
            EXPECT_FALSE(cl.Error.empty());
        }
    }
}

TEST(CommandLine, CsvWritesTheTableOrOneLineOfError)
{
    std::string path = std::string(VELA_TEST_OUT) + "/csv_people.dbf";
    WriteDbfTable(path, {{"NAME", 'C', 12}, {"N", 'N', 5, 1}}, 2, [](int i, std::vector<std::string>& v) {
        v = {i == 0 ? "Zo\xC3\xAB, \"A\"" : "B", i == 0 ? "1.5" : "-2.0"};
    });
    std::ostringstream out, err;
    EXPECT_EQ(RunCsv(path, out, err), 0);
    EXPECT_EQ(out.str(), "NAME,N\r\n\"Zo\xC3\xAB, \"\"A\"\"\",1.5\r\nB,-2.0\r\n");
    EXPECT_EQ(err.str(), "");

    std::ostringstream out2, err2;
    EXPECT_EQ(RunCsv(std::string(VELA_TEST_DATA) + "/db/not_a_table.db", out2, err2), 1);
    EXPECT_EQ(out2.str(), "");
    std::string e = err2.str();
    EXPECT_NE(e.find("not_a_table.db"), std::string::npos) << e;
    EXPECT_EQ(e.find('\n'), e.size() - 1) << e;
}

TEST(CommandLine, CsvKeepsLineBreaksAndWritesEmptyValuesForAMissingMemoFile)
{
    std::string dir = std::string(VELA_TEST_OUT) + "/csv_memo";
    std::filesystem::create_directories(dir);
    std::string path = dir + "/notes.dbf";
    WriteDbfTable(path, {{"NAME", 'C', 8}, {"NOTE", 'M'}}, 2, [](int i, std::vector<std::string>& v) {
        v = {i == 0 ? "A" : "B", i == 0 ? "two\r\nlines\tand a tab" : ""};
    });
    std::ostringstream out, err;
    EXPECT_EQ(RunCsv(path, out, err), 0);
    EXPECT_EQ(out.str(), "NAME,NOTE\r\nA,\"two\nlines\tand a tab\"\r\nB,\r\n");
    EXPECT_EQ(err.str(), "");

    ASSERT_TRUE(std::filesystem::remove(dir + "/notes.dbt"));
    std::ostringstream out2, err2;
    EXPECT_EQ(RunCsv(path, out2, err2), 0);
    EXPECT_EQ(out2.str(), "NAME,NOTE\r\nA,\r\nB,\r\n");
    EXPECT_EQ(err2.str(), "rowscope: warning: memo file \"notes.dbt\" of table \"notes.dbf\" is missing; its memo "
                          "values are written empty\n");
}
