// The window system's BMP file form, read and written without Qt.
#pragma once

#include "platform/Streams.h"

#include <cstdint>
#include <string>

class TBitmap;

// Reads a BMP file (file header included) from the stream's position. Bad or unsupported data
// raises EInvalidGraphic; sizes are checked against the bytes present before anything is
// allocated. A 0 x 0 bitmap reads as an empty bitmap.
void ReadBmp(TStream& stream, TBitmap& bitmap);
// Writes 32 bits per pixel, bottom-up rows, no compression.
void WriteBmp(TStream& stream, const TBitmap& bitmap);

// Little-endian helpers shared by the picture readers.
inline uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void PutLE16(std::string& s, uint16_t v)
{
    s += char(v & 0xFF);
    s += char(v >> 8);
}
inline void PutLE32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

// Decodes a device-independent bitmap (info header, palette, pixels) held in data. With
// andMask, the data is an icon image: its height counts the colour rows and the mask rows,
// and pixels set in the one-bit mask become unpainted (alpha 0) in a bitmap with alpha.
void DecodeDib(const uint8_t* data, size_t size, size_t pixelOffset, TBitmap& bitmap, bool andMask);
