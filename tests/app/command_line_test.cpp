// Optional arguments and the CSV output.
#include "apps/rowscope/CommandLine.h"
#include "platform/db/TableWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TEST(CommandLine, Parses)
{
    // Each case gives the arguments, the expected mode, then the table and the snapshot file.
    struct Case { std::vector<std::string> args; TCommandLine::TMode mode; std::string table, snap; };
    // The error cases cover an option without its value, CSV output without a table or with two,
    // both output modes at once, an unknown code page, an unknown sort direction and an unknown
    // option.
    for (const Case& c : {Case{{}, TCommandLine::cmWindow, "", ""},
                          Case{{"t.dbf"}, TCommandLine::cmWindow, "t.dbf", ""},
                          Case{{"--snapshot", "o.png"}, TCommandLine::cmSnapshot, "", "o.png"},
                          Case{{"--snapshot", "o.png", "t.db"}, TCommandLine::cmSnapshot, "t.db", "o.png"},
                          Case{{"--csv", "t.db"}, TCommandLine::cmCsv, "t.db", ""},
                          Case{{"--csv"}, TCommandLine::cmError, "", ""},
                          Case{{"--snapshot"}, TCommandLine::cmError, "", ""},
                          Case{{"--csv", "a", "b"}, TCommandLine::cmError, "", ""},
                          Case{{"--csv", "--snapshot", "o", "a"}, TCommandLine::cmError, "", ""},
                          Case{{"--codepage", "cp866", "t.dbf"}, TCommandLine::cmWindow, "t.dbf", ""},
                          Case{{"--codepage", "klingon", "t.dbf"}, TCommandLine::cmError, "", ""},
                          Case{{"--codepage"}, TCommandLine::cmError, "", ""},
                          Case{{"--csv", "--deleted", "--sort", "NAME:desc", "t.dbf"}, TCommandLine::cmCsv, "t.dbf", ""},
                          Case{{"--sort", "NAME:sideways", "t.dbf"}, TCommandLine::cmError, "", ""},
                          Case{{"--bogus"}, TCommandLine::cmError, "", ""}}) {
        TCommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.Mode, c.mode) << testing::PrintToString(c.args);
        // After an error only the message matters; table and snapshot are not compared.
        if (c.mode != TCommandLine::cmError) {
            EXPECT_EQ(cl.Table, c.table);
            EXPECT_EQ(cl.Snapshot, c.snap);
        } else {
            EXPECT_FALSE(cl.Error.empty());
        }
    }
}

TEST(CommandLine, OptionsChooseCodePageDeletedRecordsAndOrder)
{
    // IBM866 is another name for cp866, and both stand for the number 866. The sort field is kept
    // as typed.
    TCommandLine cl = ParseCommandLine({"--codepage", "IBM866", "--deleted", "--sort", "n:desc", "t.dbf"});
    EXPECT_EQ(cl.Choice.CodePage, 866);
    EXPECT_TRUE(cl.Choice.ShowDeleted);
    EXPECT_EQ(cl.Choice.SortField, "n");
    EXPECT_TRUE(cl.Choice.SortDescending);

    // A Cyrillic table without a code-page mark, one record deleted.
    std::string path = std::string(VELA_TEST_OUT) + "/csv_choice.dbf";
    // The names are out of alphabetical order, so a sorted result cannot be mistaken for the order
    // of the records.
    WriteDbfTable(path, {{"NAME", 'C', 12}, {"N", 'N', 5, 0}}, 3, [](int i, std::vector<std::string>& v) {
        v = {i == 0 ? "Борис" : i == 1 ? "Анна" : "Вера", std::to_string(i)};
    }, 866);
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // Byte 29 of a dBase header names the code page. With it zeroed, the names can be read
        // properly only through the code page chosen below.
        f.seekp(29);
        f.put('\0');
        // Bytes 8 and 9 hold the header's length and bytes 10 and 11 a record's, low byte first.
        f.seekg(8);
        unsigned char h[4];
        f.read(reinterpret_cast<char*>(h), 4);
        // Skips the header and two records to reach the deletion flag that begins the third. A
        // header of 97 bytes and records of 18 would put it at 97 + 36 = 133.
        f.seekp((h[0] | h[1] << 8) + 2 * (h[2] | h[3] << 8));
        f.put('*');
    }
    std::ostringstream out, err;
    TTableChoice choice;
    choice.CodePage = 866;
    // Lower case on purpose: the field is found although the table calls it NAME.
    choice.SortField = "name";
    EXPECT_EQ(RunCsv(path, out, err, choice), 0);
    // The third record is marked deleted and so left out.
    EXPECT_EQ(out.str(), "NAME,N\r\nАнна,1\r\nБорис,0\r\n");
    std::ostringstream out2, err2;
    choice.ShowDeleted = true;
    choice.SortDescending = true;
    EXPECT_EQ(RunCsv(path, out2, err2, choice), 0);
    // With deleted records shown it comes back, and first, since the order is now descending.
    EXPECT_EQ(out2.str(), "NAME,N\r\nВера,2\r\nБорис,0\r\nАнна,1\r\n");
    std::ostringstream out3, err3;
    choice.SortField = "nothing";
    // A sort field the table lacks is a failure, and the message names it.
    EXPECT_EQ(RunCsv(path, out3, err3, choice), 1);
    EXPECT_NE(err3.str().find("nothing"), std::string::npos) << err3.str();
}

TEST(CommandLine, CsvWarnsOfWhatIsMissing)
{
    std::string path = std::string(VELA_TEST_OUT) + "/csv_truncated.dbf";
    WriteDbfTable(path, {{"NAME", 'C', 12}}, 4, [](int i, std::vector<std::string>& v) { v = {"r" + std::to_string(i)}; });
    // A record takes 13 bytes, the flag and 12 characters. One byte of the ten is the end mark, so
    // the last record keeps 4 of its 13.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10);  // the end mark and most of the last record
    std::ostringstream out, err;
    // Lost records are a warning and not a failure: the whole ones are written and the result
    // stays 0.
    EXPECT_EQ(RunCsv(path, out, err), 0);
    EXPECT_EQ(out.str(), "NAME\r\nr0\r\nr1\r\nr2\r\n");
    EXPECT_NE(err.str().find("truncated: 1 of the records"), std::string::npos) << err.str();
}

TEST(CommandLine, CsvWritesTheTableOrOneLineOfError)
{
    std::string path = std::string(VELA_TEST_OUT) + "/csv_people.dbf";
    WriteDbfTable(path, {{"NAME", 'C', 12}, {"N", 'N', 5, 1}}, 2, [](int i, std::vector<std::string>& v) {
        v = {i == 0 ? "Zo\xC3\xAB, \"A\"" : "B", i == 0 ? "1.5" : "-2.0"};
    });
    std::ostringstream out, err;
    EXPECT_EQ(RunCsv(path, out, err), 0);
    // The comma and the quotes force the first name into quotes, with its own quotes doubled; B
    // needs none.
    EXPECT_EQ(out.str(), "NAME,N\r\n\"Zo\xC3\xAB, \"\"A\"\"\",1.5\r\nB,-2.0\r\n");
    EXPECT_EQ(err.str(), "");

    std::ostringstream out2, err2;
    EXPECT_EQ(RunCsv(std::string(VELA_TEST_DATA) + "/db/not_a_table.db", out2, err2), 1);
    // Nothing may reach the output when the table cannot be opened, not even a line of field
    // names.
    EXPECT_EQ(out2.str(), "");
    std::string e = err2.str();
    EXPECT_NE(e.find("not_a_table.db"), std::string::npos) << e;
    // The first line break is also the last character, so the error is exactly one line.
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
    // The break inside the memo comes out as a single line feed within quotes, while records still
    // end in CR LF; the tab is kept.
    EXPECT_EQ(out.str(), "NAME,NOTE\r\nA,\"two\nlines\tand a tab\"\r\nB,\r\n");
    EXPECT_EQ(err.str(), "");

    // The writer put the memo texts into a file of their own beside the table. If it were not
    // there to remove, the rest would prove nothing.
    ASSERT_TRUE(std::filesystem::remove(dir + "/notes.dbt"));
    std::ostringstream out2, err2;
    // The table stays readable without its memos, so this too is a success with a warning.
    EXPECT_EQ(RunCsv(path, out2, err2), 0);
    EXPECT_EQ(out2.str(), "NAME,NOTE\r\nA,\r\nB,\r\n");
    EXPECT_EQ(err2.str(), "rowscope: warning: memo file \"notes.dbt\" of table \"notes.dbf\" is missing; its memo "
                          "values are written empty\n");
}
