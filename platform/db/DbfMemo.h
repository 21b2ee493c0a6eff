// Memo files of dBase tables: ".dbt" (dBase III: 512-byte blocks ended by 0x1A; dBase IV and 7:
// blocks that start with a length) and ".fpt" (FoxPro: blocks with a type and a length).
#pragma once

#include "platform/db/ByteSource.h"

#include <cstdint>
#include <memory>
#include <string>

class TDbfMemo {
public:
    // A memo longer than this is refused as damage rather than read into memory.
    static constexpr int64_t kMaxMemo = 64 << 20;
    // Checks the file's header; raises EDatabaseError naming the file when it cannot be one.
    TDbfMemo(std::unique_ptr<TByteSource> source, bool foxPro);
    // The bytes of the memo that starts at block; raises EDatabaseError when the block is not
    // inside the file or its length runs past it.
    std::string Read(uint32_t block) const;
    const std::string& Name() const { return FSource->Name(); }

private:
    std::unique_ptr<TByteSource> FSource;
    bool FFoxPro;
    uint32_t FBlockSize = 512;
};
