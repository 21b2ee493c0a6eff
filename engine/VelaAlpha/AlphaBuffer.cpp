#include "VelaAlpha/AlphaBuffer.h"

#include <algorithm>
#include <vector>

namespace {

// The bitmap stores alpha = 255 - T; flipping the top byte converts between the two forms.
constexpr uint32_t kMarkerFlip = 0xFF000000u;

// The blend's per-pixel factors depend only on the source opacity o and the destination's T
// (a); they are tabled once for all 65536 pairs, so each pixel costs one lookup, no division.
struct TBlendTables {
    uint32_t W[256 * 256];
    uint8_t T[256 * 256];
    TBlendTables()
    {
        for (uint32_t o = 0; o < 256; ++o)
            for (uint32_t a = 0; a < 256; ++a) {
                uint32_t u = (255 - o) * a + 128;
                uint32_t t = ((u >> 8) + u) >> 8;
                uint32_t v = 255 - t;
                T[(o << 8) | a] = uint8_t(t);
                // v = 0 only for o = 0 over an unpainted pixel, which the blend skips.
                W[(o << 8) | a] = v ? ((o << 16) + v / 2) / v : 0;
            }
    }
};

const TBlendTables& Tables()
{
    static const TBlendTables tables;
    return tables;
}

inline uint32_t Channel(uint32_t d, uint32_t s, int32_t w, int shift)
{
    int32_t dc = int32_t((d >> shift) & 0xFF), sc = int32_t((s >> shift) & 0xFF);
    return uint32_t((dc + (((sc - dc) * w + 32768) >> 16)) & 0xFF) << shift;
}

// o x (100 - transparency) / 100 without a division: o * keep * 5243 >> 19 equals it for every
// o of 0..255 and keep of 0..100 (and leaves o unchanged for keep = 100).
inline uint32_t OpacityFactor(int transparency) { return uint32_t(100 - transparency) * 5243; }
inline uint32_t ScaleOpacity(uint32_t o, uint32_t factor) { return (o * factor) >> 19; }

// The blend rule for any destination, one pixel at a time through the tables.
void BlendScalar(const uint32_t* src, uint32_t* dst, int count, uint32_t factor)
{
    const TBlendTables& tb = Tables();
    for (int x = 0; x < count; ++x) {
        uint32_t s = src[x];
        // The stored alpha is 255 - T, the source's opacity.
        uint32_t o = ScaleOpacity(s >> 24, factor);
        // Not painted, or nothing left of it at this transparency (the rule's division would
        // be by zero over an unpainted destination, and changes nothing elsewhere).
        if (o == 0)
            continue;
        uint32_t d = dst[x];
        uint32_t a = 255 - (d >> 24);
        if (o == 255 && a == 255) {
            dst[x] = s;
            continue;
        }
        uint32_t idx = (o << 8) | a;
        int32_t w = int32_t(tb.W[idx]);
        dst[x] = (uint32_t(255 - tb.T[idx]) << 24) | Channel(d, s, w, 16) | Channel(d, s, w, 8) | Channel(d, s, w, 0);
    }
}

// Over an opaque destination (T = 0, the usual case) the rule reduces to t = 0, v = 255,
// w = ((o << 16) + 127) / 255, and for every channel difference of -255..255 and every o
//   dc + (((sc - dc) w + 32768) >> 16) = (sc o + dc (255 - o) + 127) / 255,
// so each channel is one exact division by 255 of a 16-bit value: x / 255 = (x + 1 + (x >> 8))
// >> 8 for x below 65535 (here x <= 65152). Red and blue share one 32-bit word, 16 bits each,
// so that a pixel costs a handful of multiplies and shifts, and the loop has no branch: the
// compiler turns it into vector code.
inline uint32_t BlendOverOpaque(uint32_t s, uint32_t d, uint32_t factor)
{
    uint32_t o = ScaleOpacity(s >> 24, factor), io = 255 - o;
    uint32_t rb = (s & 0xFF00FFu) * o + (d & 0xFF00FFu) * io + 0x7F007Fu;
    uint32_t g = ((s >> 8) & 0xFFu) * o + ((d >> 8) & 0xFFu) * io + 0x7Fu;
    rb = ((rb + 0x10001u + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    g = (g + 1 + (g >> 8)) >> 8;
    return 0xFF000000u | rb | (g << 8);
}

// Rows go in blocks: a block that nothing was painted in is left alone (not even written), a
// block over an opaque destination takes the vector loop, any other the full rule.
constexpr int kBlock = 128;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__has_attribute)
#if __has_attribute(target_clones)
// One build runs everywhere; processors with AVX2 or AVX-512 get the wider vectors.
#define VELA_BLEND_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
#endif
#ifndef VELA_BLEND_CLONES
#define VELA_BLEND_CLONES
#endif

// The loops over whole blocks have a fixed length, which the compiler unrolls and vectorises
// best; the short block at the end of a row takes the same code with a variable length.
template <int N>
inline void BlendBlock(const uint32_t* s, uint32_t* d, int n, uint32_t factor)
{
    const int len = N > 0 ? N : n;
    uint32_t painted = 0, opaque = 0xFF000000u;
    for (int i = 0; i < len; ++i) {
        painted |= s[i];
        opaque &= d[i];
    }
    if ((painted >> 24) == 0)
        return;
    if ((opaque >> 24) != 0xFF) {
        BlendScalar(s, d, len, factor);
        return;
    }
    for (int i = 0; i < len; ++i)
        d[i] = BlendOverOpaque(s[i], d[i], factor);
}

VELA_BLEND_CLONES void BlendRow(const uint32_t* __restrict src, uint32_t* __restrict dst, int count, uint32_t factor)
{
    int x = 0;
    for (; x + kBlock <= count; x += kBlock)
        BlendBlock<kBlock>(src + x, dst + x, kBlock, factor);
    if (x < count)
        BlendBlock<0>(src + x, dst + x, count - x, factor);
}

}  // namespace

void AlphaBlendRow(const uint32_t* src, uint32_t* dst, int count, int transparency)
{
    if (count > 0 && transparency >= 0 && transparency < 100)
        BlendRow(src, dst, count, OpacityFactor(transparency));
}


TAlphaBuffer::TAlphaBuffer(TAlphaBuffer* parent) : FParent(parent) {}

TAlphaBuffer::~TAlphaBuffer() { Release(true); }

TCanvas* TAlphaBuffer::Canvas() const { return FBound && FBitmap ? &FBitmap->Canvas() : nullptr; }

void TAlphaBuffer::Release(bool freeBitmap)
{
    FBound = false;
    if (freeBitmap) {
        FBitmap.reset();
        FWidth = FHeight = FStride = 0;
    }
    FCaptured = false;
}

void TAlphaBuffer::BindCanvas()
{
    FBound = true;
    if (FBitmap)
        FBitmap->Canvas().ResetState();
}

bool TAlphaBuffer::Allocate(int w, int h, uint32_t fill, bool exact)
{
    if (exact || w > FWidth || h > FHeight) {
        // Growing keeps the larger of the old and new extent in each direction, so that areas
        // of alternating shapes do not reallocate on every paint.
        int nw = exact ? w : std::max(w, FWidth), nh = exact ? h : std::max(h, FHeight);
        Release(true);
        FWidth = std::max(nw, 0);
        FHeight = std::max(nh, 0);
        FStride = 4 * FWidth;
    }
    FBound = true;
    if (!FBitmap && FWidth > 0 && FHeight > 0) {
        try {
            auto bmp = std::make_unique<TBitmap>();
            bmp->SetAlphaFormat(afDefined);
            bmp->SetSize(FWidth, FHeight);
            FBitmap = std::move(bmp);
        } catch (const std::exception&) {
            Release(true);
            return false;
        }
    }
    if (FBitmap)
        FBitmap->Fill(fill ^ kMarkerFlip);
    return true;
}

bool TAlphaBuffer::BeginPaint(TCanvas* target, const TRect& rect)
{
    if (FTarget || !target || rect.Width() <= 0 || rect.Height() <= 0)
        return false;
    FArea = rect;
    if (!Allocate(rect.Width(), rect.Height(), 0xFF000000u, false) || !FBitmap)
        return false;
    FTarget = target;
    BindCanvas();
    return true;
}

bool TAlphaBuffer::EndPaint(int transparency)
{
    TCanvas* target = FTarget;
    bool ok = target && FBound && FBitmap && transparency >= 0;
    if (ok && transparency < 100) {
        const int aw = std::min(AreaWidth(), FWidth), ah = std::min(AreaHeight(), FHeight);
        if (FParent && target == FParent->Canvas() && FArea == FParent->FArea && FParent->FBitmap) {
            // Nested in a buffer over the same area: blend straight into its pixels.
            TBitmap& pb = *FParent->FBitmap;
            int w = std::min(aw, pb.Width()), h = std::min(ah, pb.Height());
            for (int y = 0; y < h; ++y)
                AlphaBlendRow(FBitmap->ScanLine(y), pb.ScanLine(y), w, transparency);
        } else if (TBitmap* tb = target->Bitmap(); tb && !tb->Empty()) {
            // A bitmap target is blended in place, within its device and its clip region:
            // the same pixels a copy out, blend and copy back would change.
            TRegion visible = TRegion::FromRect({FArea.Left, FArea.Top, FArea.Left + aw, FArea.Top + ah});
            visible.Combine(TRegion::FromRect({0, 0, tb->Width(), tb->Height()}), RGN_AND);
            if (std::unique_ptr<TRegion> clip = target->GetClipRgn())
                visible.Combine(*clip, RGN_AND);
            for (const TRect& r : visible.Rects())
                for (int y = r.Top; y < r.Bottom; ++y)
                    AlphaBlendRow(FBitmap->ScanLine(y - FArea.Top) + (r.Left - FArea.Left), tb->ScanLine(y) + r.Left,
                                  r.Width(), transparency);
        } else if (aw > 0 && ah > 0) {
            // A device without pixel access (a metafile): hand it the buffer as a picture with
            // straight alpha, the opacity already applied.
            TBitmap tmp;
            tmp.SetAlphaFormat(afDefined);
            tmp.SetSize(aw, ah);
            for (int y = 0; y < ah; ++y) {
                const uint32_t* s = FBitmap->ScanLine(y);
                uint32_t* d = tmp.ScanLine(y);
                for (int x = 0; x < aw; ++x) {
                    uint32_t o = (s[x] >> 24) * uint32_t(100 - transparency) / 100;
                    d[x] = (o << 24) | (s[x] & 0xFFFFFFu);
                }
            }
            target->AlphaBlend({FArea.Left, FArea.Top, FArea.Left + aw, FArea.Top + ah}, tmp, {0, 0, aw, ah});
        }
    }
    FTarget = nullptr;
    Release(false);
    return ok;
}

bool TAlphaBuffer::Capture(const TGraphic* graphic, TAlphaPaintProc paintProc, void* owner)
{
    if (FTarget)
        return false;
    if (!graphic) {
        Release(true);
        return true;
    }
    if (!Allocate(graphic->Width(), graphic->Height(), 0xFF000000u, true))
        return false;
    BindCanvas();
    if (TCanvas* c = Canvas()) {
        if (paintProc)
            paintProc(owner, *this, *c, *graphic);
        else
            graphic->Draw(*c, {0, 0, graphic->Width(), graphic->Height()});
    }
    FCaptured = true;
    return true;
}

bool TAlphaBuffer::CopyTo(TAlphaBuffer& dest, const TRect& destRect, const TRect& srcRect) const
{
    if (!FCaptured || !FBitmap || FWidth <= 0 || FHeight <= 0)
        return false;
    if (srcRect.Left < 0 || srcRect.Top < 0 || srcRect.Right > FWidth || srcRect.Bottom > FHeight ||
        srcRect.Width() <= 0 || srcRect.Height() <= 0)
        return false;
    TRect r;
    if (!dest.FBitmap || !IntersectRect(r, destRect, {0, 0, dest.FBitmap->Width(), dest.FBitmap->Height()}))
        return true;
    const int64_t dw = destRect.Width(), dh = destRect.Height();
    const int64_t sw = srcRect.Width(), sh = srcRect.Height();
    std::vector<int> columns(size_t(r.Width()));
    for (int x = r.Left; x < r.Right; ++x) {
        int64_t sx = (x - destRect.Left) * sw / dw + srcRect.Left;
        columns[size_t(x - r.Left)] = int(std::clamp<int64_t>(sx, 0, FWidth - 1));
    }
    for (int y = r.Top; y < r.Bottom; ++y) {
        int64_t sy = std::clamp<int64_t>((y - destRect.Top) * sh / dh + srcRect.Top, 0, FHeight - 1);
        const uint32_t* s = FBitmap->ScanLine(int(sy));
        uint32_t* d = dest.FBitmap->ScanLine(y);
        for (int x = r.Left; x < r.Right; ++x)
            d[x] = s[columns[size_t(x - r.Left)]];
    }
    return true;
}

uint32_t TAlphaBuffer::Pixel(int x, int y) const
{
    if (!FBitmap || x < 0 || y < 0 || x >= FBitmap->Width() || y >= FBitmap->Height())
        return 0;
    return FBitmap->ScanLine(y)[x] ^ kMarkerFlip;
}

void TAlphaBuffer::SetPixel(int x, int y, uint32_t value)
{
    if (!FBitmap || x < 0 || y < 0 || x >= FBitmap->Width() || y >= FBitmap->Height())
        return;
    FBitmap->ScanLine(y)[x] = value ^ kMarkerFlip;
}
