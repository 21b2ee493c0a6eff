// The header of a Paradox table (".db"), read and checked by us before any C library sees the
// file: every count, size, offset and name it holds, and the chain of data blocks.
#pragma once

#include "platform/db/ByteSource.h"

#include <string>
#include <vector>

struct TPxFieldInfo {
    unsigned char Type = 0;  // Paradox type code (1 alpha ... 0x18 bytes)
    int Size = 0;            // as the header gives it (decimals for BCD)
    int RecordBytes = 0;     // bytes taken in a record
    int Offset = 0;          // in the record
    std::string Name;        // in the table's code page
};

struct TPxHeader {
    int RecordSize = 0;
    int HeaderSize = 0;
    int FileType = 0;
    int BlockSize = 0;
    int NumRecords = 0;
    int FileBlocks = 0;
    int FirstBlock = 0;
    int FileVersion = 0;
    int CodePage = 437;
    std::vector<TPxFieldInfo> Fields;
};

// Whether the first bytes look like a Paradox data table.
bool LooksLikeParadox(const TByteSource& source);
// Reads and checks the header and the block chain; raises EDatabaseError naming the file and
// the fault.
TPxHeader ReadParadoxHeader(const TByteSource& source);
// Bytes a field of the type takes in a record, given its header size; 0 for an unknown type.
int ParadoxRecordBytes(unsigned char type, int size);
