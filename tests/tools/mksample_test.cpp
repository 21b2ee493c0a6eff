// mksample writes the same made-up table in both formats: both open, hold 300 records, and
// agree value by value (numbers compared as numbers: Paradox keeps them as doubles).
#include "platform/db/Table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Both tests run the mksample program through the shell and are skipped when it does not exist.
// The first has it write its tables into an emptied folder, opens the two formats side by side and
// walks them in step, comparing field by field. The second checks the exit status of calls without
// a folder argument and that they leave the working folder empty.
TEST(Mksample, WritesTheSameTableInBothFormats)
{
    const std::filesystem::path tool = std::filesystem::path(VELA_TEST_OUT) / ".." / "mksample";
    if (!std::filesystem::exists(tool))
        GTEST_SKIP() << "mksample is not built";
    const std::filesystem::path out = std::filesystem::path(VELA_TEST_OUT) / "mksample";
    // Files from an earlier run would otherwise satisfy the existence checks below.
    std::filesystem::remove_all(out);
    ASSERT_EQ(std::system((tool.string() + " " + out.string()).c_str()), 0);
    for (const char* f : {"sample.dbf", "sample.dbt", "sample.db", "sample.mb"})
        EXPECT_TRUE(std::filesystem::exists(out / f)) << f;

    TTable dbf, db;
    dbf.SetTableName((out / "sample.dbf").string());
    db.SetTableName((out / "sample.db").string());
    dbf.Open();
    db.Open();
    // Record and field counts must agree before the loop, because it tests the end of dbf alone
    // and uses the field count of dbf to index both tables.
    ASSERT_EQ(dbf.RecordCount(), 300);
    ASSERT_EQ(db.RecordCount(), 300);
    ASSERT_EQ(dbf.Fields().Count(), db.Fields().Count());
    int memos = 0, accented = 0;
    for (; !dbf.EOF(); dbf.Next(), db.Next()) {
        for (int f = 0; f < dbf.Fields().Count(); ++f) {
            // Numbers are parsed because their text may differ between the formats. An empty value
            // is compared as text, since std::stod throws on an empty string.
            std::string a = dbf.Fields()[f].AsString(), b = db.Fields()[f].AsString();
            if (dbf.Fields()[f].DataType() == TFieldType::ftFloat && !a.empty())
                EXPECT_DOUBLE_EQ(std::stod(a), std::stod(b)) << dbf.RecNo();
            else
                EXPECT_EQ(a, b) << "record " << dbf.RecNo() << " field " << dbf.Fields()[f].DisplayName();
        }
        memos += !dbf.Fields()[6].AsString().empty();
        std::string name = dbf.Fields()[0].AsString();
        // 0xC3 and 0xC5 are UTF-8 lead bytes of accented Latin letters. A name adds one at most,
        // however many such letters it has.
        accented += name.find_first_of("\xC3\xC5") != std::string::npos;
    }
    EXPECT_EQ(memos, 100);
    EXPECT_GT(accented, 100);
}

TEST(Mksample, OptionsAreNeverTakenForTheFolder)
{
    const std::filesystem::path tool = std::filesystem::path(VELA_TEST_OUT) / ".." / "mksample";
    if (!std::filesystem::exists(tool))
        GTEST_SKIP() << "mksample is not built";
    const std::filesystem::path dir = std::filesystem::path(VELA_TEST_OUT) / "mksample_options";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The program runs inside the empty folder, so a folder made under a relative name such as
    // --bogus would show up in the last check. The tool's path must still hold after the cd.
    const std::string run = "cd " + dir.string() + " && " + tool.string();
    EXPECT_EQ(std::system((run + " --help >/dev/null").c_str()), 0);
    EXPECT_NE(std::system((run + " --bogus 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((run + " 2>/dev/null").c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "an option made a folder";
}

}  // namespace
