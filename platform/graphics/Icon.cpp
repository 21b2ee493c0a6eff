/*
 * Reads an icon file, decodes the image with the largest directory size into FImage and keeps the
 * raw bytes in FBytes. LoadFromStream takes the header, the directory and then the images up to
 * the furthest end, and passes the chosen one to DecodePng or DecodeDib. Drawing uses the decoded
 * picture alone, while saving uses the raw bytes, which are stored only after decoding succeeded.
 */
#include "platform/graphics/Icon.h"

#include "platform/SysUtils.h"
#include "platform/graphics/BmpFormat.h"
#include "platform/qt/QtPrivate.h"

#include <cstring>

namespace {

[[noreturn]] void Bad(const std::string& why) { throw EInvalidGraphic("Invalid icon: " + why); }

// The rest of a stream, at most limit bytes.
std::string ReadRest(TStream& stream, int64_t limit)
{
    std::string out;
    char chunk[65536];
    int64_t got;
    while (int64_t(out.size()) < limit && (got = stream.Read(chunk, std::min<int64_t>(sizeof chunk, limit - int64_t(out.size())))) > 0)
        out.append(chunk, size_t(got));
    return out;
}

// A PNG-compressed icon image. Its size is checked in the header before anything is decoded,
// against the same limits as every other bitmap.
void DecodePng(const uint8_t* data, size_t size, TBitmap& out)
{
    // The eight-byte signature and the complete IHDR chunk make 33 bytes. The chunk's name is at
    // offset 12 and the big-endian sizes follow at 16 and 20.
    if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0)
        Bad("PNG image has no header");
    uint32_t w = uint32_t(data[16]) << 24 | uint32_t(data[17]) << 16 | uint32_t(data[18]) << 8 | data[19];
    uint32_t h = uint32_t(data[20]) << 24 | uint32_t(data[21]) << 16 | uint32_t(data[22]) << 8 | data[23];
    if (w == 0 || h == 0 || w > uint32_t(MaxBitmapSide) || h > uint32_t(MaxBitmapSide) || int64_t(w) * h > MaxBitmapPixels)
        Bad("PNG image size " + std::to_string(w) + " x " + std::to_string(h) + " is out of range");
    QImage img = QImage::fromData(data, int(std::min<size_t>(size, INT32_MAX)), "PNG");
    // The limits were checked against the header's numbers, so a decoded image of another size is
    // refused.
    if (img.isNull() || img.width() != int(w) || img.height() != int(h))
        Bad("PNG image cannot be read");
    out.SetAlphaFormat(afDefined);
    SetBitmapImage(out, img.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace

void TIcon::Draw(TCanvas& canvas, const TRect& r) const
{
    if (!FImage.Empty())
        canvas.AlphaBlend(r, FImage, {0, 0, FImage.Width(), FImage.Height()});
}

void TIcon::LoadFromStream(TStream& stream)
{
    // The old picture goes first, so a throw below leaves an empty icon.
    FImage.SetSize(0, 0);
    FBytes.clear();
    // An icon file has no overall length: read up to the end of its last image.
    std::string head = ReadRest(stream, 6);
    if (head.size() < 6)
        Bad("header is truncated");
    const auto* h = reinterpret_cast<const uint8_t*>(head.data());
    unsigned count = GetLE16(h + 4);
    // Type 1 is an icon and type 2 a cursor; both share this directory layout.
    if (GetLE16(h) != 0 || (GetLE16(h + 2) != 1 && GetLE16(h + 2) != 2) || count == 0)
        Bad("not an icon file");
    std::string dir = ReadRest(stream, int64_t(count) * 16);
    if (dir.size() < size_t(count) * 16)
        Bad("directory is truncated");
    const auto* d = reinterpret_cast<const uint8_t*>(dir.data());
    uint64_t end = 6 + uint64_t(count) * 16;
    unsigned best = 0;
    uint64_t bestArea = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* e = d + 16 * i;
        // A size byte cannot hold 256, so 0 stands for it. Such an image has an area of 65536 and
        // wins over 48 x 48 with 2304.
        uint64_t w = e[0] ? e[0] : 256, hh = e[1] ? e[1] : 256;
        uint64_t size = GetLE32(e + 8), offset = GetLE32(e + 12);
        // No image may start inside the header or directory: with two entries the first allowed
        // offset is 6 + 32 = 38.
        if (size == 0 || offset < 6 + uint64_t(count) * 16)
            Bad("image " + std::to_string(i) + " lies outside the file");
        end = std::max(end, offset + size);
        // The strict comparison keeps the first of several images with equal area.
        if (w * hh > bestArea) {
            bestArea = w * hh;
            best = i;
        }
    }
    // The 64-bit sum of offset and size cannot wrap, and the cap applies before the images are
    // read.
    if (end > (uint64_t(1) << 28))
        Bad("images reach past 256 MB");
    std::string body = ReadRest(stream, int64_t(end) - int64_t(head.size() + dir.size()));
    std::string all = head + dir + body;
    if (all.size() < end)
        Bad("image data is truncated");
    const uint8_t* e = d + 16 * best;
    uint32_t size = GetLE32(e + 8), offset = GetLE32(e + 12);
    const auto* img = reinterpret_cast<const uint8_t*>(all.data()) + offset;
    // The length check above guarantees that the image's whole range lies in the buffer; images
    // too short for the signature go to DecodeDib.
    if (size >= 8 && std::memcmp(img, "\x89PNG\r\n\x1A\n", 8) == 0)
        DecodePng(img, size, FImage);
    else
        DecodeDib(img, size, 0, FImage, true);
    FBytes = std::move(all);
    Changed();
}

void TIcon::SaveToStream(TStream& stream) const { stream.WriteBuffer(FBytes.data(), int64_t(FBytes.size())); }

std::unique_ptr<TGraphic> TIcon::Clone() const
{
    auto c = std::make_unique<TIcon>();
    c->FImage.Assign(FImage);
    c->FBytes = FBytes;
    return c;
}
