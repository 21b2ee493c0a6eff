#include "VelaUtils/Round64.h"

#include <cmath>
#include <limits>

int64_t RoundHalfEven64(double v)
{
    if (std::isnan(v))
        return 0;
    double f = std::floor(v);
    double d = v - f;
    double r = d < 0.5 ? f : d > 0.5 ? f + 1 : (std::fmod(f, 2.0) == 0 ? f : f + 1);
    // 2^63 is the first double outside the range; everything below it converts exactly.
    if (r >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (r < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}
