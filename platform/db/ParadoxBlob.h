// Blob files of Paradox tables (".mb"), read by us: the C library trusts their headers.
// A record's blob field ends in a 10-byte reference: offset (its low byte an index, 255 for a
// blob that has blocks of its own), length and a modification number.
#pragma once

#include "platform/db/ByteSource.h"

#include <cstdint>
#include <memory>
#include <string>

class TParadoxBlobFile {
public:
    // Checks the header block; raises EDatabaseError naming the file when it cannot be one.
    explicit TParadoxBlobFile(std::unique_ptr<TByteSource> source);
    // The blob's bytes; raises EDatabaseError when the reference does not lead to a blob of
    // that length inside the file.
    std::string Read(uint32_t offset, uint32_t length) const;

private:
    std::unique_ptr<TByteSource> FSource;
};
