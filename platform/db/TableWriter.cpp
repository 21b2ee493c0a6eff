/*
 * Turns rows of text into a dBase III or a Paradox table file, with a companion file when a field
 * is a memo. Both writers derive field widths and the record size first, build the whole header in
 * memory and write it, then ask the row callback for records 0 to count - 1 in order and encode
 * each into a prefilled buffer. The header states the record count before a row has been seen, so
 * the callback must deliver them all. Memo text goes out while its record is being encoded, since
 * the record needs the text's position in the companion file.
 */
#include "platform/db/TableWriter.h"

#include "platform/CodePage.h"
#include "platform/db/DbError.h"
#include "platform/db/ValueText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

struct TFileCloser {
    // Runs on each way out of a writer, also when an exception unwinds it; unique_ptr skips it for
    // a pointer that stayed null, as for a table without memos.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

TFilePtr Create(const std::string& name)
{
    // Binary mode, since a text stream on Windows would expand each 0x0A byte and shift the
    // offsets after it. An existing file is emptied.
    TFilePtr f(std::fopen(name.c_str(), "wb"));
    if (!f)
        throw EDatabaseError("Cannot create file \"" + name + "\"");
    return f;
}

void Put(std::FILE* f, const std::string& bytes, const std::string& name)
{
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        throw EDatabaseError("Cannot write file \"" + name + "\"");
}

// Writes into s in place, so the caller must have sized it to hold both bytes; higher bits of v
// are dropped.
void Le16(std::string& s, size_t at, uint32_t v) { s[at] = char(v); s[at + 1] = char(v >> 8); }
void Le32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(v >> (8 * i));
}
// Most significant byte first, as Paradox stores its field values, unlike its header numbers.
void Be32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(v >> (24 - 8 * i));
}

std::string Companion(const std::string& fileName, const char* ext)
{
    return std::filesystem::path(fileName).replace_extension(ext).string();
}

bool ParseDate(const std::string& s, int& y, int& m, int& d)
{
    // Checks the shape only: "2024-13-01" passes, and DateToDayNumber is what rejects such a
    // month. After false the three numbers may be unset.
    return s.size() == 10 && std::sscanf(s.c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3;
}

unsigned char DriverByte(int codePage)
{
    switch (codePage) {
    case 437: return 0x01;
    case 850: return 0x02;
    case 852: return 0x64;
    case 866: return 0x65;
    case 1250: return 0xC8;
    case 1251: return 0xC9;
    case 1253: return 0xCB;
    case 932: return 0x7B;
    case 936: return 0x7A;
    case 950: return 0x78;
    default: return 0x57;  // ANSI
    }
}

}  // namespace

void WriteDbfTable(const std::string& fileName, const std::vector<TWriteField>& fields, int count,
                   const TRowFunc& row, int codePage)
{
    bool hasMemo = std::any_of(fields.begin(), fields.end(), [](const TWriteField& f) { return f.Kind == 'M'; });
    // The header, the record size and the cell copy all take widths from here, so they cannot
    // disagree. Size counts for text and number fields only, and must fit the single byte the
    // header has for it.
    auto width = [](const TWriteField& f) {
        switch (f.Kind) {
        case 'D': case 'T': return 8;
        case 'L': return 1;
        case 'M': return 10;
        default: return f.Size;
        }
    };
    // Starts at 1 for the deletion mark before the fields: a text field of 10 and a number of 8
    // make 19 bytes.
    int recordSize = 1;
    for (const auto& f : fields)
        recordSize += width(f);
    const int headerSize = 32 + 32 * int(fields.size()) + 1;

    std::string head(size_t(headerSize), '\0');
    head[0] = char(hasMemo ? 0x83 : 0x03);
    head[1] = char(126);  // 2026-01-01: the files carry no real date of their own
    head[2] = 1;
    head[3] = 1;
    Le32(head, 4, uint32_t(count));
    Le16(head, 8, uint32_t(headerSize));
    Le16(head, 10, uint32_t(recordSize));
    head[29] = char(DriverByte(codePage));
    for (size_t i = 0; i < fields.size(); ++i) {
        // The cut is in code page bytes, not characters, and leaves a closing NUL in the 11-byte
        // name slot.
        std::string name = Utf8ToCodePage(fields[i].Name, codePage).substr(0, 10);
        std::memcpy(&head[32 + 32 * i], name.data(), name.size());
        head[32 + 32 * i + 11] = fields[i].Kind;
        head[32 + 32 * i + 16] = char(width(fields[i]));
        head[32 + 32 * i + 17] = char(fields[i].Kind == 'N' ? fields[i].Decimals : 0);
    }
    head[size_t(headerSize) - 1] = 0x0D;

    TFilePtr out = Create(fileName);
    TFilePtr memo;
    std::string memoName = Companion(fileName, ".dbt");
    // Block 0 is the memo file's header, so the first text lands in block 1.
    uint32_t nextBlock = 1;
    if (hasMemo) {
        memo = Create(memoName);
        // Holds the header's place until the next free block is known, after the last row.
        Put(memo.get(), std::string(512, '\0'), memoName);
    }
    Put(out.get(), head, fileName);

    std::vector<std::string> values(fields.size());
    std::string rec;
    for (int r = 0; r < count; ++r) {
        // The strings are reused between rows; without this, a field the callback leaves alone
        // would repeat the previous record's value.
        std::fill(values.begin(), values.end(), std::string());
        row(r, values);
        // Blanks do three jobs: the first byte marks the record as not deleted, short text is
        // padded, and fields without a value read as empty.
        rec.assign(size_t(recordSize), ' ');
        size_t at = 1;
        for (size_t i = 0; i < fields.size(); ++i) {
            const TWriteField& f = fields[i];
            const std::string& v = values[i];
            std::string cell;
            int y, m, d;
            switch (f.Kind) {
            case 'C':
                cell = Utf8ToCodePage(v, codePage).substr(0, size_t(f.Size));
                break;
            case 'N':
                // Numbers are right-aligned: "12.50" in a field of 8 gets three blanks in front.
                cell = v.size() < size_t(f.Size) ? std::string(size_t(f.Size) - v.size(), ' ') + v : v.substr(0, size_t(f.Size));
                break;
            case 'D':
                if (ParseDate(v, y, m, d))
                    cell = v.substr(0, 4) + v.substr(5, 2) + v.substr(8, 2);
                break;
            case 'T': {
                // Julian day and milliseconds since midnight, little-endian; zeros for no value.
                int h = 0, mi = 0, s = 0;
                cell.assign(8, '\0');
                if (v.size() == 19 && ParseDate(v.substr(0, 10), y, m, d) &&
                    std::sscanf(v.c_str() + 11, "%2d:%2d:%2d", &h, &mi, &s) == 3) {
                    // 1970-01-01 is day 719163, stored as Julian day 2440588; 01:02:03 is stored
                    // as 3723000 milliseconds.
                    const uint32_t julian = uint32_t(DayNumberToJulian(DateToDayNumber(y, m, d)));
                    const uint32_t ms = uint32_t(((h * 60 + mi) * 60 + s) * 1000);
                    for (int k = 0; k < 4; ++k) {
                        cell[size_t(k)] = char(julian >> (8 * k));
                        cell[size_t(4 + k)] = char(ms >> (8 * k));
                    }
                }
                break;
            }
            case 'L':
                cell.assign(1, v == "True" ? 'T' : v == "False" ? 'F' : '?');
                break;
            case 'M':
                // An empty memo takes no block and leaves its reference blank.
                if (!v.empty()) {
                    // dBase III memo: 512-byte blocks, the text ended by two end-of-file marks.
                    std::string text = Utf8ToCodePage(v, codePage) + "\x1A\x1A";
                    // Rounds up to whole blocks: 510 bytes and the two marks fill one block, 511
                    // bytes take two.
                    text.resize((text.size() + 511) / 512 * 512, '\0');
                    Put(memo.get(), text, memoName);
                    char num[16];
                    // The reference is the block number as decimal text, right-aligned over the
                    // field's 10 characters.
                    std::snprintf(num, sizeof num, "%10u", nextBlock);
                    cell = num;
                    nextBlock += uint32_t(text.size() / 512);
                }
                break;
            }
            std::memcpy(&rec[at], cell.data(), std::min(cell.size(), size_t(width(f))));
            at += size_t(width(f));
        }
        Put(out.get(), rec, fileName);
    }
    Put(out.get(), "\x1A", fileName);
    if (memo) {
        // Overwrites just the first four bytes of the placeholder with the next free block: 3
        // after a single memo of two blocks.
        std::string next(4, '\0');
        Le32(next, 0, nextBlock);
        std::fseek(memo.get(), 0, SEEK_SET);
        Put(memo.get(), next, memoName);
    }
}

// Number texts must parse, because std::stol and std::stod throw on text that does not begin with
// a number. Values with decimals need a field whose Decimals is not 0, or only their whole part is
// stored.
void WriteParadoxTable(const std::string& fileName, const std::vector<TWriteField>& fields, int count,
                       const TRowFunc& row, int codePage)
{
    constexpr int kBlockSize = 4096;
    constexpr int kMemoSize = 20;  // 10 bytes of leader before the blob reference
    bool hasMemo = std::any_of(fields.begin(), fields.end(), [](const TWriteField& f) { return f.Kind == 'M'; });
    // Number fields split on Decimals: none gives a 4-byte integer, otherwise an 8-byte double. A
    // 'T' field has no case here and becomes text cut to Size, so it needs 19 to hold a full
    // date-time.
    auto type = [](const TWriteField& f) -> int {
        switch (f.Kind) {
        case 'N': return f.Decimals == 0 ? 0x04 : 0x06;
        case 'D': return 0x02;
        case 'L': return 0x09;
        case 'M': return 0x0C;
        default: return 0x01;
        }
    };
    auto width = [&](const TWriteField& f) {
        switch (type(f)) {
        case 0x04: case 0x02: return 4;
        case 0x06: return 8;
        case 0x09: return 1;
        case 0x0C: return kMemoSize;
        default: return std::clamp(f.Size, 1, 255);
        }
    };
    int recordSize = 0;
    for (const auto& f : fields)
        recordSize += width(f);
    const int perBlock = (kBlockSize - 6) / recordSize;
    // Records do not span blocks: at 100 bytes each, 40 fit beside the 6-byte block header, and 81
    // records take 3 blocks.
    const int blocks = count == 0 ? 0 : (count + perBlock - 1) / perBlock;
    if (blocks > 65535 || fields.size() > 255 || fields.empty())
        throw EDatabaseError("Table \"" + fileName + "\" is too big for the Paradox format");

    // The header holds the field list, pointers, the table name and the field names; its size
    // is a multiple of 2 KiB.
    size_t need = 0x78 + 2 * fields.size() + 4 + 4 * fields.size() + 261 + 2 * fields.size() + 16;
    // This sum has to follow the layout filled in below, name cut included, or the copies would
    // run past the header. The last 16 bytes leave room for the string after the field numbers.
    for (const auto& f : fields)
        need += std::min<size_t>(Utf8ToCodePage(f.Name, codePage).size(), 25) + 1;
    const int kHeaderSize = int((need + 2047) / 2048 * 2048);
    std::string h(size_t(kHeaderSize), '\0');
    Le16(h, 0x00, uint32_t(recordSize));
    Le16(h, 0x02, uint32_t(kHeaderSize));
    h[0x04] = 2;                     // table without primary key
    h[0x05] = kBlockSize / 1024;
    Le32(h, 0x06, uint32_t(count));
    Le16(h, 0x0A, uint32_t(blocks)); // blocks in use
    Le16(h, 0x0C, uint32_t(blocks)); // blocks in the file
    // Data blocks count from 1, so 0 says that there are none.
    Le16(h, 0x0E, blocks ? 1 : 0);   // first data block
    Le16(h, 0x10, uint32_t(blocks)); // last data block
    Le16(h, 0x21, uint32_t(fields.size()));
    h[0x39] = 12;                    // 7.x
    Le16(h, 0x3A, 0x1F0F);
    h[0x58] = 12;
    h[0x59] = 1;
    h[0x5A] = 12;
    h[0x5B] = 1;
    Le16(h, 0x64, uint32_t(fields.size()) + 1);
    Le16(h, 0x68, uint32_t(fields.size()));
    Le16(h, 0x6A, uint32_t(codePage));
    size_t at = 0x78;
    for (const auto& f : fields) {
        h[at++] = char(type(f));
        h[at++] = char(width(f));
    }
    at += 4 + 4 * fields.size();  // pointers that only mean something in memory
    std::string table = std::filesystem::path(fileName).filename().string().substr(0, 260);
    std::memcpy(&h[at], table.data(), table.size());
    at += 261;
    for (const auto& f : fields) {
        std::string name = Utf8ToCodePage(f.Name, codePage).substr(0, 25);
        std::memcpy(&h[at], name.data(), name.size());
        at += name.size() + 1;
    }
    for (size_t i = 0; i < fields.size(); ++i, at += 2)
        Le16(h, at, uint32_t(i + 1));
    std::memcpy(&h[at], "ANSII850", 8);

    // Created after the size check, so a refused table leaves an existing file as it was.
    TFilePtr out = Create(fileName);
    Put(out.get(), h, fileName);
    TFilePtr mb;
    std::string mbName = Companion(fileName, ".mb");
    // Counts 4 KiB blocks; the header is block 0.
    uint32_t mbBlocks = 1;
    if (hasMemo) {
        mb = Create(mbName);
        std::string head(4096, '\0');  // header block: type 0
        Le16(head, 1, 1);
        Put(mb.get(), head, mbName);
    }

    std::vector<std::string> values(fields.size());
    std::string block;
    int written = 0;
    for (int b = 1; b <= blocks; ++b) {
        const int n = std::min(perBlock, count - written);
        // Zero bytes mean "no value" in a Paradox field, so the cases below write nothing for an
        // empty text.
        block.assign(kBlockSize, '\0');
        // Blocks form a chain by number with 0 at both ends: of three blocks, the second holds 3
        // and 1.
        Le16(block, 0, b < blocks ? uint32_t(b + 1) : 0);
        Le16(block, 2, uint32_t(b - 1));
        // Offset of the last record from the first, not a byte count: 40 records of 100 bytes give
        // 3900, a single one gives 0.
        Le16(block, 4, uint32_t((n - 1) * recordSize));
        for (int k = 0; k < n; ++k, ++written) {
            std::fill(values.begin(), values.end(), std::string());
            row(written, values);
            size_t p = 6 + size_t(k) * size_t(recordSize);
            for (size_t i = 0; i < fields.size(); ++i) {
                const TWriteField& f = fields[i];
                const std::string& v = values[i];
                const int w = width(f);
                int y, m, d;
                switch (type(f)) {
                case 0x01: {
                    std::string s = Utf8ToCodePage(v, codePage).substr(0, size_t(w));
                    std::memcpy(&block[p], s.data(), s.size());
                    break;
                }
                case 0x04:
                    // Flipping the sign bit makes the bytes compare in numeric order and keeps 0
                    // apart from no value: 5 becomes 80000005, -1 becomes 7FFFFFFF.
                    if (!v.empty())
                        Be32(block, p, uint32_t(std::stol(v)) ^ 0x80000000u);
                    break;
                case 0x06:
                    if (!v.empty()) {
                        double x = std::stod(v);
                        uint64_t bits;
                        std::memcpy(&bits, &x, 8);
                        // Negative doubles have all bits inverted, since a larger magnitude must
                        // sort lower: 1.0 becomes BFF0000000000000, -1.0 becomes 400FFFFFFFFFFFFF.
                        bits = x >= 0 ? bits ^ 0x8000000000000000ull : ~bits;
                        for (int j = 0; j < 8; ++j)
                            block[p + size_t(j)] = char(bits >> (56 - 8 * j));
                    }
                    break;
                case 0x02:
                    if (ParseDate(v, y, m, d))
                        Be32(block, p, uint32_t(DateToDayNumber(y, m, d)) ^ 0x80000000u);
                    break;
                case 0x09:
                    block[p] = char(v == "True" ? 0x81 : v == "False" ? 0x80 : 0);
                    break;
                case 0x0C:
                    if (!v.empty()) {
                        std::string text = Utf8ToCodePage(v, codePage);
                        // The record keeps the first 10 bytes. Text that fits there stays out of
                        // the blob file and has offset 0; longer text is stored there whole, these
                        // bytes included.
                        const size_t leader = size_t(w - 10);
                        std::memcpy(&block[p], text.data(), std::min(leader, text.size()));
                        uint32_t offset = 0;
                        if (text.size() > leader) {
                            // A blob block of its own: type 2, 4 KiB chunks, length, modification.
                            size_t chunks = (text.size() + 9 + 4095) / 4096;
                            std::string blob(chunks * 4096, '\0');
                            blob[0] = 2;
                            Le16(blob, 1, uint32_t(chunks));
                            Le32(blob, 3, uint32_t(text.size()));
                            Le16(blob, 7, 1);
                            std::memcpy(&blob[9], text.data(), text.size());
                            Put(mb.get(), blob, mbName);
                            // Blocks start at multiples of 4096, which frees the low byte; 0xFF
                            // there says the blob has its block to itself. The first blob gets
                            // 0x10FF.
                            offset = mbBlocks * 4096u | 0xFF;
                            mbBlocks += uint32_t(chunks);
                        }
                        Le32(block, p + leader, offset);
                        Le32(block, p + leader + 4, uint32_t(text.size()));
                        // The same modification number as in the blob's own header.
                        Le16(block, p + leader + 8, 1);
                    }
                    break;
                }
                p += size_t(w);
            }
        }
        Put(out.get(), block, fileName);
    }
}
