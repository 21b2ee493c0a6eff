/*
 * Turns bitmap bytes into 32-bit pixels and back. ReadBmp checks the 14-byte file header, buffers
 * what follows and hands it to DecodeDib, which also serves icon images and metafile bitmaps that
 * lack a file header. DecodeDib validates header, size, palette and pixel extent before it touches
 * the target, so rejected data leaves the bitmap as it was. WriteBmp produces a single fixed
 * layout.
 */
#include "platform/graphics/BmpFormat.h"

#include "platform/Graphics.h"
#include "platform/SysUtils.h"

#include <cstring>
#include <vector>

namespace {

[[noreturn]] void Bad(const std::string& why) { throw EInvalidGraphic("Invalid bitmap: " + why); }

// Counts the zero bits below the mask's lowest set bit: 0x03E0 gives 5. A zero mask gives 0;
// without that test the loop would not end.
int MaskShift(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Scales a bit field to 8 bits.
uint8_t FieldValue(uint32_t px, uint32_t mask)
{
    if (!mask)
        return 0;
    // Adding half of max rounds to the nearest value. With mask 0x7C00 a field of 16 has max 31
    // and becomes (16 * 255 + 15) / 31 = 132, and 31 becomes 255.
    uint32_t v = (px & mask) >> MaskShift(mask);
    uint32_t max = mask >> MaskShift(mask);
    return uint8_t(max ? (v * 255 + max / 2) / max : 0);
}

}  // namespace

// pixelOffset counts from the start of data, not of a file; 0 means that the pixels directly
// follow the header, masks and palette.
void DecodeDib(const uint8_t* data, size_t size, size_t pixelOffset, TBitmap& bitmap, bool andMask)
{
    if (size < 12)
        Bad("header is truncated");
    uint32_t hdr = GetLE32(data);
    int64_t w, h;
    unsigned bpp, compression = 0;
    uint32_t clrUsed = 0;
    size_t palEntry = 4;
    // The 12-byte header has 16-bit sizes and three-byte palette entries. It has no compression or
    // colour count, so those stay 0.
    if (hdr == 12) {
        w = GetLE16(data + 4);
        h = int16_t(GetLE16(data + 6));
        bpp = GetLE16(data + 10);
        palEntry = 3;
    } else if (hdr >= 40 && hdr <= 124) {
        // The check for 12 bytes above does not cover the fields read below, which reach to byte
        // 35.
        if (size < hdr)
            Bad("header is truncated");
        w = int32_t(GetLE32(data + 4));
        h = int32_t(GetLE32(data + 8));
        bpp = GetLE16(data + 14);
        compression = GetLE32(data + 16);
        clrUsed = GetLE32(data + 32);
    } else {
        Bad("unknown header size " + std::to_string(hdr));
    }
    bool topDown = h < 0;
    if (topDown)
        h = -h;
    // An icon 32 pixels high states 64. The sign is already gone here, so top-down icons are
    // halved alike.
    if (andMask)
        h /= 2;
    if (w < 0 || (w == 0) != (h == 0))
        Bad("size " + std::to_string(w) + " x " + std::to_string(h));
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        Bad(std::to_string(bpp) + " bits per pixel");
    if (compression != 0 && compression != 3)
        Bad("compression " + std::to_string(compression) + " is not supported");
    // The 64-bit sides keep both the negation above and this product from overflowing, even when
    // the header holds the largest 32-bit values.
    if (w > MaxBitmapSide || h > MaxBitmapSide || w * h > MaxBitmapPixels)
        Bad("size " + std::to_string(w) + " x " + std::to_string(h) + " is too large");

    size_t pos = hdr;
    uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    if (bpp == 16 && compression == 0) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (compression == 3) {
        if (bpp != 16 && bpp != 32)
            Bad("bit fields need 16 or 32 bits per pixel");
        size_t at = hdr == 40 ? hdr : 40;  // larger headers carry the masks inside
        if (size < at + 12)
            Bad("bit field masks are truncated");
        for (int i = 0; i < 3; ++i)
            masks[i] = GetLE32(data + at + 4 * i);
        // The masks lie at offset 40 either way, but after a 40-byte header they are extra bytes
        // that the palette or pixels must skip.
        if (hdr == 40)
            pos += 12;
    }
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        // A colour count of 0 stands for the full table of the depth, 16 entries for 4 bits. The
        // cap of 256 also keeps the size sum below small.
        size_t n = clrUsed ? clrUsed : (size_t(1) << bpp);
        if (n > 256)
            Bad("palette of " + std::to_string(clrUsed) + " colours");
        if (pos + n * palEntry > size)
            Bad("palette is truncated");
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = data + pos + i * palEntry;
            palette.push_back(0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]);
        }
        pos += n * palEntry;
    }
    if (pixelOffset)
        pos = pixelOffset;
    // Rows are padded to four bytes: five pixels of 24 bits are 120 bits, so (120 + 31) / 32 = 3
    // words after the fraction is dropped would be too few only below 4; here 151 / 32 gives 4
    // words, 16 bytes.
    size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
    size_t maskStride = ((size_t(w) + 31) / 32) * 4;
    size_t need = stride * size_t(h) + (andMask ? maskStride * size_t(h) : 0);
    // pos is compared first because size - pos is unsigned and would wrap for an offset past the
    // end.
    if (pos > size || size - pos < need)
        Bad("pixel data is truncated (" + std::to_string(size > pos ? size - pos : 0) + " of " +
            std::to_string(need) + " bytes)");

    bitmap.SetAlphaFormat(andMask ? afDefined : afIgnored);
    bitmap.SetSize(0, 0);
    bitmap.SetSize(int(w), int(h));
    for (int64_t row = 0; row < h; ++row) {
        const uint8_t* src = data + pos + size_t(row) * stride;
        uint32_t* dst = bitmap.ScanLine(int(topDown ? row : h - 1 - row));
        for (int64_t x = 0; x < w; ++x) {
            uint32_t px;
            switch (bpp) {
            // The leftmost pixel sits in the highest bits: at one bit per pixel x = 10 is bit 5 of
            // byte 1, and at four bits an even x is the high half of its byte.
            case 1: px = (src[x >> 3] >> (7 - (x & 7))) & 1; break;
            case 4: px = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF; break;
            case 8: px = src[x]; break;
            case 16: px = GetLE16(src + 2 * x); break;
            case 24: px = 0xFF000000u | (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x]; break;
            default: px = GetLE32(src + 4 * x); break;
            }
            // An index beyond a short palette becomes opaque black instead of reading past the
            // table.
            if (bpp <= 8)
                px = px < palette.size() ? palette[px] : 0xFF000000u;
            else if (bpp == 16 || compression == 3)
                px = 0xFF000000u | (uint32_t(FieldValue(px, masks[0])) << 16) |
                     (uint32_t(FieldValue(px, masks[1])) << 8) | FieldValue(px, masks[2]);
            else if (bpp == 32 && !andMask)
                px |= 0xFF000000u;
            dst[x] = px;
        }
    }
    if (andMask) {
        // An icon's colour data may carry its own alpha; without it the AND mask decides.
        bool anyAlpha = false;
        if (bpp == 32)
            for (int y = 0; y < h && !anyAlpha; ++y)
                for (int x = 0; x < w; ++x)
                    if (bitmap.ScanLine(y)[x] >> 24) {
                        anyAlpha = true;
                        break;
                    }
        // The mask rows follow the colour rows in the same vertical order, with their own padding.
        size_t maskPos = pos + stride * size_t(h);
        for (int64_t row = 0; row < h; ++row) {
            const uint8_t* m = data + maskPos + size_t(row) * maskStride;
            uint32_t* dst = bitmap.ScanLine(int(topDown ? row : h - 1 - row));
            for (int64_t x = 0; x < w; ++x) {
                bool transparent = (m[x >> 3] >> (7 - (x & 7))) & 1;
                if (!anyAlpha)
                    dst[x] = transparent ? 0u : (dst[x] | 0xFF000000u);
            }
        }
    }
}

void ReadBmp(TStream& stream, TBitmap& bitmap)
{
    uint8_t fh[14];
    if (stream.Read(fh, 14) != 14)
        Bad("file header is truncated");
    if (fh[0] != 'B' || fh[1] != 'M')
        Bad("no BM signature");
    uint32_t offBits = GetLE32(fh + 10);
    // Read what the stream holds, but never more than a bitmap of the largest size can need.
    int64_t avail = stream.Size();
    int64_t pos = stream.Position();
    int64_t limit = MaxBitmapPixels * 4 + 4096;
    // A negative size or position means the extent is unknown; the stream is then read in chunks
    // until it ends or the limit is reached.
    int64_t n = avail >= 0 && pos >= 0 ? std::min(avail - pos, limit) : limit;
    if (n <= 0)
        Bad("info header is missing");
    std::string buf;
    if (avail >= 0) {
        buf.resize(size_t(n));
        buf.resize(size_t(stream.Read(buf.data(), n)));
    } else {
        char chunk[65536];
        int64_t got;
        while (int64_t(buf.size()) < n && (got = stream.Read(chunk, sizeof chunk)) > 0)
            buf.append(chunk, size_t(got));
    }
    // The offset counts from the file's start, so it must pass both the file header and the
    // smallest info header. This also keeps offBits - 14 from wrapping and from being 0, which
    // DecodeDib would take as "not given".
    if (offBits < 14 + 12 || offBits - 14 > buf.size())
        Bad("pixel offset " + std::to_string(offBits) + " is outside the file");
    DecodeDib(reinterpret_cast<const uint8_t*>(buf.data()), buf.size(), offBits - 14, bitmap, false);
    // Leave the stream just past the bitmap's pixel data.
    const uint8_t* d = reinterpret_cast<const uint8_t*>(buf.data());
    int64_t w = bitmap.Width(), h = bitmap.Height();
    unsigned bpp = GetLE32(d) == 12 ? GetLE16(d + 10) : GetLE16(d + 14);
    // The buffered read may have gone past the picture, so its end is worked out again. For 2 x 2
    // pixels of 24 bits and an offset of 54 it is 40 + 8 * 2 = 56 bytes after the file header.
    int64_t end = int64_t(offBits - 14) + int64_t(((w * bpp + 31) / 32) * 4) * h;
    stream.Seek(pos + end, TSeekOrigin::soBeginning);
}

void WriteBmp(TStream& stream, const TBitmap& bitmap)
{
    uint32_t w = uint32_t(bitmap.Width()), h = uint32_t(bitmap.Height());
    // A bitmap with one zero side is written as 0 x 0, since DecodeDib refuses a size where just
    // one side is zero.
    if (w == 0 || h == 0)
        w = h = 0;
    uint32_t imageSize = w * h * 4;
    std::string s;
    s.reserve(54 + imageSize);
    s += "BM";
    PutLE32(s, 54 + imageSize);
    PutLE32(s, 0);
    PutLE32(s, 54);
    PutLE32(s, 40);
    PutLE32(s, w);
    // A positive height declares bottom-up rows, which is the order of the loop below.
    PutLE32(s, h);
    PutLE16(s, 1);
    PutLE16(s, 32);
    PutLE32(s, 0);
    PutLE32(s, imageSize);
    PutLE32(s, 3780);  // 96 pixels per inch
    PutLE32(s, 3780);
    PutLE32(s, 0);
    PutLE32(s, 0);
    bool alpha = bitmap.AlphaFormat() == afDefined;
    for (uint32_t row = h; row-- > 0;) {
        const uint32_t* src = bitmap.ScanLine(int(row));
        // Without a defined alpha format the top byte carries no meaning and is written as 0.
        for (uint32_t x = 0; x < w; ++x)
            PutLE32(s, alpha ? src[x] : (src[x] & 0x00FFFFFFu));
    }
    stream.WriteBuffer(s.data(), int64_t(s.size()));
}
