/*
 * Creates graphics by class name or file extension, and moves a picture in and out of its tagged
 * data form. Loading fills a fresh graphic first and hands it to Adopt only once it is complete,
 * so a half-read graphic never becomes the picture's own. Adopt is the one place here that
 * replaces the held graphic and hooks up its change notice. ReadData and WriteData mirror each
 * other, so a change to the length rules in one must be made in the other.
 */
#include "platform/graphics/Picture.h"

#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/graphics/BmpFormat.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"

#include <algorithm>
#include <cctype>

std::unique_ptr<TGraphic> CreateGraphic(const std::string& className)
{
    if (className == "TBitmap")
        return std::make_unique<TBitmap>();
    if (className == "TIcon")
        return std::make_unique<TIcon>();
    if (className == "TMetafile")
        return std::make_unique<TMetafile>();
    if (className == "TJPEGImage")
        return std::make_unique<TJPEGImage>();
    return nullptr;
}

void TPicture::Adopt(std::unique_ptr<TGraphic> graphic)
{
    FGraphic = std::move(graphic);
    // Hooked up after loading, so the steps of a load are not reported through the picture; its
    // listeners get the single Changed below, also when the picture becomes empty.
    if (FGraphic)
        FGraphic->OnChange = [this](TGraphic*) { Changed(); };
    Changed();
}

// The clone is made before Adopt drops the old graphic, so passing the picture's own graphic
// works.
void TPicture::SetGraphic(const TGraphic* graphic) { Adopt(graphic ? graphic->Clone() : nullptr); }

void TPicture::LoadFromFile(const std::string& fileName)
{
    std::string ext;
    size_t dot = fileName.find_last_of('.');
    if (dot != std::string::npos)
        ext = fileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::unique_ptr<TGraphic> g;
    if (ext == "bmp" || ext == "dib")
        g = std::make_unique<TBitmap>();
    else if (ext == "ico")
        g = std::make_unique<TIcon>();
    else if (ext == "emf" || ext == "wmf")
        g = std::make_unique<TMetafile>();
    else if (ext == "jpg" || ext == "jpeg")
        g = std::make_unique<TJPEGImage>();
    else
        throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    // An unknown extension has thrown by now with the old picture intact; from here on, a failed
    // load empties the picture before the error goes on to the caller.
    try {
        g->LoadFromFile(fileName);
    } catch (...) {
        Adopt(nullptr);
        throw;
    }
    Adopt(std::move(g));
}

namespace {

// A bounded view of the next n bytes of a stream, read into memory after checking that they are
// there, so that a length in the data can never make us allocate more than the data holds.
TMemoryStream TakeBytes(TStream& stream, uint32_t n, const char* what)
{
    int64_t size = stream.Size(), pos = stream.Position();
    // Compared in 64 bits, so a large n cannot turn negative: with size 100 and position 90, n =
    // 20 exceeds the 10 bytes left and throws before the buffer is allocated.
    if (size >= 0 && pos >= 0 && int64_t(n) > size - pos)
        throw EInvalidGraphic(std::string("Invalid picture data: ") + what + " is truncated");
    // A stream that cannot tell its size or position gets a fixed ceiling instead.
    if ((size < 0 || pos < 0) && n > (uint32_t(1) << 28))
        throw EInvalidGraphic(std::string("Invalid picture data: ") + what + " claims more than 256 MB");
    std::string bytes(n, '\0');
    stream.ReadBuffer(bytes.data(), n);
    return TMemoryStream(std::move(bytes));
}

uint32_t ReadLength(TStream& stream)
{
    uint8_t b[4];
    if (stream.Read(b, 4) != 4)
        throw EInvalidGraphic("Invalid picture data: length is missing");
    return GetLE32(b);
}

}  // namespace

void TPicture::ReadData(TStream& stream)
{
    uint8_t len = 0;
    // End of stream and a zero length byte both mean an empty picture, not an error.
    if (stream.Read(&len, 1) != 1 || len == 0) {
        Adopt(nullptr);
        return;
    }
    std::string name(len, '\0');
    if (stream.Read(name.data(), len) != len) {
        Adopt(nullptr);
        throw EInvalidGraphic("Invalid picture data: class name is truncated");
    }
    std::unique_ptr<TGraphic> g = CreateGraphic(name);
    if (!g) {
        Adopt(nullptr);
        return;
    }
    try {
        if (name == "TBitmap" || name == "TJPEGImage") {
            TMemoryStream part = TakeBytes(stream, ReadLength(stream), name.c_str());
            // A zero length leaves a JPEG empty without calling its loader; a bitmap's loader is
            // called even then.
            if (part.Size() > 0 || name == "TBitmap")
                g->LoadFromStream(part);
        } else if (name == "TMetafile") {
            uint32_t n = ReadLength(stream);
            // The length includes its own four bytes, so 104 means 100 bytes of metafile, and 4 or
            // less leaves it empty.
            if (n > 4) {
                TMemoryStream part = TakeBytes(stream, n - 4, "metafile");
                g->LoadFromStream(part);
            }
        } else {
            // An icon has no length in front, so its loader reads straight from the caller's
            // stream.
            g->LoadFromStream(stream);
        }
    } catch (...) {
        Adopt(nullptr);
        throw;
    }
    Adopt(std::move(g));
}

void TPicture::WriteData(TStream& stream) const
{
    if (!FGraphic) {
        uint8_t zero = 0;
        stream.WriteBuffer(&zero, 1);
        return;
    }
    std::string name = FGraphic->ClassName();
    uint8_t len = uint8_t(name.size());
    stream.WriteBuffer(&len, 1);
    stream.WriteString(name);
    // Buffered first, because the length goes ahead of the bytes and is known only after saving.
    TMemoryStream body;
    FGraphic->SaveToStream(body);
    std::string head;
    if (name == "TBitmap" || name == "TJPEGImage")
        PutLE32(head, uint32_t(body.Size()));
    else if (name == "TMetafile")
        PutLE32(head, uint32_t(body.Size() + 4));
    // Still empty for an icon, which gets no length.
    stream.WriteString(head);
    stream.WriteString(body.Data());
}
