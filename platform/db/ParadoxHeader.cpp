#include "platform/db/ParadoxHeader.h"

#include "platform/CodePage.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <cstring>

namespace {

int Le16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t Le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool ValidBlockSizeCode(int code) { return code == 1 || code == 2 || code == 3 || code == 4 || code == 8 || code == 16 || code == 32; }

constexpr int kMinHeader = 0x58;

}  // namespace

int ParadoxRecordBytes(unsigned char type, int size)
{
    switch (type) {
    case 0x01: return size >= 1 && size <= 255 ? size : 0;            // alpha
    case 0x02: case 0x04: case 0x14: case 0x16: return size == 4 ? 4 : 0;  // date, long, time, autoinc
    case 0x03: return size == 2 ? 2 : 0;                               // short
    case 0x05: case 0x06: case 0x15: return size == 8 ? 8 : 0;          // currency, number, timestamp
    case 0x09: return size == 1 ? 1 : 0;                               // logical
    case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10:             // memo and blob kinds: leader + 10
        return size >= 10 && size <= 250 ? size : 0;
    case 0x17: return size >= 0 && size <= 32 ? 17 : 0;                // BCD: size is the decimal count
    case 0x18: return size >= 1 && size <= 255 ? size : 0;            // bytes
    default: return 0;
    }
}

bool LooksLikeParadox(const TByteSource& source)
{
    unsigned char h[kMinHeader];
    if (source.Size() < kMinHeader || source.ReadSome(0, h, kMinHeader) != kMinHeader)
        return false;
    int headerSize = Le16(h + 2);
    return (h[4] == 0 || h[4] == 2) && ValidBlockSizeCode(h[5]) && headerSize >= kMinHeader &&
           h[0x39] >= 3 && h[0x39] <= 12;
}

TPxHeader ReadParadoxHeader(const TByteSource& source)
{
    const std::string file = BaseName(source.Name());
    auto fail = [&](const std::string& fault) -> void {
        throw EDatabaseError("Cannot open table \"" + file + "\": " + fault);
    };
    const int64_t fileSize = source.Size();
    if (fileSize == 0)
        fail("the file is empty");
    if (fileSize < kMinHeader)
        fail("the file is too short to be a Paradox table (" + std::to_string(fileSize) + " bytes)");

    TPxHeader hd;
    unsigned char fixed[kMinHeader];
    source.ReadAt(0, fixed, kMinHeader);
    hd.RecordSize = Le16(fixed);
    hd.HeaderSize = Le16(fixed + 2);
    hd.FileType = fixed[4];
    hd.FileVersion = fixed[0x39];
    if (hd.FileType != 0 && hd.FileType != 2)
        fail(hd.FileType <= 8 ? "it is a Paradox index, not a table" : "it is not a Paradox table");
    if (hd.FileVersion < 3 || hd.FileVersion > 12)
        fail("it is not a Paradox table (unknown file version " + std::to_string(hd.FileVersion) + ")");
    if (!ValidBlockSizeCode(fixed[5]))
        fail("it is not a Paradox table (block size code " + std::to_string(fixed[5]) + ")");
    hd.BlockSize = fixed[5] * 1024;
    if (hd.HeaderSize < kMinHeader || hd.HeaderSize > fileSize)
        fail("its header size (" + std::to_string(hd.HeaderSize) + ") does not fit the file");
    uint32_t numRecords = Le32(fixed + 6);
    hd.FileBlocks = Le16(fixed + 0x0C);
    hd.FirstBlock = Le16(fixed + 0x0E);
    const int numFields = Le16(fixed + 0x21);
    if (numFields == 0)
        fail("it has no fields");
    if (numFields > 255)
        fail("its header announces " + std::to_string(numFields) + " fields, more than a table can have");
    if (hd.RecordSize < 1 || hd.RecordSize > hd.BlockSize - 6)
        fail("its record size (" + std::to_string(hd.RecordSize) + ") does not fit its blocks");

    std::string header(size_t(hd.HeaderSize), '\0');
    source.ReadAt(0, header.data(), hd.HeaderSize);
    auto h = reinterpret_cast<const unsigned char*>(header.data());

    // Data tables from 4.x on carry a second header part with the code page; 3.x ones do not.
    const bool extended = hd.FileVersion >= 5;
    const int fieldInfo = extended ? 0x78 : 0x58;
    if (extended && hd.HeaderSize < 0x78)
        fail("its header size (" + std::to_string(hd.HeaderSize) + ") is too small");
    // 3.x tables keep their password check sum at 0x25; later ones write 0xFF00FF00 there
    // and keep it at 0x5C, in the second header part. Anything else at 0x25 makes pxlib
    // decrypt the blocks with garbage (and then fail to open, freeing memory twice).
    const uint32_t crypt1 = Le32(h + 0x25);
    if ((extended && Le32(h + 0x5C) != 0) || (crypt1 != 0 && !(extended && crypt1 == 0xFF00FF00u)))
        fail("it is password-protected");
    if (extended) {
        int cp = Le16(h + 0x6A);
        hd.CodePage = cp == 0 ? 437 : cp;
    }

    // Field types and sizes, then a pointer to the table name, one pointer per field name, the
    // table name itself (79 bytes, 261 from 7.x on) and the field names, each ended by a NUL.
    int pos = fieldInfo;
    if (pos + numFields * 2 > hd.HeaderSize)
        fail("its field list runs past its header");
    int offset = 0;
    for (int i = 0; i < numFields; ++i) {
        TPxFieldInfo f;
        f.Type = h[pos + 2 * i];
        f.Size = h[pos + 2 * i + 1];
        f.RecordBytes = ParadoxRecordBytes(f.Type, f.Size);
        if (f.RecordBytes == 0)
            fail("field " + std::to_string(i + 1) + " has an unknown type or size (type " + std::to_string(f.Type) +
                 ", size " + std::to_string(f.Size) + ")");
        f.Offset = offset;
        offset += f.RecordBytes;
        hd.Fields.push_back(f);
    }
    if (offset != hd.RecordSize)
        fail("its fields take " + std::to_string(offset) + " bytes but its records " + std::to_string(hd.RecordSize));
    pos += numFields * 2 + 4 + numFields * 4 + (hd.FileVersion >= 12 ? 261 : 79);
    for (auto& f : hd.Fields) {
        const void* end = pos < hd.HeaderSize ? std::memchr(h + pos, 0, size_t(hd.HeaderSize - pos)) : nullptr;
        if (!end)
            fail("its field names run past its header");
        int len = int(static_cast<const unsigned char*>(end) - (h + pos));
        // Paradox names have at most 25 characters; C readers keep them in small buffers.
        if (len > 25)
            fail("a field name is longer than 25 characters");
        f.Name.assign(header.data() + pos, size_t(len));
        pos += len + 1;
    }

    // The data blocks form a chain from the first block; it must stay inside the file, visit
    // no block twice and hold exactly the records the header counts.
    if (numRecords > 0x7FFFFFFFu)
        fail("its header announces " + std::to_string(numRecords) + " records");
    hd.NumRecords = int(numRecords);
    int64_t held = 0;
    if (hd.FirstBlock != 0) {
        std::vector<bool> seen(size_t(hd.FileBlocks) + 1, false);
        // Block headers are read through a 256 KiB window: chains mostly run forward, so one
        // read serves many blocks.
        std::vector<unsigned char> window(size_t(std::min<int64_t>(256 * 1024, fileSize)));
        int64_t windowAt = -1, windowLen = 0;
        const int perBlock = (hd.BlockSize - 6) / hd.RecordSize;
        for (int b = hd.FirstBlock; b != 0;) {
            if (b > hd.FileBlocks || seen[size_t(b)])
                fail("its block chain is broken at block " + std::to_string(b));
            seen[size_t(b)] = true;
            int64_t at = int64_t(hd.HeaderSize) + int64_t(b - 1) * hd.BlockSize;
            unsigned char bh[6];
            if (at + 6 > fileSize)
                fail("block " + std::to_string(b) + " lies past the end of the file (truncated)");
            if (windowAt < 0 || at < windowAt || at + 6 > windowAt + windowLen) {
                windowAt = at;
                windowLen = source.ReadSome(at, window.data(), int64_t(window.size()));
                if (windowLen < 6)
                    fail("block " + std::to_string(b) + " cannot be read");
            }
            std::memcpy(bh, window.data() + (at - windowAt), 6);
            int addSize = int16_t(Le16(bh + 4));
            int count = addSize < 0 ? 0 : addSize / hd.RecordSize + 1;
            if ((addSize >= 0 && addSize % hd.RecordSize != 0) || count > perBlock)
                fail("block " + std::to_string(b) + " claims more records than it holds");
            if (at + 6 + int64_t(count) * hd.RecordSize > fileSize)
                fail("block " + std::to_string(b) + " runs past the end of the file (truncated)");
            held += count;
            b = Le16(bh);
        }
    }
    if (held != hd.NumRecords)
        fail("its header announces " + std::to_string(hd.NumRecords) + " records but its blocks hold " +
             std::to_string(held));
    return hd;
}
