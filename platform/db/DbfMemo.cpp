#include "platform/db/DbfMemo.h"

#include "platform/db/DbError.h"

#include <algorithm>
#include <vector>

namespace {

uint32_t Be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Le32(const unsigned char* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

}  // namespace

TDbfMemo::TDbfMemo(std::unique_ptr<TByteSource> source, bool foxPro) : FSource(std::move(source)), FFoxPro(foxPro)
{
    const std::string name = BaseName(FSource->Name());
    // Every memo format starts with a 512-byte header block, but a memo file without memos
    // may be cut short after the fields we read (dBase 5 writes 24 bytes).
    if (FSource->Size() < 22)
        throw EDatabaseError("Memo file \"" + name + "\" is damaged: it is shorter than its header");
    unsigned char head[22];
    FSource->ReadAt(0, head, sizeof head);
    if (FFoxPro) {
        FBlockSize = uint32_t(head[6]) << 8 | head[7];
        if (FBlockSize == 0)
            throw EDatabaseError("Memo file \"" + name + "\" is damaged: its block size is 0");
    } else {
        // dBase IV and 7 write their block size here; dBase III leaves 0 or junk and uses 512.
        uint32_t size = uint32_t(head[21]) << 8 | head[20];
        FBlockSize = size >= 64 && size % 64 == 0 ? size : 512;
    }
}

std::string TDbfMemo::Read(uint32_t block) const
{
    const std::string name = BaseName(FSource->Name());
    const int64_t offset = int64_t(block) * FBlockSize;
    const int64_t size = FSource->Size();
    if (offset < 512 || offset >= size)
        throw EMemoDamaged("Memo file \"" + name + "\" is damaged: block " + std::to_string(block) + " is outside the file");
    unsigned char head[8] = {};
    FSource->ReadSome(offset, head, 8);
    if (FFoxPro) {
        uint32_t length = Be32(head + 4);
        if (length > size - offset - 8 || length > kMaxMemo)
            throw EMemoDamaged("Memo file \"" + name + "\" is damaged: the memo at block " + std::to_string(block) +
                                 " runs past the end of the file");
        std::string data(length, '\0');
        FSource->ReadAt(offset + 8, data.data(), length);
        return data;
    }
    if (head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00) {
        // dBase IV and 7: the length counts the 8-byte block header.
        uint32_t length = Le32(head + 4);
        if (length < 8 || length - 8 > size - offset - 8 || length > kMaxMemo)
            throw EMemoDamaged("Memo file \"" + name + "\" is damaged: the memo at block " + std::to_string(block) +
                                 " has a length that does not fit the file");
        std::string data(length - 8, '\0');
        FSource->ReadAt(offset + 8, data.data(), length - 8);
        return data;
    }
    // dBase III: the text runs to the first end-of-file mark (0x1A), or to the end of the file.
    std::string data;
    std::vector<char> chunk(512);
    for (int64_t pos = offset; pos < size; pos += int64_t(chunk.size())) {
        int64_t n = FSource->ReadSome(pos, chunk.data(), std::min<int64_t>(int64_t(chunk.size()), size - pos));
        if (n <= 0)
            break;
        auto end = std::find(chunk.begin(), chunk.begin() + n, '\x1A');
        data.append(chunk.begin(), end);
        if (end != chunk.begin() + n)
            break;
        if (int64_t(data.size()) > kMaxMemo)
            throw EMemoDamaged("Memo file \"" + name + "\" is damaged: the memo at block " + std::to_string(block) +
                                 " has no end mark");
    }
    return data;
}
