// The binary form's records as they lie in a stream: after the signature line, records of an
// 8-byte header (kind, number of string items, size in bytes including the header), the string
// items, then a payload. All integers are little-endian.
#pragma once

#include <cstdint>
#include <cstring>

enum TVelaRecordKind : uint16_t {
    rkDocument = 1,   // the document header: the root's name
    rkClipboard = 2,  // the clipboard header
    rkLibrary = 3,    // a library header: its name (readers pass libraries by)
    rkObject = 4,     // an object block begins: its name, its class
    rkValue = 5,      // a value statement: the name, then the string when the value is one
    rkProperty = 6,   // a property block begins: its name
    rkEnd = 7,        // the end of a block
    rkTrim = 8,       // the dictionary drops its newest entries: a 32-bit count
    rkEndOfData = 9,  // the binary section ends
    rkFree = 4096,    // this kind and those above are free for other records; readers pass them by
};

// The type code that begins a value record's payload.
enum TVelaValueCode : uint32_t {
    vcEmpty = 0,
    vcNull = 1,
    vcSmallint = 2,  // 16-bit signed
    vcInteger = 3,   // 32-bit signed
    vcSingle = 4,    // 32-bit floating point
    vcDouble = 5,    // 64-bit floating point
    vcCurrency = 6,  // 64-bit integer of ten-thousandths
    vcDate = 7,      // 64-bit floating point days since 30 December 1899
    vcBoolean = 11,  // 32-bit, 0 is False
    vcShortint = 16,  // 8-bit signed
    vcByte = 17,      // 8-bit unsigned
    vcWord = 18,      // 16-bit unsigned
    vcLongWord = 19,  // 32-bit unsigned
    vcInt64 = 20,     // not supported by the form: neither written nor read
    vcString = 256,   // a 32-bit index of the record's string item that holds it
    vcStrList = 512,  // a 32-bit count, then each string as a 32-bit length and its bytes
    vcBytes = 513,    // the rest of the payload
};

// A string item's first byte: the size code of its number in bits 0-1, then two flags.
enum TVelaStringFlags : uint8_t {
    sfSizeMask = 3,      // 1: one byte, 2: two bytes, 3: four bytes; 0 is invalid
    sfReference = 4,     // the number names a dictionary entry; otherwise it is the text's length
    sfNotForDictionary = 8,
};

inline constexpr size_t kRecordHeaderSize = 8;
// The longest string an item may hold.
inline constexpr uint32_t kMaxBinaryString = 1073741823;

inline uint16_t LoadLE16(const char* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline uint32_t LoadLE32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t LoadLE64(const char* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline char* StoreLE16(char* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
    return p + 2;
}
inline char* StoreLE32(char* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
    return p + 4;
}
inline char* StoreLE64(char* p, uint64_t v)
{
    std::memcpy(p, &v, 8);
    return p + 8;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the binary form is read and written in the machine's order");
