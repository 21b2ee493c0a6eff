// A table file as Rowscope opens it, sorted and searched. The first byte chooses the format (bit 0:
// Paradox or dBase), whether deleted records are shown (bit 1), the sort direction (bit 2) and
// the field to sort by (bits 3-7, modulo the fields); the rest is the file. The table is sorted,
// walked in that order, searched for a text from its first shown value and for one it cannot
// hold, and sorted back to the file's order. Nothing may crash, hang or leak, and a sort keeps
// every shown record exactly once.
#include "platform/db/DbError.h"
#include "platform/db/Table.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

// Each process writes its inputs into a folder of its own.
const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("fuzz_table." + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return p;
    }();
    return folder;
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void Walk(TTable& t, std::set<int>* fileRecNos)
{
    int steps = 0;
    for (t.First(); !t.EOF() && steps < 5000; t.Next(), ++steps) {
        if (fileRecNos && !fileRecNos->insert(t.FileRecNo()).second)
            Fail("a sorted table shows a record twice");
        for (int f = 0; f < t.Fields().Count(); ++f) {
            try {
                volatile size_t n = t.Fields().Fields(f).AsString().size();
                (void)n;
            } catch (const EDatabaseError&) {
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    const bool paradox = data[0] & 1;
    const std::string path = (Folder() / (paradox ? "t.db" : "t.dbf")).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 1, std::streamsize(size - 1));
    }
    TTable t;
    t.SetTableName(path);
    try {
        t.Open();
    } catch (const EDatabaseError&) {
        return 0;
    }
    try {
        t.SetShowDeleted(data[0] & 2);
        const int fields = t.Fields().Count();
        if (fields > 0 && t.RecordCount() <= 5000) {
            const int field = (data[0] >> 3) % fields;
            t.SortBy(field, data[0] & 4 ? TSortDirection::sdDescending : TSortDirection::sdAscending);
            std::set<int> seen;
            Walk(t, &seen);
            if (int(seen.size()) != t.RecordCount())
                Fail("a sorted table does not show every record once");
            t.First();
            std::string text;
            try {
                text = t.Fields().Fields(field).AsString().substr(0, 3);
            } catch (const EDatabaseError&) {
            }
            if (!text.empty())
                FindInTable(t, text, 1);
            FindInTable(t, "\x01\x02 none", t.RecNo());
            t.SortBy(field, TSortDirection::sdNone);
            Walk(t, nullptr);
        }
    } catch (const EDatabaseError&) {
    }
    return 0;
}
