// Paradox reader on arbitrary bytes. The first byte chooses whether a blob file comes along:
// when it is odd, the next three bytes give the length of the table part and the rest is the
// ".mb" file.
#include "platform/db/ByteSource.h"
#include "platform/db/DbError.h"
#include "platform/db/ParadoxTable.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool withBlobs = data[0] & 1;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string table = rest, blobs;
    if (withBlobs && rest.size() >= 3) {
        size_t len = size_t(uint8_t(rest[0]) | uint8_t(rest[1]) << 8 | uint8_t(rest[2]) << 16);
        size_t split = std::min(len, rest.size() - 3);
        table = rest.substr(3, split);
        blobs = rest.substr(3 + split);
    }
    try {
        auto t = OpenParadoxTable(TByteSource::FromMemory("fuzz.db", table),
                                  withBlobs ? TByteSource::FromMemory("fuzz.mb", blobs) : nullptr);
        const int fields = int(t->FieldDefs().size());
        for (int r = 0; r < std::min(t->RecordCount(), 2000); ++r) {
            try {
                t->ReadRecord(r);
            } catch (const EDatabaseError&) {
                continue;
            }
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
