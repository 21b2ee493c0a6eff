// Document units, rounding and the small rectangle and list helpers used all over the engine.
// Document coordinates are thousandths of a screen pixel at 100 %; the view's scale is a
// percentage. These are the only places that round: use them, never an ad hoc cast.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <vector>

// a * b / c rounded to the nearest integer, halves away from zero, with a 64-bit intermediate.
// c = 0 gives -1, and a result outside 32 bits gives -1, as the window system's MulDiv does.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
// The same rounded quotient as a 64-bit value (it always fits): for callers that saturate or go
// on in 64 bits instead of taking -1. c = 0 gives -1.
int64_t MulDivWide(int32_t a, int32_t b, int32_t c);
// The same for 64-bit operands whose product fits in 64 bits; no overflow check.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c);

// Real to integer, halves to the even neighbour; clamped to the 32-bit range (NaN gives 0).
int32_t RoundHalfEven(double v);
// The same clamped to the 64-bit range, for geometry whose offsets need 33 bits.
int64_t RoundHalfEven64(double v);
// Real to integer toward zero, clamped the same way.
int32_t TruncToInt(double v);
// A 64-bit integer into 32 bits, clamped: sums, products and negations of extreme document
// values, widths of very long texts and huge pens saturate instead of wrapping round.
inline int32_t SaturateToInt32(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v); }

// A length in document units times a scale in percent, over this, is a length in pixels.
constexpr int32_t kScaleDivisor = 100 * 1000;
// A document length in pixels at a scale and back, rounded as MulDiv (-1 when the result leaves
// 32 bits).
inline int32_t ScaleValue(int32_t value, int32_t scale) { return MulDiv(value, scale, kScaleDivisor); }
inline int32_t UnscaleValue(int32_t value, int32_t scale) { return MulDiv(value, kScaleDivisor, scale); }
// The same as 64-bit values, for callers that saturate or go on in 64 bits; a 64-bit length
// scales through MulDiv64.
inline int64_t ScaleValueWide(int32_t value, int32_t scale) { return MulDivWide(value, scale, kScaleDivisor); }
inline int64_t ScaleValueWide(int64_t value, int32_t scale) { return MulDiv64(value, scale, kScaleDivisor); }
inline int64_t UnscaleValueWide(int32_t value, int32_t scale) { return MulDivWide(value, kScaleDivisor, scale); }
inline int32_t PixelToDoc(int32_t value) { return SaturateToInt32(int64_t(value) * 1000); }  // held in 32 bits
inline int32_t DocToPixel(int32_t value) { return value / 1000; }

// The factor that scales a length from to a length to; 0 when from is 0, so that nothing
// divides by an empty size.
inline double ScaleFactor(int64_t to, int64_t from) { return from == 0 ? 0.0 : double(to) / double(from); }

inline int32_t RectWidth(const TRect& r) { return r.Right - r.Left; }
inline int32_t RectHeight(const TRect& r) { return r.Bottom - r.Top; }
TRect NormalizeRect(const TRect& src);

template <class T>
int IndexOfItem(const T& item, const T* items, int count)
{
    for (int i = 0; i < count; ++i)
        if (items[i] == item)
            return i;
    return -1;
}

template <class T>
int IndexOfItemFrom(const T& item, const T* items, int from, int count)
{
    if (from >= count)
        return -1;
    for (int i = from < 0 ? 0 : from; i < count; ++i)
        if (items[i] == item)
            return i;
    return -1;
}

// Index of the first element >= key in an ascending list, or count when there is none.
int FindSorted(int32_t key, const int32_t* values, int count);
