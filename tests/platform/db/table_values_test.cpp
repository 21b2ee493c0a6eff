// How each type of value reads as text, and the field list, in both formats.
#include "DbTestUtil.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

namespace {

// Rewinds first, so the result does not depend on where the cursor stood, and leaves the table at
// EOF. Every value is read through AsString, so one unreadable value ends the whole read with its
// exception.
std::vector<std::vector<std::string>> ReadAll(TTable& t)
{
    std::vector<std::vector<std::string>> rows;
    for (t.First(); !t.EOF(); t.Next()) {
        rows.emplace_back();
        for (int f = 0; f < t.Fields().Count(); ++f)
            rows.back().push_back(t.Fields()[f].AsString());
    }
    return rows;
}

TEST(TableValues, DBaseValuesReadAsAUserWritesThem)
{
    TTable t;
    t.SetTableName(dbtest::WriteKnown(dbtest::ScratchDir(), ".dbf"));
    t.Open();
    using R = std::vector<std::string>;
    // A dBase number is stored as text and keeps the decimals of its column, hence "-30.50". In
    // the blank fourth record the logical field reads as empty, not as "False": a missing value
    // stays distinct from a false one.
    std::vector<R> expected = {
        {"Zoë", "-30.50", "2010-02-20", "False", ""},
        {"Ålborg", "-5.50", "2011-02-21", "True", "Line one\nLine two, long enough to need the memo file."},
        {"Crème brûlée", "20.50", "2012-02-22", "False", "short"},
        {"", "", "", "", ""},
        {"Na\xC3\xAFve", "70.50", "2014-02-24", "False", ""}};
    EXPECT_EQ(ReadAll(t), expected);
}

TEST(TableValues, ParadoxValuesReadAsAUserWritesThem)
{
    TTable t;
    t.SetTableName(dbtest::WriteKnown(dbtest::ScratchDir(), ".db"));
    t.Open();
    // Paradox numbers are doubles: shown in their shortest form.
    using R = std::vector<std::string>;
    // The fourth record is blank here too, and its number reads as empty instead of 0.
    std::vector<R> expected = {
        {"Zoë", "-30.5", "2010-02-20", "False", ""},
        {"Ålborg", "-5.5", "2011-02-21", "True", "Line one\nLine two, long enough to need the memo file."},
        {"Crème brûlée", "20.5", "2012-02-22", "False", "short"},
        {"", "", "", "", ""},
        {"Na\xC3\xAFve", "70.5", "2014-02-24", "False", ""}};
    EXPECT_EQ(ReadAll(t), expected);
}

TEST(TableValues, FieldsReportNameTypeAndSize)
{
    struct Case {
        const char* ext;
        std::vector<TFieldType> types;
        std::vector<int> sizes;
    };
    using F = TFieldType;
    // Sizes are the widths stored in the file, so they differ by format: a date is 8 characters in
    // dBase and 4 bytes in Paradox. The memo's size is that of its reference within the record, 10
    // or 20, not the length of its text.
    const Case cases[] = {
        {".dbf", {F::ftString, F::ftFloat, F::ftDate, F::ftBoolean, F::ftMemo}, {12, 9, 8, 1, 10}},
        {".db", {F::ftString, F::ftFloat, F::ftDate, F::ftBoolean, F::ftMemo}, {12, 8, 4, 1, 20}}};
    std::string dir = dbtest::ScratchDir();
    for (const auto& c : cases) {
        TTable t;
        t.SetTableName(dbtest::WriteKnown(dir, c.ext));
        t.Open();
        // Stops the test on a wrong count, since the loop below indexes five fields.
        ASSERT_EQ(t.Fields().Count(), 5) << c.ext;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(t.Fields()[i].DisplayName(), dbtest::KnownFields()[size_t(i)].Name) << c.ext;
            EXPECT_EQ(t.Fields()[i].DataType(), c.types[size_t(i)]) << c.ext << " " << i;
            EXPECT_EQ(t.Fields()[i].Size(), c.sizes[size_t(i)]) << c.ext << " " << i;
        }
        EXPECT_TRUE(IsStringField(t.Fields()[0].DataType()));
        EXPECT_FALSE(IsStringField(t.Fields()[4].DataType()));  // a memo has no width of its own
    }
}

TEST(TableValues, TextFollowsTheTablesCodePage)
{
    // Cyrillic and Central European text written in their own pages reads back as UTF-8.
    const std::string dir = dbtest::ScratchDir();
    struct Case {
        int codePage;
        const char* text;
    };
    // Each text contains letters outside ASCII, whose bytes mean other characters in another page.
    // A reader that assumed one fixed page would fail on some of these cases.
    for (Case c : {Case{866, "Привет, мир"}, Case{1251, "Съешь же ещё"}, Case{1250, "Łódź, Dvořák"},
                   Case{852, "Žluťoučký kůň"}, Case{437, "Ça coûte 5£"}}) {
        for (const char* ext : {".dbf", ".db"}) {
            std::string file = dir + "/cp" + std::to_string(c.codePage) + ext;
            // The row callback supplies UTF-8; the writer converts it to the page passed as its
            // last argument, and the reader has to find that page in the file.
            auto row = [&](int, std::vector<std::string>& v) { v[0] = c.text; };
            std::vector<TWriteField> fields = {{"TEXT", 'C', 40, 0}};
            if (std::string(ext) == ".dbf")
                WriteDbfTable(file, fields, 1, row, c.codePage);
            else
                WriteParadoxTable(file, fields, 1, row, c.codePage);
            TTable t;
            t.SetTableName(file);
            t.Open();
            EXPECT_EQ(t.Fields()[0].AsString(), c.text) << file;
        }
    }
}

TEST(TableValues, ManyFieldsAndWideRecordsOpen)
{
    // 255 fields is the most either format allows; all of them are listed and read.
    std::vector<TWriteField> fields;
    for (int i = 0; i < 255; ++i)
        fields.push_back({"F" + std::to_string(i), 'C', 3, 0});
    // The remainder keeps each value within three digits, the width of the fields. Adding the
    // record index makes neighbouring records differ, so reading the wrong record shows.
    auto row = [](int r, std::vector<std::string>& v) {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = std::to_string((int(i) + r) % 1000);
    };
    const std::string dir = dbtest::ScratchDir();
    for (const char* ext : {".dbf", ".db"}) {
        std::string file = dir + "/wide" + ext;
        if (std::string(ext) == ".dbf")
            WriteDbfTable(file, fields, 3, row);
        else
            WriteParadoxTable(file, fields, 3, row);
        TTable t;
        t.SetTableName(file);
        t.Open();
        ASSERT_EQ(t.Fields().Count(), 255) << ext;
        t.Last();
        EXPECT_EQ(t.Fields()[254].DisplayName(), "F254");
        // The last of three records has index 2, so field 254 holds 254 + 2 = 256.
        EXPECT_EQ(t.Fields()[254].AsString(), "256") << ext;
    }
}

}  // namespace
