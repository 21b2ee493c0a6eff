/*
 * Opens or removes the same run of entries in two vectors of equal length, with every check made
 * before the first change so that a refused edit touches neither.
 */
#include "VelaPath/PointArrays.h"

#include <algorithm>
#include <limits>

namespace {

template <class T>
void OpenGap(std::vector<T>& v, size_t pos, size_t count)
{
    size_t oldLen = v.size();
    // Length 5, Pos 2, Count 3: entries 2..4 move to 5..7, backwards because the ranges may
    // overlap.
    v.resize(oldLen + count);
    // Shift up without clearing the gap: callers overwrite the opened entries themselves.
    std::move_backward(v.begin() + pos, v.begin() + oldLen, v.end());
}

}  // namespace

bool InsertPoints(TPointArray& Points, TPointTypeArray& Types, int32_t Pos, int32_t Count)
{
    if (Points.size() != Types.size())
        return false;
    int64_t len = int64_t(Points.size());
    if (Pos < 0 || Pos > len)
        return false;
    if (Count > 0) {
        if (len + Count > std::numeric_limits<int32_t>::max())
            return false;
        OpenGap(Points, size_t(Pos), size_t(Count));
        OpenGap(Types, size_t(Pos), size_t(Count));
    } else if (Count < 0) {
        // Widened before negating, because the negative of the lowest int32_t does not fit 32
        // bits.
        int64_t n = -int64_t(Count);
        if (Pos + n > len)
            return false;
        Points.erase(Points.begin() + Pos, Points.begin() + Pos + n);
        Types.erase(Types.begin() + Pos, Types.begin() + Pos + n);
    }
    return true;
}
