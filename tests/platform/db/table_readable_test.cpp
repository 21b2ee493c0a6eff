// What can be read is shown: truncated tables, damaged memo files, code pages a table does not
// name or names wrongly, deleted records, numbers written left-justified.
#include "DbTestUtil.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Overwrites bytes in place from offset at and never lengthens b, so the string must already reach
// past the last byte written.
void Patch(std::string& b, size_t at, std::initializer_list<unsigned char> bytes)
{
    for (unsigned char c : bytes)
        b[at++] = char(c);
}

// Reads the header length from bytes 8 and 9, low byte first. The casts matter where char is
// signed: a byte such as 0xC1 would otherwise widen to a negative number and spoil the sum.
int HeaderSize(const std::string& b) { return (unsigned char)b[8] | (unsigned char)b[9] << 8; }
// The length of one record, stored the same way at bytes 10 and 11. It counts the deletion mark
// that precedes the fields, so record i (from 0) starts at HeaderSize + RecordSize * i.
int RecordSize(const std::string& b) { return (unsigned char)b[10] | (unsigned char)b[11] << 8; }

// Moves the table to recNo and leaves it there, so a caller that cares about the current record
// must set it again. Records count from 1, fields from 0.
std::string Value(TTable& t, int recNo, int field)
{
    t.SetRecNo(recNo);
    return t.Fields()[field].AsString();
}

TEST(TableReadable, TruncatedTableShowsItsWholeRecordsAndCountsTheMissing)
{
    const std::string dir = dbtest::ScratchDir();
    std::string file = dbtest::WriteKnown(dir, ".dbf");
    std::string bytes = dbtest::ReadBytes(file);
    struct Case {
        const char* name;
        size_t keep;      // bytes kept, 0: all
        unsigned announced;
        // The two add up to the announced count: 2 + 3 = 5 for the cut file, 5 + 995 = 1000 for
        // the false count. Only records present in full are counted, so the 7 bytes left of the
        // third add nothing.
        int records, missing;
    } cases[] = {
        {"cut inside the third record", size_t(HeaderSize(bytes) + RecordSize(bytes) * 2 + 7), 5, 2, 3},
        {"count lies", 0, 1000, 5, 995},
        {"cut inside the header's records", size_t(HeaderSize(bytes)), 5, 0, 5},
    };
    for (const auto& c : cases) {
        std::string b = bytes;
        if (c.keep)
            b.resize(c.keep);
        // The record count is a 32-bit number at offset 4, low byte first: 1000 is 0x3E8 and is
        // written as E8 03 00 00.
        Patch(b, 4, {(unsigned char)(c.announced & 0xFF), (unsigned char)(c.announced >> 8), 0, 0});
        dbtest::WriteBytes(file, b);
        TTable t;
        t.SetTableName(file);
        ASSERT_NO_THROW(t.Open()) << c.name;
        EXPECT_EQ(t.RecordCount(), c.records) << c.name;
        EXPECT_EQ(t.MissingRecords(), c.missing) << c.name;
        // The table cut right after its header has no record 2 to read.
        if (c.records >= 2)
            EXPECT_EQ(Value(t, 2, 0), "Ålborg") << c.name;
    }
}

TEST(TableReadable, DamagedMemoFileMarksItsCellsOnly)
{
    const std::string dir = dbtest::ScratchDir();
    for (const char* ext : {".dbf", ".db"}) {
        std::string file = dbtest::WriteKnown(dir, ext);
        std::string memo = dir + (std::string(ext) == ".dbf" ? "/known.dbt" : "/known.mb");
        // A header too short to be one, and a header whose memos point past the file's end.
        for (std::string damaged : {std::string("x"), dbtest::ReadBytes(memo).substr(0, 512)}) {
            // For .db the one-byte file is replaced by 4096 bytes of value 7, which is long enough
            // to be read but holds no sensible contents. The .dbt file really is cut to one byte.
            dbtest::WriteBytes(memo, std::string(ext) == ".db" && damaged == "x" ? std::string(4096, '\7') : damaged);
            TTable t;
            t.SetTableName(file);
            ASSERT_NO_THROW(t.Open()) << ext;
            EXPECT_EQ(Value(t, 2, 0), "Ålborg") << ext;
            // The damage surfaces when the cell is read, not in Open, so the other fields of the
            // same record stay readable.
            EXPECT_THROW(Value(t, 2, 4), EMemoDamaged) << ext;
            EXPECT_EQ(Value(t, 4, 4), "") << ext;  // no memo stored: nothing to read
        }
        dbtest::WriteKnown(dir, ext);
    }
}

TEST(TableReadable, UnknownCodePageOpensWithAFallbackAndSaysSo)
{
    const std::string dir = dbtest::ScratchDir();
    struct Case {
        const char* ext;
        size_t at;
        std::initializer_list<unsigned char> bytes;
        // The text the message must contain. The .db number is stored low byte first: 39 30 is
        // 0x3039, which is 12345 in decimal.
        const char* named;
    } cases[] = {{".dbf", 29, {0xF0}, "0xF0"}, {".db", 0x6A, {0x39, 0x30}, "12345"}};
    for (const auto& c : cases) {
        std::string file = dbtest::WriteKnown(dir, c.ext);
        std::string b = dbtest::ReadBytes(file);
        Patch(b, c.at, c.bytes);
        dbtest::WriteBytes(file, b);
        TTable t;
        t.SetTableName(file);
        ASSERT_NO_THROW(t.Open()) << c.ext;
        EXPECT_NE(t.CodePageFallback().find("unknown code page"), std::string::npos) << t.CodePageFallback();
        EXPECT_NE(t.CodePageFallback().find(c.named), std::string::npos) << t.CodePageFallback();
        EXPECT_EQ(t.CodePage(), 1252);
        EXPECT_EQ(Value(t, 1, 0), "Zoë") << c.ext;
    }
}

TEST(TableReadable, CodePageChosenByTheUserReadsNamesValuesAndMemos)
{
    // A DOS-era Cyrillic table that names no code page: read as Windows-1252 until told.
    const std::string dir = dbtest::ScratchDir();
    const std::string file = dir + "/cyr.dbf";
    std::vector<TWriteField> fields = {{"ИМЯ", 'C', 20, 0}, {"ЗАМЕТКА", 'M', 10, 0}};
    // The callback gets the row counted from 0, so row 0 becomes record 1 ("Москва") and row 1
    // becomes record 2 ("Ёжик").
    WriteDbfTable(file, fields, 2, [](int i, std::vector<std::string>& v) {
        v[0] = i ? "Ёжик" : "Москва";
        v[1] = "Длинная заметка о городе, которой место в файле заметок.";
    }, 866);
    std::string b = dbtest::ReadBytes(file);
    // Byte 29 holds the code page mark. Zero names none, which is not the same as naming an
    // unknown one, so no fallback is reported below.
    b[29] = 0;
    dbtest::WriteBytes(file, b);

    TTable t;
    t.SetTableName(file);
    t.Open();
    EXPECT_TRUE(t.CodePageFallback().empty());
    EXPECT_NE(Value(t, 1, 0), "Москва");
    t.SetRecNo(2);
    // The page changes on an open table with a record current. Field names, values and memos must
    // all be decoded anew without opening the table again.
    t.SetCodePage(866);
    EXPECT_EQ(t.RecNo(), 2) << "the record stays current";
    EXPECT_EQ(t.Fields()[0].DisplayName(), "ИМЯ");
    EXPECT_EQ(t.Fields()[0].AsString(), "Ёжик");
    EXPECT_EQ(t.Fields()[1].AsString(), "Длинная заметка о городе, которой место в файле заметок.");
    // Zero withdraws the choice, and the current record at once reads as it did before it.
    t.SetCodePage(0);
    EXPECT_NE(t.Fields()[0].AsString(), "Ёжик");
}

TEST(TableReadable, DoubleByteTableReadsWholeCharacters)
{
    const std::string dir = dbtest::ScratchDir();
    for (int cp : {936, 950, 932}) {
        const std::string file = dir + "/dbcs" + std::to_string(cp) + ".dbf";
        // Each code page gets a text of its own script, since the three do not hold the same
        // characters.
        const char* text = cp == 932 ? "日本語のテキスト" : cp == 950 ? "繁體中文資料" : "简体中文数据";
        // A field cut in the middle of a character keeps the characters that are whole.
        WriteDbfTable(file, {{"T", 'C', 40, 0}, {"CUT", 'C', 5, 0}}, 1, [&](int, std::vector<std::string>& v) {
            v[0] = text;
            v[1] = "中文字";
        }, cp);
        TTable t;
        t.SetTableName(file);
        t.Open();
        EXPECT_EQ(t.CodePage(), cp);
        EXPECT_EQ(t.Fields()[0].AsString(), text) << cp;
        // The field holds 5 bytes and each character takes two, so two characters fit and the
        // third is cut in half. Searching with rfind from position 0 tests only how the value
        // starts. For 932 only the first character is asked for.
        EXPECT_EQ(t.Fields()[1].AsString().rfind(cp == 932 ? "\xE4\xB8\xAD" : "中文", 0), 0u) << cp;
    }
}

TEST(TableReadable, DeletedRecordsAreHiddenUnlessShown)
{
    const std::string dir = dbtest::ScratchDir();
    std::string file = dbtest::WriteKnown(dir, ".dbf");
    std::string b = dbtest::ReadBytes(file);
    // Rows 0 and 2 are file records 1 and 3. An asterisk in the first byte of a record marks it
    // deleted, and its fields stay in the file.
    for (int i : {0, 2})
        b[size_t(HeaderSize(b) + RecordSize(b) * i)] = '*';
    dbtest::WriteBytes(file, b);

    TTable t;
    t.SetTableName(file);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.DeletedCount(), 2);
    std::vector<std::string> names;
    for (t.First(); !t.EOF(); t.Next()) {
        EXPECT_FALSE(t.IsDeleted());
        names.push_back(t.Fields()[0].AsString());
    }
    // File records 2, 4 and 5 remain and are renumbered 1, 2 and 3. The empty name belongs to file
    // record 4.
    EXPECT_EQ(names, (std::vector<std::string>{"Ålborg", "", "Naïve"}));

    t.SetRecNo(2);  // file record 4
    t.SetShowDeleted(true);
    EXPECT_EQ(t.RecordCount(), 5);
    EXPECT_EQ(t.FileRecNo(), 4) << "the current record stays current";
    t.First();
    EXPECT_TRUE(t.IsDeleted());
    EXPECT_EQ(t.Fields()[0].AsString(), "Zoë");
    t.Next();
    EXPECT_FALSE(t.IsDeleted());
    // The current record is file record 2. With record 1 hidden again it becomes the first visible
    // one, so RecNo falls to 1 while FileRecNo stays 2.
    t.SetShowDeleted(false);
    EXPECT_EQ(t.FileRecNo(), 2);
    EXPECT_EQ(t.RecNo(), 1);
}

TEST(TableReadable, NumbersReadAsOtherReadersReadThem)
{
    const std::string dir = dbtest::ScratchDir();
    std::string file = dbtest::WriteKnown(dir, ".dbf");
    const std::string known = dbtest::ReadBytes(file);
    // Each stored text must be exactly nine bytes, the number copied below. A shorter literal
    // would be read past its end.
    const std::pair<const char*, const char*> cases[] = {
        {"1.55     ", "1.55"},     // left-justified
        {"1.55\0\0\0\0\0", "1.55"},
        {"  -3.5   ", "-3.5"},
        {"1,200.00 ", "1200.00"},  // thousands grouped
        {"    1,55 ", "1.55"},     // a decimal comma
        {"*********", ""},         // did not fit when written
    };
    for (const auto& [stored, shown] : cases) {
        std::string b = known;
        // Skips the deletion mark (1 byte) and the first field (12 bytes) to land on the second
        // field of the first record.
        std::memcpy(&b[size_t(HeaderSize(b) + 1 + 12)], stored, 9);
        dbtest::WriteBytes(file, b);
        TTable t;
        t.SetTableName(file);
        t.Open();
        // Relies on Open leaving the first record current, which is the one patched.
        EXPECT_EQ(t.Fields()[1].AsString(), shown) << stored;
    }
}

TEST(TableReadable, SortOrderIsAnIndexTheWalkFollows)
{
    const std::string dir = dbtest::ScratchDir();
    std::string file = dbtest::WriteKnown(dir, ".dbf", 10);
    TTable t;
    t.SetTableName(file);
    t.Open();
    // Collects one field in the table's present order. It leaves the table at its end, so tests of
    // the current record must set it afterwards.
    auto walk = [&](int field) {
        std::vector<std::string> v;
        for (t.First(); !t.EOF(); t.Next())
            v.push_back(t.Fields()[field].AsString());
        return v;
    };
    t.SetRecNo(3);
    ASSERT_TRUE(t.SortBy(0, TSortDirection::sdAscending));
    EXPECT_EQ(t.FileRecNo(), 3) << "the current record stays current";
    // Ålborg follows Zoë because letters compare by code point, not by the rules of a language.
    // Empty names come first.
    EXPECT_EQ(walk(0), (std::vector<std::string>{"", "", "Crème brûlée", "Crème brûlée", "Naïve", "Naïve", "Zoë",
                                                 "Zoë", "Ålborg", "Ålborg"}));
    // Without regard to case, Cyrillic too.
    {
        const std::string cyr = dir + "/case.dbf";
        const std::vector<std::string> names = {"ж/д пункт", "Шоссе", "аал", "Аобл", "Zebra", "apple", "Ёж"};
        WriteDbfTable(cyr, {{"N", 'C', 20, 0}}, int(names.size()), [&](int i, std::vector<std::string>& v) { v = {names[size_t(i)]}; }, 1251);
        TTable c;
        c.SetTableName(cyr);
        c.Open();
        ASSERT_TRUE(c.SortBy(0, TSortDirection::sdAscending));
        std::vector<std::string> v;
        for (c.First(); !c.EOF(); c.Next())
            v.push_back(c.Fields()[0].AsString());
        // (in code point order: Ё comes after Я)
        EXPECT_EQ(v, (std::vector<std::string>{"apple", "Zebra", "аал", "Аобл", "ж/д пункт", "Шоссе", "Ёж"}));
    }
    ASSERT_TRUE(t.SortBy(1, TSortDirection::sdDescending));
    std::vector<std::string> prices = walk(1);
    EXPECT_EQ(prices.front(), "195.50");
    EXPECT_EQ(prices.back(), "") << "empty numbers come last when descending";
    // Just one price is empty, so the last but one is already the lowest number. As text, -30.50
    // would not have to sort below the positive prices.
    EXPECT_EQ(prices[prices.size() - 2], "-30.50");
    // The limit is three 32-bit numbers for each of the ten records, 120 bytes in all.
    EXPECT_LE(t.OrderBytes(), 10 * 3 * sizeof(int32_t)) << "the index keeps no more than the sort took";
    ASSERT_TRUE(t.SortBy(1, TSortDirection::sdNone));
    EXPECT_EQ(walk(0)[2], "Crème brûlée");
    // Cancelled on the way: the order stays as it was.
    EXPECT_FALSE(t.SortBy(0, TSortDirection::sdAscending, [](int, int) { return false; }));
    EXPECT_EQ(t.SortDirection(), TSortDirection::sdNone);
    // Cancelled half way, after other records were read: the current record reads as itself.
    t.SetRecNo(2);
    EXPECT_EQ(t.Fields()[0].AsString(), "Ålborg");
    // Lets the sort run until five are done, so by then it has read records other than the current
    // one.
    EXPECT_FALSE(t.SortBy(0, TSortDirection::sdAscending, [](int done, int) { return done < 5; }));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.Fields()[0].AsString(), "Ålborg");
}

TEST(TableReadable, SortSettlesLongCommonStartsOnTheWholeValue)
{
    const std::string dir = dbtest::ScratchDir();
    const std::string file = dir + "/long.dbf";
    // The values share their first 14 characters, so a comparison of a short start alone cannot
    // order them.
    const std::vector<std::string> values = {"Customer number 10", "Customer number 9", "Customer number 100",
                                             "Customer number 10", "Customer number 1", "Customer number 10 b",
                                             "Customer number", "Customer numbe"};
    WriteDbfTable(file, {{"NAME", 'C', 30, 0}, {"N", 'N', 3, 0}}, int(values.size()), [&](int i, std::vector<std::string>& v) {
        // The second field carries the row number, which tells the two equal names (rows 0 and 3)
        // apart in the result.
        v = {values[size_t(i)], std::to_string(i)};
    });
    TTable t;
    t.SetTableName(file);
    t.Open();
    auto walk = [&] {
        std::vector<std::string> v;
        for (t.First(); !t.EOF(); t.Next())
            v.push_back(t.Fields()[0].AsString() + "#" + t.Fields()[1].AsString());
        return v;
    };
    ASSERT_TRUE(t.SortBy(0, TSortDirection::sdAscending));
    // Text order, not number order: 100 comes before 9. A value that is the start of another comes
    // first, and "10 b" precedes "100" because a space sorts before a digit.
    EXPECT_EQ(walk(), (std::vector<std::string>{"Customer numbe#7", "Customer number#6", "Customer number 1#4",
                                                "Customer number 10#0", "Customer number 10#3", "Customer number 10 b#5",
                                                "Customer number 100#2", "Customer number 9#1"}));
    ASSERT_TRUE(t.SortBy(0, TSortDirection::sdDescending));
    // Equal names keep their file order here too, #0 before #3, so descending is not simply the
    // ascending list reversed.
    EXPECT_EQ(walk(), (std::vector<std::string>{"Customer number 9#1", "Customer number 100#2", "Customer number 10 b#5",
                                                "Customer number 10#0", "Customer number 10#3", "Customer number 1#4",
                                                "Customer number#6", "Customer numbe#7"}));
}

TEST(TableReadable, FindLooksInEveryFieldFromARecordOnAndFollowsTheOrder)
{
    const std::string dir = dbtest::ScratchDir();
    std::string file = dbtest::WriteKnown(dir, ".dbf", 10);
    TTable t;
    t.SetTableName(file);
    t.Open();
    TFindHit hit = FindInTable(t, "CRÈME", 1);
    EXPECT_EQ(hit.RecNo, 3);
    EXPECT_EQ(hit.Field, 0);
    EXPECT_EQ(t.RecNo(), 3);
    // The ten records repeat the same five names, so the search from record 4 passes on to the
    // second copy, at 3 + 5 = 8.
    EXPECT_EQ(FindInTable(t, "crème", 4).RecNo, 8);
    EXPECT_EQ(FindInTable(t, "long enough", 1).Field, 4) << "memos are searched too";
    t.SetRecNo(5);
    EXPECT_FALSE(FindInTable(t, "nowhere", 1));
    EXPECT_EQ(t.RecNo(), 5) << "nothing found: the record stays";
    // A callback returning false ends the search. Cancelled tells this apart from a search that
    // ran through and found nothing.
    TFindHit cancelled = FindInTable(t, "nowhere", 1, [](int, int) { return false; });
    EXPECT_TRUE(cancelled.Cancelled);
    t.SortBy(0, TSortDirection::sdDescending);
    // Record numbers follow the sort: Ålborg is last ascending, so it is record 1 descending. The
    // hit also shows that the starting record itself is searched.
    EXPECT_EQ(FindInTable(t, "ålborg", 1).RecNo, 1);
}

}  // namespace
