/*
 * Numbers strings in the order they are added, keeps their bytes in a stack of blocks and, when
 * indexed, finds a number again by text. Append only stores; FindOrAppend searches first and
 * stores on a miss. The index holds entry numbers and reads hashes back from the entries, so an
 * entry is pushed before it is indexed, and a trim takes it out of the index before dropping it.
 */
#include "VelaFormat/BinaryDictionary.h"

#include "VelaUtils/WordEnds.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr size_t kBlockSize = 65536;

// Every bit of x moves every bit of the result.
inline uint64_t Mix(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

}  // namespace

TVelaBinaryDictionary::TVelaBinaryDictionary(bool indexed) : FIndexed(indexed) { Reset(); }

void TVelaBinaryDictionary::Reset()
{
    FEntries.clear();
    // Blocks keep their memory for reuse, so later texts may overwrite the bytes behind views
    // handed out before a reset.
    for (TBlock& b : FBlocks)
        b.Used = 0;
    FCurrent = 0;
    FEntries.push_back({"", 0, FIndexed ? Hash({}) : 0});
    for (auto& set : FRecent)
        for (TRecent& r : set)
            r = {};
    if (FIndexed) {
        // The slot count stays a power of two, which hash & mask needs; IndexAdd only doubles it.
        FIndex.assign(1024, 0);
        IndexAdd(0);
    }
}

// Names and most values are short: they are hashed from their first and last words.
uint32_t TVelaBinaryDictionary::Hash(std::string_view text)
{
    const char* p = text.data();
    const size_t n = text.size();
    uint64_t h = n * 0x9E3779B97F4A7C15ull;
    if (n >= 8) {
        size_t i = 0;
        // Leaves the last 9 to 16 bytes of a longer text to the end words: n = 20 takes one step,
        // then 12 bytes are read as two words overlapping by four.
        for (; i + 16 < n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            h = Mix(h ^ w);
        }
        auto w = LoadWordEnds<uint64_t>(p + i, n - i);
        h = Mix(h ^ w.First) ^ Mix(w.Last + 0x632BE59BD9B4E019ull);
    } else if (n >= 4) {
        auto w = LoadWordEnds<uint32_t>(p, n);
        h = Mix(h ^ (uint64_t(w.First) << 32 | w.Last));
    } else if (n > 0) {
        // These indexes cover 1 to 3 bytes: n = 2 reads bytes 0, 1, 1. "aa" and "aaa" pick equal
        // bytes and differ only through the length in h.
        h = Mix(h ^ (uint64_t(static_cast<unsigned char>(p[0])) | uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
                     uint64_t(static_cast<unsigned char>(p[n - 1])) << 16));
    }
    return uint32_t(h);
}

const char* TVelaBinaryDictionary::Store(std::string_view text)
{
    const size_t n = text.size();
    if (FBlocks.empty())
        FBlocks.emplace_back();
    // A text is never split: with 65530 of 65536 bytes used, 10 more go to the next block. Growing
    // FBlocks moves only the owning pointers, so stored texts keep their addresses.
    if (!FBlocks[FCurrent].Data || FBlocks[FCurrent].Size - FBlocks[FCurrent].Used < n) {
        // The next block, made large enough; the blocks past the current one are free.
        if (FBlocks[FCurrent].Data)
            ++FCurrent;
        if (FCurrent == FBlocks.size())
            FBlocks.emplace_back();
        TBlock& next = FBlocks[FCurrent];
        if (next.Size < n || !next.Data) {
            next.Size = std::max(kBlockSize, n);
            next.Data.reset(new char[next.Size]);
        }
        next.Used = 0;
    }
    TBlock& b = FBlocks[FCurrent];
    char* at = b.Data.get() + b.Used;
    if (n)
        std::memcpy(at, text.data(), n);
    b.Used += n;
    return at;
}

std::string_view TVelaBinaryDictionary::Append(std::string_view text)
{
    const char* at = Store(text);
    FEntries.push_back({at, uint32_t(text.size()), 0});
    return {at, text.size()};
}

uint32_t TVelaBinaryDictionary::FindOrAppend(std::string_view text, bool& appended, bool remember)
{
    // One search: where it ends without finding the text is where the new entry goes.
    const uint32_t h = Hash(text);
    const size_t mask = FIndex.size() - 1;
    const uint32_t tag = h >> kNumberBits;
    size_t slot = h & mask;
    for (; FIndex[slot] != 0; slot = (slot + 1) & mask) {
        const uint32_t e = FIndex[slot];
        if (e >> kNumberBits != tag)
            continue;
        const uint32_t number = (e & ((1u << kNumberBits) - 1)) - 1;
        const TEntry& entry = FEntries[number];
        if (entry.Hash == h && SameText(entry, text)) {
            appended = false;
            if (remember)
                Remember(text, number);
            return number;
        }
    }
    appended = true;
    const uint32_t number = uint32_t(FEntries.size());
    FEntries.push_back({Store(text), uint32_t(text.size()), h});
    // The free slot still holds, as nothing touched the index since the search; if the index must
    // grow, the slot is ignored.
    IndexAdd(number, slot);
    return number;
}

void TVelaBinaryDictionary::Remember(std::string_view text, uint32_t number)
{
    TRecent* set = FRecent[RecentSet(text)];
    for (int way = kWays - 1; way > 0; --way)
        set[way] = set[way - 1];
    // Keeps the caller's address, not the block's. Up to 16 bytes are held as words, so FindRecent
    // can check them without reading the entry.
    set[0] = {text.data(), uint32_t(text.size()), number, text.size() <= 16 ? Words(text) : TWords()};
}

uint32_t TVelaBinaryDictionary::FindIndexed(std::string_view text, uint32_t h) const
{
    const size_t mask = FIndex.size() - 1;
    const uint32_t tag = h >> kNumberBits;
    for (size_t slot = h & mask; FIndex[slot] != 0; slot = (slot + 1) & mask) {
        const uint32_t e = FIndex[slot];
        if (e >> kNumberBits != tag)
            continue;
        const uint32_t number = (e & ((1u << kNumberBits) - 1)) - 1;
        const TEntry& entry = FEntries[number];
        if (entry.Hash == h && SameText(entry, text))
            return number;
    }
    return kNotFound;
}

void TVelaBinaryDictionary::TrimTo(uint32_t count)
{
    count = std::max<uint32_t>(count, 1);
    if (count >= FEntries.size())
        return;
    // Entries are dropped last because IndexRemove reads their hashes. A recent find left behind
    // would name a number that a later append gives to another text.
    if (FIndexed) {
        for (uint32_t i = uint32_t(FEntries.size()); i-- > count;)
            IndexRemove(i);
        for (auto& set : FRecent)
            for (TRecent& r : set)
                if (r.Number >= count)
                    r = {};
    }
    // Every appended text lies in a block: the stack of texts goes back to where this one began.
    const TEntry& first = FEntries[count];
    const std::less<const char*> below;
    for (FCurrent = 0; FCurrent + 1 < FBlocks.size(); ++FCurrent) {
        const char* b = FBlocks[FCurrent].Data.get();
        // The block's end counts as inside, since an empty text stored in a full block lies there.
        if (b && !below(first.Data, b) && !below(b + FBlocks[FCurrent].Size, first.Data))
            break;
    }
    FBlocks[FCurrent].Used = size_t(first.Data - FBlocks[FCurrent].Data.get());
    FEntries.resize(count);
}

void TVelaBinaryDictionary::IndexAdd(uint32_t number, size_t slot)
{
    // At most half the slots are used: a full dictionary fits the index of 2 * kLimit slots.
    if (FEntries.size() * 2 > FIndex.size()) {
        RebuildIndex(FIndex.size() * 2);
        return;
    }
    const size_t mask = FIndex.size() - 1;
    const uint32_t h = FEntries[number].Hash;
    if (slot == SIZE_MAX) {
        slot = h & mask;
        while (FIndex[slot] != 0)
            slot = (slot + 1) & mask;
    }
    FIndex[slot] = (h >> kNumberBits) << kNumberBits | (number + 1);
}

void TVelaBinaryDictionary::IndexRemove(uint32_t number)
{
    const size_t mask = FIndex.size() - 1;
    const uint32_t numberMask = (1u << kNumberBits) - 1;
    size_t slot = FEntries[number].Hash & mask;
    while ((FIndex[slot] & numberMask) != number + 1)
        slot = (slot + 1) & mask;
    // Backward shift: the entries after the hole that would not be found past it move into it.
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; FIndex[next] != 0; next = (next + 1) & mask) {
        const size_t home = FEntries[(FIndex[next] & numberMask) - 1].Hash & mask;
        // Masked distances stay right across the wrap. With the hole at 6 and next at 7, an entry
        // with home 5 moves (2 >= 1), while one with home 7 stays (0 < 1).
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            FIndex[hole] = FIndex[next];
            hole = next;
        }
    }
    FIndex[hole] = 0;
}

void TVelaBinaryDictionary::RebuildIndex(size_t slots)
{
    // From the entries in order: their hashes are read one after the other, not where the old
    // slots point.
    FIndex.assign(slots, 0);
    const size_t mask = slots - 1;
    for (uint32_t number = 0; number < FEntries.size(); ++number) {
        const uint32_t h = FEntries[number].Hash;
        size_t slot = h & mask;
        while (FIndex[slot] != 0)
            slot = (slot + 1) & mask;
        // Entry 0 has hash 0, so without the + 1 its slot would read as free.
        FIndex[slot] = (h >> kNumberBits) << kNumberBits | (number + 1);
    }
}
