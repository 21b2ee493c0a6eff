#include "VelaUtils/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

int64_t MulDiv64(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return -1;
    __int128 p = __int128(a) * b;
    bool neg = (p < 0) != (c < 0);
    __int128 ap = p < 0 ? -p : p;
    __int128 ac = c < 0 ? -__int128(c) : __int128(c);
    __int128 q = (ap + ac / 2) / ac;  // halves away from zero on the magnitude
    return int64_t(neg ? -q : q);
}

int64_t MulDivWide(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    // 32-bit operands: the product and the rounding fit in 64 bits, no wider division needed
    // (this runs for every coordinate of every control painted or hit-tested).
    int64_t p = int64_t(a) * b;
    bool neg = (p < 0) != (c < 0);
    uint64_t ap = p < 0 ? uint64_t(-(p + 1)) + 1 : uint64_t(p);
    uint64_t ac = c < 0 ? uint64_t(-(int64_t(c))) : uint64_t(c);
    uint64_t q = (ap + ac / 2) / ac;  // at most 2^62: fits the result
    return neg ? -int64_t(q) : int64_t(q);
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t q = MulDivWide(a, b, c);
    return q < std::numeric_limits<int32_t>::min() || q > std::numeric_limits<int32_t>::max() ? -1 : int32_t(q);
}

static int32_t Clamp32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// nearbyint rounds in the current mode, which is to-nearest-even unless someone changed it;
// do it by hand so that no floating-point environment can change a document's geometry.
// Geometry rounds every emitted coordinate, so this is hot: the floor is taken through an integer
// conversion instead of the library's floor and fmod.
static double HalfEven(double v)
{
    if (!(std::fabs(v) < 4503599627370496.0))  // 2^52 and beyond are whole already (or NaN, inf)
        return v;
    int64_t i = int64_t(v);  // toward zero
    if (double(i) > v)
        --i;
    double d = v - double(i);  // exact below 2^52
    if (d > 0.5 || (d == 0.5 && (i & 1) != 0))
        ++i;
    return double(i);
}

int32_t RoundHalfEven(double v) { return Clamp32(HalfEven(v)); }

int64_t RoundHalfEven64(double v)
{
    if (std::isnan(v))
        return 0;
    double r = HalfEven(v);
    // 2^63 is the first double outside the range; everything below it converts exactly.
    if (r >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (r < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

int32_t TruncToInt(double v) { return Clamp32(std::trunc(v)); }

TRect NormalizeRect(const TRect& s)
{
    return {std::min(s.Left, s.Right), std::min(s.Top, s.Bottom), std::max(s.Left, s.Right),
            std::max(s.Top, s.Bottom)};
}

int FindSorted(int32_t key, const int32_t* values, int count)
{
    return int(std::lower_bound(values, values + count, key) - values);
}
