// Broken, foreign and lying files: each is refused with a message naming the file and the
// fault, or, when only one value is damaged, that value alone cannot be read.
#include "DbTestUtil.h"

#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/db/TableCsv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

namespace {

// Overwrites bytes in place from offset at, so the file keeps its length. Each int is cut to one
// byte, which lets the callers write 0xFF without a cast. Numbers wider than a byte are given low
// byte first: {0xE8, 0x03, 0, 0} is 0x03E8, or 1000. An offset past the end makes at() throw
// std::out_of_range and fail the test.
void Patch(std::string& bytes, size_t at, std::initializer_list<int> values)
{
    for (int v : values)
        bytes.at(at++) = char(v);
}

// Opens file and returns the error message; empty when it opened.
std::string OpenError(const std::string& file)
{
    // Only EDatabaseError counts as a refusal; an exception of another type leaves this function
    // and fails the test.
    TTable t;
    t.SetTableName(file);
    try {
        t.Open();
    } catch (const EDatabaseError& e) {
        // A refused Open must leave the table closed, not half open.
        EXPECT_FALSE(t.Active());
        return e.what();
    }
    return {};
}

// apply receives the main file's bytes in memory, and dir for the cases that damage the memo or
// blob file beside it on disk.
struct TMutation {
    const char* name;
    std::function<void(std::string& table, const std::string& dir)> apply;
    const char* fault;  // part of the message
};

void ExpectRefused(const char* ext, const std::vector<TMutation>& cases)
{
    const std::string dir = dbtest::ScratchDir();
    for (const auto& c : cases) {
        // The folder is rebuilt for each case, because some mutations delete or overwrite the
        // companion file and the next case needs it whole.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string file = dbtest::WriteKnown(dir, ext);
        std::string bytes = dbtest::ReadBytes(file);
        c.apply(bytes, dir);
        dbtest::WriteBytes(file, bytes);
        std::string msg = OpenError(file);
        // If the file opened after all, msg is empty, no fault text is found in it, and the case
        // fails here.
        EXPECT_NE(msg.find(c.fault), std::string::npos) << c.name << ": \"" << msg << "\"";
        EXPECT_NE(msg.find("known"), std::string::npos) << c.name << ": the message names no file: " << msg;
    }
}

TEST(TableBadInput, BrokenDBaseFilesAreRefused)
{
    // known.dbf: 32-byte header, five 32-byte field descriptors, terminator (193 bytes), then
    // five 41-byte records.
    ExpectRefused(".dbf", {
        {"empty", [](std::string& b, auto&) { b.clear(); }, "empty"},
        {"cut in the header", [](std::string& b, auto&) { b.resize(100); }, "header size"},
        {"count beyond any table", [](std::string& b, auto&) { Patch(b, 4, {0xFF, 0xFF, 0xFF, 0xFF}); }, "records"},
        {"header size lies", [](std::string& b, auto&) { Patch(b, 8, {0xFF, 0xFF}); }, "header size"},
        {"record size 0", [](std::string& b, auto&) { Patch(b, 10, {0, 0}); }, "record size"},
        {"fields overrun the record", [](std::string& b, auto&) { Patch(b, 10, {8, 0}); }, "fields take"},
        {"field of length 0", [](std::string& b, auto&) { Patch(b, 32 + 16, {0}); }, "length 0"},
        {"zero fields", [](std::string& b, auto&) { b[32] = 0x0D; }, "no fields"},
        {"foreign file", [](std::string& b, auto&) { b = "\x89PNG\r\n\x1A\n" + std::string(64, 'x'); }, "not a dBase table"},
        // A text file whose first byte happens to be a version byte.
        {"text that starts like a table", [](std::string& b, auto&) { b = "\x03" + std::string(600, 'x'); }, "not a dBase table"},
    });
}

TEST(TableBadInput, BrokenParadoxFilesAreRefused)
{
    // known.db: a 2 KiB header, then one 4 KiB block holding the five 45-byte records.
    ExpectRefused(".db", {
        {"empty", [](std::string& b, auto&) { b.clear(); }, "empty"},
        {"too short", [](std::string& b, auto&) { b.resize(50); }, "too short"},
        {"header size lies", [](std::string& b, auto&) { Patch(b, 2, {0x00, 0xF0}); }, "header size"},
        {"cut in the block", [](std::string& b, auto&) { b.resize(2048 + 100); }, "truncated"},
        {"count lies", [](std::string& b, auto&) { Patch(b, 6, {9, 0, 0, 0}); }, "blocks hold 5"},
        {"block claims too many records", [](std::string& b, auto&) { Patch(b, 2048 + 4, {0xF0, 0x7F}); }, "more records"},
        {"block chain loops", [](std::string& b, auto&) { Patch(b, 2048, {1, 0}); }, "chain is broken"},
        {"chain leaves the file", [](std::string& b, auto&) { Patch(b, 0x0E, {7, 0}); }, "chain is broken"},
        {"password", [](std::string& b, auto&) { Patch(b, 0x5C, {1, 2, 3, 4}); }, "password"},
        // pxlib takes this for a password check sum, decrypts garbage and frees memory twice.
        {"old password field", [](std::string& b, auto&) { Patch(b, 0x25, {0, 0x25, 0, 0xFF}); }, "password"},
        {"zero fields", [](std::string& b, auto&) { Patch(b, 0x21, {0, 0}); }, "no fields"},
        {"too many fields", [](std::string& b, auto&) { Patch(b, 0x21, {0, 1}); }, "fields"},
        {"unknown field type", [](std::string& b, auto&) { Patch(b, 0x78, {0x42}); }, "unknown type"},
        {"record size lies", [](std::string& b, auto&) { Patch(b, 0, {46, 0}); }, "fields take"},
        {"names without end", [](std::string& b, auto&) { std::memset(&b[0x78 + 10 + 4 + 20 + 261], 'n', 2048 - 0x78 - 295); }, "field name"},
        {"an index, not a table", [](std::string& b, auto&) { Patch(b, 4, {1}); }, "index"},
        {"foreign file", [](std::string& b, auto&) { b = std::string(4096, 'x'); }, "not a Paradox table"},
    });
}

TEST(TableBadInput, MissingFolderOrFileIsNamed)
{
    // /tmp exists but is a folder, so it covers a path that is present and still cannot be opened
    // as a table.
    for (const char* name : {"/nonexistent/folder/t.dbf", "/nonexistent/t.db", "/tmp"}) {
        std::string msg = OpenError(name);
        EXPECT_NE(msg.find(name), std::string::npos) << msg;
    }
    TTable t;
    EXPECT_THROW(t.Open(), EDatabaseError);  // no name at all
}

TEST(TableBadInput, HandMadeFixturesAreRefused)
{
    const std::string data = VELA_TEST_DATA "/db/";
    const std::pair<const char*, const char*> cases[] = {
        {"empty.dbf", "empty"},
        {"zero_fields.dbf", "no fields"},
        {"not_a_table.db", "not a Paradox table"},
        {"chain_loop.db", "chain is broken"},
    };
    for (const auto& [file, fault] : cases) {
        std::string msg = OpenError(data + file);
        EXPECT_NE(msg.find(fault), std::string::npos) << file << ": " << msg;
        EXPECT_NE(msg.find(file), std::string::npos) << msg;
    }
}

// A missing memo file spoils only the values kept in it: the table opens and names the file,
// those values raise their own error, and the CSV writes them empty.
TEST(TableBadInput, MissingMemoFileLeavesTheRestReadable)
{
    for (const char* ext : {".dbf", ".db"}) {
        const std::string dir = dbtest::ScratchDir();
        const std::string file = dbtest::WriteKnown(dir, ext);
        const bool dbf = std::string(ext) == ".dbf";
        const std::string memo = dbf ? "known.dbt" : "known.mb";
        ASSERT_TRUE(std::filesystem::remove(dir + "/" + memo));
        TTable t;
        t.SetTableName(file);
        t.Open();
        EXPECT_EQ(t.MissingMemoFile(), memo);
        EXPECT_EQ(t.RecordCount(), 5);
        EXPECT_EQ(t.Fields()[4].AsString(), "") << ext;  // no memo: nothing to miss
        t.SetRecNo(2);
        EXPECT_EQ(t.Fields()[0].AsString(), "Ålborg");
        try {
            t.Fields()[4].AsString();
            ADD_FAILURE() << ext << ": no error";
        } catch (const EMemoFileMissing& e) {
            EXPECT_NE(std::string(e.what()).find(memo), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("known" + std::string(ext)), std::string::npos) << e.what();
        }
        std::ostringstream csv;
        WriteTableCsv(t, csv);
        EXPECT_EQ(csv.str().find("<field>"), std::string::npos) << csv.str();
        // A Paradox number is a double; a dBase one keeps its digits.
        const std::string row = dbf ? "\r\nÅlborg,-5.50,2011-02-21,True,\r\n" : "\r\nÅlborg,-5.5,2011-02-21,True,\r\n";
        EXPECT_NE(csv.str().find(row), std::string::npos) << ext << "\n" << csv.str();
    }
}

// A damaged value spoils only itself: the table opens, the value raises, and the CSV shows
// what the window's cell shows.
TEST(TableBadInput, DamagedValuesRaiseAlone)
{
    const std::string dir = dbtest::ScratchDir();
    struct Case {
        const char* ext;
        std::function<void(std::string&)> apply;
        // field counts from 0, unlike record: field 4 is the memo, the fifth column.
        int record, field;  // 1-based record
        const char* fault;
    };
    // The dBase memo reference is ten characters of text, so 9999 is a block number far past the
    // end of the small memo file. "20101350" has month 13. In Paradox the memo starts at +25 = 12
    // + 8 + 4 + 1, and the patched reference fills the first four of its last ten bytes, low byte
    // first: {0x00, 0x10, 0, 0} is 0x1000, or 4096.
    const Case cases[] = {
        // dBase: record 2 starts at 193 + 41; its fields at +1 (name 12), +13 (price 9),
        // +22 (date 8), +30 (logical), +31 (memo 10).
        {".dbf", [](std::string& b) { std::memcpy(&b[193 + 41 + 31], "      9999", 10); }, 2, 4, "outside the file"},
        {".dbf", [](std::string& b) { std::memcpy(&b[193 + 41 + 22], "20101350", 8); }, 2, 2, "not a date"},
        {".dbf", [](std::string& b) { std::memcpy(&b[193 + 41 + 13], "   12a.50", 9); }, 2, 1, "not a number"},
        // Paradox: record 2 starts at 2048 + 6 + 45; the memo's reference at +25 + 10.
        {".db", [](std::string& b) { Patch(b, 2048 + 6 + 45 + 35, {0xFF, 0, 0, 0x7F}); }, 2, 4, "outside the file"},
        {".db", [](std::string& b) { Patch(b, 2048 + 6 + 45 + 35, {0x00, 0x10, 0, 0}); }, 2, 4, "wrong type"},
        {".db", [](std::string& b) { Patch(b, 2048 + 6 + 45 + 35, {0, 0, 0, 0}); }, 2, 4, "reference is broken"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string file = dbtest::WriteKnown(dir, c.ext);
        std::string bytes = dbtest::ReadBytes(file);
        c.apply(bytes);
        dbtest::WriteBytes(file, bytes);
        TTable t;
        t.SetTableName(file);
        // Open stands outside the try block, so a table refused for one bad value fails the test.
        t.Open();
        t.SetRecNo(c.record);
        try {
            // The error is due when the value is read; moving to the record must not raise it.
            t.Fields()[c.field].AsString();
            ADD_FAILURE() << c.ext << " " << c.fault << ": no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
        // The name in the same damaged record still reads.
        EXPECT_EQ(t.Fields()[0].AsString(), "Ålborg");
        std::ostringstream csv;
        WriteTableCsv(t, csv);
        // The export must not stop at the unreadable value: it writes the text <field> in its
        // place and goes on.
        EXPECT_NE(csv.str().find("<field>"), std::string::npos) << c.fault;
        // The export walks the table and has to return to the caller's record even when a value
        // failed on the way.
        EXPECT_EQ(t.RecNo(), c.record);
    }
}

}  // namespace
