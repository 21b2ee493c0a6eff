#include "VelaUtils/IdPool.h"

#include <algorithm>
#include <limits>

size_t TIdPool::Find(int32_t value) const
{
    return size_t(std::lower_bound(FRanges.begin(), FRanges.end(), value,
                                   [](const TRange& r, int32_t v) { return r.second < v; }) -
                  FRanges.begin());
}

int32_t TIdPool::GetFree()
{
    // Ranges of negative values (IDs of 2^31 and above read as signed) lie before the positive
    // ones; the search for the lowest free positive value starts after them.
    size_t i = Find(1);
    if (i == FRanges.size() || FRanges[i].first > 2) {
        FRanges.insert(FRanges.begin() + long(i), {1, 1});
        return 1;
    }
    TRange& first = FRanges[i];
    if (first.first == 2) {
        first.first = 1;
        return 1;
    }
    if (first.second == std::numeric_limits<int32_t>::max())
        return 0;  // every positive value is in use
    int32_t v = first.second + 1;
    if (i + 1 < FRanges.size() && FRanges[i + 1].first == v + 1) {
        first.second = FRanges[i + 1].second;
        FRanges.erase(FRanges.begin() + long(i) + 1);
    } else {
        first.second = v;
    }
    return v;
}

bool TIdPool::Used(int32_t value) const
{
    if (value == 0)
        return false;
    size_t i = Find(value);
    return i < FRanges.size() && FRanges[i].first <= value;
}

bool TIdPool::Use(int32_t v)
{
    if (v == 0 || Used(v))
        return false;
    size_t i = Find(v);
    if (i == FRanges.size()) {
        // Above every range. The comparisons are written so that v - 1 cannot overflow.
        if (!FRanges.empty() && v != std::numeric_limits<int32_t>::min() && FRanges.back().second == v - 1)
            FRanges.back().second = v;
        else
            FRanges.push_back({v, v});
        return true;
    }
    bool joinsNext = v != std::numeric_limits<int32_t>::max() && FRanges[i].first == v + 1;
    bool joinsPrev = i > 0 && v != std::numeric_limits<int32_t>::min() && FRanges[i - 1].second == v - 1;
    if (joinsNext && joinsPrev) {
        FRanges[i - 1].second = FRanges[i].second;
        FRanges.erase(FRanges.begin() + long(i));
    } else if (joinsNext) {
        FRanges[i].first = v;
    } else if (joinsPrev) {
        FRanges[i - 1].second = v;
    } else {
        FRanges.insert(FRanges.begin() + long(i), {v, v});
    }
    return true;
}

bool TIdPool::Release(int32_t v)
{
    if (v == 0 || !Used(v))
        return false;
    size_t i = Find(v);
    TRange& r = FRanges[i];
    if (r.first == v && r.second == v)
        FRanges.erase(FRanges.begin() + long(i));
    else if (r.first == v)
        r.first = v + 1;
    else if (r.second == v)
        r.second = v - 1;
    else {
        TRange upper{v + 1, r.second};
        r.second = v - 1;
        FRanges.insert(FRanges.begin() + long(i) + 1, upper);
    }
    return true;
}
