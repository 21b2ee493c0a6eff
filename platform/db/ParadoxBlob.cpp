/*
 * Fetches single blobs from a blob file, given the reference kept in a table record. The
 * constructor takes the source once its first block passes as a header. Read splits a reference
 * into block and index, checks that block's own header, and copies the bytes out after the range
 * has been held against both block and file. It stores nothing in the object, so references may be
 * read in any order.
 */
#include "platform/db/ParadoxBlob.h"

#include "platform/db/DbError.h"

namespace {

constexpr int64_t kBlock = 4096;

}  // namespace

TParadoxBlobFile::TParadoxBlobFile(std::unique_ptr<TByteSource> source) : FSource(std::move(source))
{
    unsigned char type = 0xFF;
    if (FSource->Size() < kBlock || FSource->ReadSome(0, &type, 1) != 1 || type != 0)
        throw EDatabaseError("Blob file \"" + BaseName(FSource->Name()) + "\" is damaged: its header block is missing");
}

std::string TParadoxBlobFile::Read(uint32_t offset, uint32_t length) const
{
    const std::string name = BaseName(FSource->Name());
    auto fail = [&](const std::string& fault) {
        return EMemoDamaged("Blob file \"" + name + "\" is damaged: " + fault + " (reference " + std::to_string(offset) + ")");
    };
    // Offset 0x1003 means the block at 0x1000 and index 3; blocks start on 4096-byte boundaries,
    // which leaves the low byte free.
    const int64_t start = int64_t(offset & ~0xFFu);
    const int index = int(offset & 0xFF);
    if (start < kBlock || start % kBlock != 0 || start >= FSource->Size())
        throw fail("the blob lies outside the file");
    unsigned char head[12];
    if (FSource->ReadSome(start, head, sizeof head) != int64_t(sizeof head))
        throw fail("the blob's block is truncated");
    int64_t dataAt;
    int64_t room;
    if (index == 0xFF) {
        // A block of its own: type 2, a count of 4 KiB chunks, the length, the modification number.
        if (head[0] != 2)
            throw fail("the blob's block has the wrong type");
        int64_t chunks = head[1] | head[2] << 8;
        uint32_t stored = uint32_t(head[3]) | uint32_t(head[4]) << 8 | uint32_t(head[5]) << 16 | uint32_t(head[6]) << 24;
        if (stored != length)
            throw fail("the blob's length differs from its record's");
        dataAt = start + 9;
        room = chunks * kBlock - 9;
    } else {
        // A block shared by small blobs: type 3, then 64 five-byte entries; an entry holds the
        // blob's offset in the block in 16-byte units.
        if (head[0] != 3 || index >= 64)
            throw fail("the blob's block has the wrong type");
        unsigned char entry[5];
        FSource->ReadAt(start + 12 + index * 5, entry, 5);
        if (entry[0] == 0)
            throw fail("the blob was deleted");
        // An entry value of 21 puts the data 336 bytes into the block and leaves 3760 bytes of
        // room.
        dataAt = start + entry[0] * 16;
        room = kBlock - entry[0] * 16;
    }
    // Tested before the buffer is allocated, so a damaged length cannot demand up to 4 GiB.
    if (int64_t(length) > room || dataAt + int64_t(length) > FSource->Size())
        throw fail("the blob runs past its block");
    std::string data(length, '\0');
    FSource->ReadAt(dataAt, data.data(), length);
    return data;
}
