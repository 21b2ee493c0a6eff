// Tables made by other programs: every one opens and reads, or is refused for a known fault.
#include "DbTestUtil.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// The tables we refuse, and why. Anything else must open.
const std::map<std::string, std::string>& ExpectedRefusals()
{
    static const std::map<std::string, std::string> refusals = {
        {"EMPTY.DBF", "too short"},                       // one byte
        {"dbase_02.dbf", "dBase II"},
        {"polygon.dbf", "no fields"},
        {"encrypted.db", "password"},
        {"encrypted35.db", "password"},
        {"encryptedmemo.db", "password"},
    };
    return refusals;
}

// Tables that name a code page nobody knows: they open in Windows-1252 and say so.
const std::map<std::string, std::string>& ExpectedCodePageFallbacks()
{
    static const std::map<std::string, std::string> fallbacks = {
        {"dbase_03_cyrillic.dbf", "0xF0"},
        {"test_delete.dbf", "\"DB0\""},
    };
    return fallbacks;
}

// Tables shipped without their memo file: they open, and say which file is missing.
const std::map<std::string, std::string>& ExpectedMissingMemos()
{
    static const std::map<std::string, std::string> missing = {
        {"MISSMEMO.DBF", "MISSMEMO.DBT"}, {"dbase_83_missing_memo.dbf", "dbase_83_missing_memo.dbt"},
        {"dbase_7.dbf", "dbase_7.dbt"},   {"dbase_8c.dbf", "dbase_8c.dbt"},
        {"books.dbf", "books.fpt"},       {"student.dbf", "student.dbt"},
    };
    return missing;
}

std::vector<fs::path> RealTables(const std::string& dir)
{
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (e.is_regular_file() && (ext == ".dbf" || ext == ".db"))
            files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(RealTables, EveryTableOpensOrIsRefusedForItsFault)
{
    const std::string dir = dbtest::RealTablesDir();
    if (dir.empty())
        GTEST_SKIP() << "the real tables are not beside this clone";
    int opened = 0;
    for (const auto& file : RealTables(dir)) {
        const std::string name = file.filename().string();
        TTable t;
        t.SetTableName(file.string());
        try {
            t.Open();
        } catch (const EDatabaseError& e) {
            auto it = ExpectedRefusals().find(name);
            ASSERT_NE(it, ExpectedRefusals().end()) << file << " refused: " << e.what();
            EXPECT_NE(std::string(e.what()).find(it->second), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(fs::path(name).stem().string()), std::string::npos) << e.what();
            continue;
        }
        EXPECT_EQ(ExpectedRefusals().count(name), 0u) << file << " opened but should be refused";
        auto missing = ExpectedMissingMemos().find(name);
        EXPECT_EQ(t.MissingMemoFile(), missing == ExpectedMissingMemos().end() ? "" : missing->second) << file;
        auto fallback = ExpectedCodePageFallbacks().find(name);
        if (fallback == ExpectedCodePageFallbacks().end())
            EXPECT_EQ(t.CodePageFallback(), "") << file;
        else
            EXPECT_NE(t.CodePageFallback().find(fallback->second), std::string::npos) << file << ": " << t.CodePageFallback();
        // A memo file of one byte is damaged: the table reads, its memos do not.
        EXPECT_EQ(t.MemoFileDamage().empty(), name != "MEMEMPTY.DBF") << file << ": " << t.MemoFileDamage();
        ++opened;
        // Every value reads as text or raises the table engine's own error; nothing else.
        int n = 0;
        for (t.First(); !t.EOF() && n < 5000; t.Next(), ++n)
            for (int f = 0; f < t.Fields().Count(); ++f) {
                try {
                    t.Fields()[f].AsString();
                } catch (const EDatabaseError&) {
                }
            }
        t.Last();
        EXPECT_EQ(t.RecNo(), t.RecordCount()) << file;
    }
    EXPECT_GT(opened, 100);
}

std::vector<std::string> Column(const std::string& file, int field, int rows)
{
    TTable t;
    t.SetTableName(file);
    t.Open();
    std::vector<std::string> values;
    for (int i = 0; i < rows && !t.EOF(); ++i, t.Next())
        values.push_back(t.Fields()[field].AsString());
    return values;
}

TEST(RealTables, ValuesOfEachFormatReadRight)
{
    const std::string dir = dbtest::RealTablesDir();
    if (dir.empty())
        GTEST_SKIP() << "the real tables are not beside this clone";
    using V = std::vector<std::string>;
    struct Case {
        const char* file;
        int field, rows;
        V expected;
    };
    const Case cases[] = {
        // dBase 7: big-endian integers and doubles with the sign bit flipped, timestamps.
        {"luads-php-xbase/dBase/dBaseVII_int.dbf", 0, 4, V{"1", "-1", "5000000", "-5000000"}},
        {"luads-php-xbase/dBase/dBaseVII_double.dbf", 0, 4, V{"-199.99", "-74.62", "43.65", "150.48"}},
        // (its first six records are deleted, so hidden)
        {"luads-php-xbase/dBase/dBaseVII_ts.dbf", 0, 4,
         V{"1900-01-01 00:00:00", "1900-01-02 00:00:00", "1900-01-03 00:00:00", "2000-01-01 00:00:00"}},
        // Code pages iconv knows, double-byte ones included.
        {"albfernandez-javadbf/gbk.dbf", 0, 1, V{"201500256-059K-001-001牡丹江林口朝阳"}},
        {"tmontaigu-dbase-rs/cp936.dbf", 0, 1, V{"测试中文"}},
        // Visual FoxPro: currency, date-time, varchar with null flags, Windows-1251 text.
        {"infused-dbf/dbase_31.dbf", 5, 2, V{"18.00", "19.00"}},
        {"infused-dbf/foxprodb/calls.dbf", 2, 1, V{"1994-11-21 13:35:39"}},
        {"infused-dbf/dbase_32.dbf", 0, 1, V{"Bad Meets Evil"}},
        {"infused-dbf/cp1251.dbf", 1, 3, V{"амбулаторно-поликлиническое", "больничное", "НИИ"}},
        // dBase III and IV: numbers as stored, dates, logicals, memos from ".dbt".
        {"infused-dbf/dbase_8b.dbf", 1, 2, V{"1.00", "2.00"}},
        {"infused-dbf/dbase_8b.dbf", 2, 2, V{"1970-01-01", "1970-12-31"}},
        {"infused-dbf/dbase_8b.dbf", 5, 2, V{"First memo\n", "Second memo"}},
        {"DANS-KNAW-dans-dbf-lib/dbase4/types/FLOAT.DBF", 4, 4, V{"4.44444444", "9.99999999", "", "0.00000000"}},
        {"albfernandez-javadbf/provincias_es.dbf", 1, 1, V{"Álava"}},
        // Numbers left-justified, with grouped thousands.
        {"luads-php-xbase/socios.dbf", 17, 2, V{"1.55", "1200.00"}},
        // Paradox: dates, times, logicals, BCD, memos from ".mb".
        {"leonhad-paradoxdriver/fields/date5.db", 1, 3, V{"10:00:00", "10:30:00", "09:25:25"}},
        {"leonhad-paradoxdriver/fields/date4.db", 0, 3, V{"2018-01-01", "2018-02-01", "2018-01-02"}},
        {"leonhad-paradoxdriver/fields/logical.db", 0, 2, V{"True", "False"}},
        {"leonhad-paradoxdriver/fields/bcd.db", 0, 3, V{"1.23", "-1.23", "0"}},
        {"leonhad-paradoxdriver/fields/long.db", 1, 3, V{"1", "2", ""}},
        {"leonhad-paradoxdriver/db/ORDERS.DB", 5, 2, V{"7320.00", "10154.00"}},
    };
    for (const auto& c : cases) {
        std::string file = dir + "/" + c.file;
        EXPECT_EQ(Column(file, c.field, c.rows), c.expected) << c.file;
    }
    // Deleted records shown on request, marked.
    {
        TTable t;
        t.SetTableName(dir + "/luads-php-xbase/dBase/dBaseVII_ts.dbf");
        t.Open();
        EXPECT_EQ(t.RecordCount(), 9);
        t.SetShowDeleted(true);
        EXPECT_EQ(t.RecordCount(), 15);
        t.First();
        EXPECT_TRUE(t.IsDeleted());
        EXPECT_EQ(t.Fields()[0].AsString(), "1601-01-01 00:00:00");
    }
    // Cyrillic written in the DOS page without saying so: read right once the page is chosen.
    for (const char* file : {"Mirocow-kladr/SOCRBASE.DBF", "luads-php-xbase/dbf/cbrf_122019N1.dbf"}) {
        TTable t;
        t.SetTableName(dir + "/" + file);
        t.Open();
        t.SetCodePage(866);
        bool cyrillic = false;
        for (int n = 0; !t.EOF() && n < 50 && !cyrillic; t.Next(), ++n)
            for (int f = 0; f < t.Fields().Count() && !cyrillic; ++f)
                try {
                    const std::string v = t.Fields()[f].AsString();
                    cyrillic = v.find("\xD0") != std::string::npos || v.find("\xD1") != std::string::npos;
                } catch (const EDatabaseError&) {
                }
        EXPECT_TRUE(cyrillic) << file;
    }
    // Memos longer than the record's leader come from the blob file.
    std::vector<std::string> memos = Column(dir + "/leonhad-paradoxdriver/db/HERCULES.DB", 1, 20);
    EXPECT_EQ(memos.at(0).rfind("<TABLE BORDER=2>\n<TR>", 0), 0u) << memos[0];
    EXPECT_GT(std::max_element(memos.begin(), memos.end(), [](auto& a, auto& b) { return a.size() < b.size(); })->size(),
              100u);
}

}  // namespace
