/*
 * Keeps a bitmap's pixels in a QImage and offers them as scan lines, single pixels, a fill and a
 * canvas. Image and canvas sit together in TBitmapImpl, and the canvas may have a painter open on
 * the image, so code that replaces the image must end that painter first; SetBitmapImage and
 * SetAlphaFormat do so through BitmapImageChanging. SetSize takes its new image from NewImage,
 * which checks the limits. Resizing, assigning, loading and the transparency setters call
 * Changed(), while SetPixel, Fill and writes through ScanLine do not.
 */
#include "platform/Graphics.h"

#include "platform/SysUtils.h"
#include "platform/graphics/BmpFormat.h"
#include "platform/qt/QtPrivate.h"

#include <cstring>

// Canvas stays null until TBitmap::Canvas() is first called.
struct TBitmapImpl {
    QImage Img;
    std::unique_ptr<TCanvas> Canvas;
};

QImage& BitmapImage(TBitmap& bmp) { return bmp.Impl()->Img; }
const QImage& BitmapImage(const TBitmap& bmp) { return bmp.Impl()->Img; }

// Only the painter ends. The canvas object survives, so references to it stay valid, and its next
// drawing opens a painter on the new image.
void BitmapImageChanging(TBitmap& bmp)
{
    if (bmp.Impl()->Canvas)
        bmp.Impl()->Canvas->Impl()->EndPainter();
}

void SetBitmapImage(TBitmap& bmp, QImage img)
{
    BitmapImageChanging(bmp);
    bmp.Impl()->Img = std::move(img);
}

static QImage NewImage(int w, int h, TAlphaFormat format)
{
    // The sides are tested before the product, and the cast makes the multiplication 64 bits wide,
    // so large sides cannot overflow it.
    if (w < 0 || h < 0 || w > MaxBitmapSide || h > MaxBitmapSide || int64_t(w) * h > MaxBitmapPixels)
        throw EInvalidGraphic("Bitmap size " + std::to_string(w) + " x " + std::to_string(h) +
                              " is out of range");
    // One zero side gives a null image, so a bitmap set to 0 x 50 reports 0 for both sides.
    if (w == 0 || h == 0)
        return QImage();
    QImage img(w, h, format == afDefined ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull())
        throw EInvalidGraphic("Out of memory for a bitmap of " + std::to_string(w) + " x " +
                              std::to_string(h));
    // With alpha the new pixels are fully transparent; without it they are opaque black.
    img.fill(format == afDefined ? 0u : 0xFF000000u);
    return img;
}

TBitmap::TBitmap() : FImpl(std::make_unique<TBitmapImpl>()) {}
TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }
TBitmap::~TBitmap()
{
    // The canvas's painter must end before the image goes.
    FImpl->Canvas.reset();
}

int TBitmap::Width() const { return FImpl->Img.width(); }
int TBitmap::Height() const { return FImpl->Img.height(); }

TAlphaFormat TBitmap::AlphaFormat() const
{
    return FImpl->Img.format() == QImage::Format_ARGB32 ? afDefined : afIgnored;
}

void TBitmap::SetAlphaFormat(TAlphaFormat format)
{
    // A bitmap without pixels has no format to change and reports afIgnored, so its size must be
    // set first.
    if (format == AlphaFormat() || FImpl->Img.isNull())
        return;
    BitmapImageChanging(*this);
    // Reinterpret the same bytes: the fourth byte is kept, only its meaning changes.
    QImage img(FImpl->Img.width(), FImpl->Img.height(),
               format == afDefined ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::memcpy(img.bits(), FImpl->Img.constBits(), size_t(FImpl->Img.sizeInBytes()));
    if (format == afIgnored)
        img = img.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
    FImpl->Img = std::move(img);
}

void TBitmap::SetSize(int width, int height)
{
    if (width == Width() && height == Height())
        return;
    // Raises before anything is replaced, so a refused size leaves the bitmap as it was.
    QImage img = NewImage(width, height, AlphaFormat());
    if (!img.isNull() && !FImpl->Img.isNull()) {
        // The overlapping top left part is kept at four bytes per pixel; growing from 10 x 10 to
        // 20 x 5 copies 5 rows of 10 pixels. The rest keeps the fill of NewImage.
        int w = std::min(width, Width()), h = std::min(height, Height());
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(y), FImpl->Img.constScanLine(y), size_t(w) * 4);
    }
    SetBitmapImage(*this, std::move(img));
    Changed();
}

void TBitmap::Assign(const TBitmap& source)
{
    if (&source == this)
        return;
    SetBitmapImage(*this, source.FImpl->Img.copy());
    FTransparent = source.FTransparent;
    FTransparentColor = source.FTransparentColor;
    Changed();
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    auto b = std::make_unique<TBitmap>();
    b->Assign(*this);
    return b;
}

uint32_t* TBitmap::ScanLine(int y) { return reinterpret_cast<uint32_t*>(FImpl->Img.scanLine(y)); }
const uint32_t* TBitmap::ScanLine(int y) const
{
    return reinterpret_cast<const uint32_t*>(FImpl->Img.constScanLine(y));
}
int TBitmap::Stride() const { return Width() * 4; }

TColor TBitmap::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return clNone;
    return PixelToColor(ScanLine(y)[x]);
}

void TBitmap::SetPixel(int x, int y, TColor c)
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    // The fourth byte is set to 255, so the pixel is opaque in either alpha format.
    ScanLine(y)[x] = 0xFF000000u | ColorToPixel(c);
}

void TBitmap::Fill(uint32_t pixel)
{
    if (!FImpl->Img.isNull())
        FImpl->Img.fill(AlphaFormat() == afIgnored ? (pixel | 0xFF000000u) : pixel);
}

void TBitmap::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    Changed();
}

TColor TBitmap::TransparentColor() const
{
    // clDefault means no colour was chosen; the bottom left pixel then decides, and black stands
    // in when there are no pixels.
    if (FTransparentColor != clDefault)
        return ColorToRGB(FTransparentColor);
    if (Empty())
        return clBlack;
    return Pixel(0, Height() - 1);
}

void TBitmap::SetTransparentColor(TColor c)
{
    if (c == FTransparentColor)
        return;
    FTransparentColor = c;
    Changed();
}

TCanvas& TBitmap::Canvas()
{
    if (!FImpl->Canvas)
        FImpl->Canvas = std::make_unique<TCanvas>(this);
    return *FImpl->Canvas;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& r) const
{
    if (Empty())
        return;
    if (FTransparent)
        canvas.TransparentBlt(r, *this, {0, 0, Width(), Height()}, TransparentColor());
    else
        canvas.StretchBlt(r, *this, {0, 0, Width(), Height()});
}

void TBitmap::LoadFromStream(TStream& stream)
{
    try {
        ReadBmp(stream, *this);
    } catch (...) {
        // A failed read leaves an empty bitmap instead of a half-read one, and the error still
        // reaches the caller.
        SetBitmapImage(*this, QImage());
        Changed();
        throw;
    }
    Changed();
}

void TBitmap::SaveToStream(TStream& stream) const { WriteBmp(stream, *this); }

void TGraphic::LoadFromFile(const std::string& fileName)
{
    TFileStream f(fileName, TFileMode::fmOpenRead);
    LoadFromStream(f);
}

void TGraphic::SaveToFile(const std::string& fileName) const
{
    TFileStream f(fileName, TFileMode::fmCreate);
    SaveToStream(f);
}
