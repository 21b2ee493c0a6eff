// TVelaBinaryDictionary: the numbered strings that the records of the binary form share. Entry 0 is
// the empty string; a text item appends its text, a reference item names an entry by number. The
// writer's and the reader's copies grow alike, and a trim drops the newest entries on both sides.
// Texts live in blocks used as a stack, so that an entry stays where it is until it is trimmed
// and a trim gives its memory back.
#pragma once

#include <cstddef>
#include <cstdint>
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
    // The entry's text copied in; answers it as stored (it stays valid until it is trimmed).
    std::string_view Append(std::string_view text);
    // The number of the entry whose text equals text, with case, or kNotFound (indexed only).
    uint32_t Find(std::string_view text) const;
    // Drops the entries from number count on; entry 0 always stays.
    void TrimTo(uint32_t count);

private:
    struct TEntry {
        const char* Data;
        uint32_t Size;
        uint32_t Block;
        std::string_view Text() const { return {Data, Size}; }
    };
    struct TBlock {
        std::unique_ptr<char[]> Data;
        size_t Size = 0;
        size_t Used = 0;
    };
    static uint32_t Hash(std::string_view text);
    void IndexAdd(uint32_t number);
    void IndexRemove(uint32_t number);
    void GrowIndex();

    std::vector<TEntry> FEntries;
    std::vector<TBlock> FBlocks;
    size_t FCurrent = 0;  // the block texts are appended to; those after it are free
    bool FIndexed;
    // Open addressing with linear probing: a used slot holds the text's hash in its high half and
    // its number + 1 in the low half; 0 is a free slot.
    std::vector<uint64_t> FIndex;
};
