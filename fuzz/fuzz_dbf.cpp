// dBase reader on arbitrary bytes. The first byte chooses whether a memo file comes along:
// when it is odd, the next two bytes give the length of the table part and the rest is the
// memo (".dbt" or ".fpt", as the table's version asks). Its bits 1-3 choose the code page the
// text is read in: the table's own, or one of single-byte, double-byte and UTF-8 pages.
#include "platform/db/ByteSource.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfTable.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool withMemo = data[0] & 1;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string table = rest, memo;
    if (withMemo && rest.size() >= 2) {
        size_t split = std::min<size_t>(size_t(uint8_t(rest[0]) | uint8_t(rest[1]) << 8), rest.size() - 2);
        table = rest.substr(2, split);
        memo = rest.substr(2 + split);
    }
    static const int kCodePages[8] = {0, 866, 936, 950, 932, 949, 65001, 620};
    TTableOptions options;
    options.CodePage = kCodePages[(data[0] >> 1) & 7];
    try {
        auto t = OpenDbfTable(TByteSource::FromMemory("fuzz.dbf", table),
                              withMemo ? TByteSource::FromMemory("fuzz.dbt", memo) : nullptr, options);
        const int fields = int(t->FieldDefs().size());
        for (int r = 0; r < std::min(t->RecordCount(), 2000); ++r) {
            t->ReadRecord(r);
            for (int f = 0; f < fields; ++f) {
                try {
                    volatile size_t n = t->FieldText(f).size();
                    (void)n;
                } catch (const EDatabaseError&) {
                }
            }
        }
    } catch (const EDatabaseError&) {
    }
    return 0;
}
