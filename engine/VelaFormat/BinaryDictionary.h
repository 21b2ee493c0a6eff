// TVelaBinaryDictionary: the numbered strings that the records of the binary form share. Entry 0 is
// the empty string; a text item appends its text, a reference item names an entry by number. The
// writer's and the reader's copies grow alike, and a trim drops the newest entries on both sides.
// Texts live in blocks used as a stack, so that an entry stays where it is until it is trimmed
// and a trim gives its memory back.
#pragma once

#include "VelaUtils/WordEnds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

class TVelaBinaryDictionary {
public:
    // The most entries a dictionary holds, and how many the writer drops when it would hold more.
    static constexpr uint32_t kLimit = 65536;
    static constexpr uint32_t kTrimAmount = 8192;
    static constexpr uint32_t kNotFound = UINT32_MAX;

    // indexed: keep a lookup by text (the writer's copy).
    explicit TVelaBinaryDictionary(bool indexed);

    // Back to the empty string alone.
    void Reset();
    uint32_t Count() const { return uint32_t(FEntries.size()); }
    std::string_view operator[](uint32_t number) const { return FEntries[number].Text(); }
    // The entry's text copied in (the reader's copy); answers it as stored (it stays valid until
    // it is trimmed).
    std::string_view Append(std::string_view text);
    // The number of the entry whose text equals text, with case, or kNotFound (indexed only).
    uint32_t Find(std::string_view text) const { return FindIndexed(text, Hash(text)); }
    // The number of the entry whose text equals text, with case; a text not yet there is appended
    // (appended tells). remember: keep the answer for the text's address (see FindRecent); only
    // for texts passed as they are stored.
    uint32_t FindOrAppend(std::string_view text, bool& appended, bool remember);
    // A writer looks the same names up over and over, mostly from the same places (property and
    // class names are literals): the entry last found for a text at this address, when the bytes
    // there are still its text; kNotFound otherwise. Only texts that are stored as they were
    // passed are remembered, so a text found here needs no conversion.
    uint32_t FindRecent(std::string_view text) const
    {
        const TRecent* set = FRecent[RecentSet(text)];
        for (int way = 0; way < kWays; ++way) {
            const TRecent& r = set[way];
            if (r.Data == text.data() && r.Size == text.size() &&
                (text.size() <= 16 ? r.Words == Words(text) : SameText(FEntries[r.Number], text)))
                return r.Number;
        }
        return kNotFound;
    }
    // Drops the entries from number count on; entry 0 always stays.
    void TrimTo(uint32_t count);

private:
    struct TEntry {
        const char* Data;
        uint32_t Size;
        uint32_t Hash;  // indexed only
        std::string_view Text() const { return {Data, Size}; }
    };
    struct TBlock {
        std::unique_ptr<char[]> Data;
        size_t Size = 0;
        size_t Used = 0;
    };
    static uint32_t Hash(std::string_view text);
    // Names are short: compared a word at a time.
    static bool SameText(const TEntry& e, std::string_view text)
    {
        const size_t n = text.size();
        if (e.Size != n)
            return false;
        if (n >= 8 && n <= 16) {
            auto a = LoadWordEnds<uint64_t>(e.Data, n), b = LoadWordEnds<uint64_t>(text.data(), n);
            return a.First == b.First && a.Last == b.Last;
        }
        if (n >= 4 && n < 8) {
            auto a = LoadWordEnds<uint32_t>(e.Data, n), b = LoadWordEnds<uint32_t>(text.data(), n);
            return a.First == b.First && a.Last == b.Last;
        }
        return std::memcmp(e.Data, text.data(), n) == 0;
    }
    // The bytes of a text of up to 16 bytes, in two words (the first and the last eight,
    // overlapping in shorter texts).
    struct TWords {
        uint64_t First = 0;
        uint64_t Last = 0;
        friend bool operator==(const TWords&, const TWords&) = default;
    };
    static TWords Words(std::string_view text)
    {
        const char* p = text.data();
        const size_t n = text.size();
        if (n >= 8) {
            auto w = LoadWordEnds<uint64_t>(p, n);
            return {w.First, w.Last};
        }
        if (n >= 4) {
            auto w = LoadWordEnds<uint32_t>(p, n);
            return {w.First, w.Last};
        }
        if (n > 0)
            return {uint64_t(static_cast<unsigned char>(p[0])) | uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 |
                        uint64_t(static_cast<unsigned char>(p[n - 1])) << 16,
                    0};
        return {};
    }
    // Texts at nearby addresses (the literals of names) get sets far apart.
    static size_t RecentSet(std::string_view text)
    {
        return size_t(((reinterpret_cast<uintptr_t>(text.data()) + text.size()) * 0x9E3779B97F4A7C15ull) >>
                      (64 - kRecentSetBits));
    }
    void Remember(std::string_view text, uint32_t number);
    uint32_t FindIndexed(std::string_view text, uint32_t hash) const;
    // Puts entry number, the newest, into the index; slot: where a search for its text ended,
    // when known.
    void IndexAdd(uint32_t number, size_t slot = SIZE_MAX);
    void IndexRemove(uint32_t number);
    // The index anew with the given number of slots, from all entries.
    void RebuildIndex(size_t slots);
    // Copies text into the blocks; answers where it lies.
    const char* Store(std::string_view text);

    std::vector<TEntry> FEntries;
    std::vector<TBlock> FBlocks;
    size_t FCurrent = 0;  // the block texts are appended to; those after it are free
    bool FIndexed;
    // Open addressing with linear probing: a used slot holds the entry's number + 1 in its low
    // kNumberBits bits and the top bits of the text's hash above them; 0 is a free slot. Four bytes
    // a slot keep the index of a full dictionary in half a megabyte.
    static constexpr unsigned kNumberBits = 17;
    static_assert(kLimit < (1u << kNumberBits));
    std::vector<uint32_t> FIndex;
    // The entries last found for texts at these addresses, with the texts' bytes (a text there
    // may have changed since). Each set keeps the last two found for its addresses, so that two
    // names that share a set do not push each other out. A trim forgets those it drops.
    struct TRecent {
        const char* Data = nullptr;
        uint32_t Size = 0;
        uint32_t Number = 0;
        TWords Words;
    };
    static constexpr unsigned kRecentSetBits = 7;
    static constexpr int kWays = 2;
    TRecent FRecent[size_t(1) << kRecentSetBits][kWays];
};
