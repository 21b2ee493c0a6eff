#include "VelaAlpha/AlphaBuffer.h"

#include <algorithm>
#if defined(__SSE2__)
#include <immintrin.h>
#endif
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


// o x (100 - transparency) / 100 without a division: x * 5243 >> 19 equals x / 100 for every
// x below 43699, and x is at most 255 x 100 here.
inline uint32_t ScaleOpacity(uint32_t o, uint32_t keep) { return (o * keep * 5243) >> 19; }

void BlendScalar(const uint32_t* src, uint32_t* dst, int count, int transparency)
{
    const TBlendTables& tb = Tables();
    const uint32_t keep = uint32_t(100 - transparency);
    for (int x = 0; x < count; ++x) {
        uint32_t s = src[x];
        uint32_t o = s >> 24;  // stored alpha = 255 - T = the source's opacity
        if (transparency > 0)
            o = ScaleOpacity(o, keep);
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

#if defined(__SSE2__)
// Four pixels over an opaque destination (T = 0, the usual case): then t = 0, v = 255 and
// w = ((o << 16) + 127) / 255 = 257 o + (o >= 128), and each channel is
// dc + ((sc - dc) w + 32768) >> 16 computed in 16-bit lanes: mulhi/mullo give the high and low
// halves of (sc - dc) w exactly, and the low half's top bit is the rounding carry. w = 65536
// (o = 255) is taken as 65535, which gives the same result for every difference of -255..255.
inline __m128i Blend4Opaque(__m128i s, __m128i d, int transparency)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i o32 = _mm_srli_epi32(s, 24);
    __m128i o16 = _mm_packs_epi32(o32, o32);
    if (transparency > 0) {
        __m128i x = _mm_mullo_epi16(o16, _mm_set1_epi16(short(100 - transparency)));
        o16 = _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(41944))), 6);  // x / 100
    }
    __m128i w = _mm_add_epi16(_mm_mullo_epi16(o16, _mm_set1_epi16(257)), _mm_srli_epi16(o16, 7));
    w = _mm_add_epi16(w, _mm_cmpeq_epi16(o16, _mm_set1_epi16(255)));
    __m128i w2 = _mm_unpacklo_epi16(w, w);
    __m128i wlo = _mm_unpacklo_epi32(w2, w2), whi = _mm_unpackhi_epi32(w2, w2);
    auto half = [&](__m128i sc, __m128i dc, __m128i wv) {
        __m128i diff = _mm_sub_epi16(sc, dc);
        __m128i hi = _mm_add_epi16(_mm_mulhi_epi16(diff, wv), _mm_and_si128(_mm_cmplt_epi16(wv, zero), diff));
        __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(diff, wv), 15);
        return _mm_add_epi16(dc, _mm_add_epi16(hi, lo));
    };
    __m128i rlo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), wlo);
    __m128i rhi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), whi);
    return _mm_or_si128(_mm_packus_epi16(rlo, rhi), _mm_set1_epi32(int(0xFF000000u)));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same kernel eight pixels at a time on processors with AVX2 (chosen at run time; every
// unpack works within 128-bit lanes, so the lane layout matches the SSE2 version's).
__attribute__((target("avx2"))) inline __m256i HalfAvx2(__m256i sc, __m256i dc, __m256i wv)
{
    __m256i diff = _mm256_sub_epi16(sc, dc);
    __m256i hi = _mm256_add_epi16(_mm256_mulhi_epi16(diff, wv),
                                  _mm256_and_si256(_mm256_cmpgt_epi16(_mm256_setzero_si256(), wv), diff));
    __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(diff, wv), 15);
    return _mm256_add_epi16(dc, _mm256_add_epi16(hi, lo));
}

__attribute__((target("avx2"))) void BlendRowAvx2(const uint32_t* src, uint32_t* dst, int& x, int count, int transparency)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    for (; x + 8 <= count; x += 8) {
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + x));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(d, opaque), opaque)) != -1) {
            BlendScalar(src + x, dst + x, 8, transparency);
            continue;
        }
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        __m256i o32 = _mm256_srli_epi32(s, 24);
        __m256i o16 = _mm256_packs_epi32(o32, o32);
        if (transparency > 0) {
            __m256i t = _mm256_mullo_epi16(o16, _mm256_set1_epi16(short(100 - transparency)));
            o16 = _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi16(short(41944))), 6);
        }
        __m256i w = _mm256_add_epi16(_mm256_mullo_epi16(o16, _mm256_set1_epi16(257)), _mm256_srli_epi16(o16, 7));
        w = _mm256_add_epi16(w, _mm256_cmpeq_epi16(o16, _mm256_set1_epi16(255)));
        __m256i w2 = _mm256_unpacklo_epi16(w, w);
        __m256i wlo = _mm256_unpacklo_epi32(w2, w2), whi = _mm256_unpackhi_epi32(w2, w2);
        __m256i rlo = HalfAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), wlo);
        __m256i rhi = HalfAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), whi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_or_si256(_mm256_packus_epi16(rlo, rhi), opaque));
    }
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

void AlphaBlendRow(const uint32_t* src, uint32_t* dst, int count, int transparency)
{
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasAvx2())
        BlendRowAvx2(src, dst, x, count, transparency);
#endif
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; x + 4 <= count; x += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, opaque), opaque)) != 0xFFFF) {
            BlendScalar(src + x, dst + x, 4, transparency);
            continue;
        }
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), Blend4Opaque(s, d, transparency));
    }
#endif
    BlendScalar(src + x, dst + x, count - x, transparency);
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
