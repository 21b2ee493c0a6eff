#include "VelaUtils/IdPool.h"

#include <limits>

TIdPool::TMap::const_iterator TIdPool::Find(int32_t value) const
{
    auto it = FRanges.upper_bound(value);  // first range starting above value
    if (it != FRanges.begin()) {
        auto prev = std::prev(it);
        if (prev->second >= value)
            return prev;
    }
    return it;
}

TIdPool::TMap::iterator TIdPool::Find(int32_t value)
{
    auto it = FRanges.upper_bound(value);
    if (it != FRanges.begin()) {
        auto prev = std::prev(it);
        if (prev->second >= value)
            return prev;
    }
    return it;
}

int32_t TIdPool::GetFree()
{
    // Ranges of negative values (IDs of 2^31 and above read as signed) lie before the positive
    // ones; the search for the lowest free positive value starts after them.
    auto it = Find(1);
    if (it == FRanges.end() || it->first > 2) {
        FRanges.emplace_hint(it, 1, 1);
        return 1;
    }
    if (it->first == 2) {
        int32_t hi = it->second;
        FRanges.erase(it);
        FRanges.emplace(1, hi);
        return 1;
    }
    if (it->second == std::numeric_limits<int32_t>::max())
        return 0;  // every positive value is in use
    int32_t v = it->second + 1;
    auto next = std::next(it);
    if (next != FRanges.end() && next->first == v + 1) {
        it->second = next->second;
        FRanges.erase(next);
    } else {
        it->second = v;
    }
    return v;
}

bool TIdPool::Used(int32_t value) const
{
    if (value == 0 || FRanges.empty() || value > std::prev(FRanges.end())->second)
        return false;  // above every used value: a loading document's next ID, mostly
    auto it = Find(value);
    return it != FRanges.end() && it->first <= value;
}

bool TIdPool::Use(int32_t v)
{
    if (v == 0)
        return false;
    // A value above every used one (a document loads its IDs mostly in rising order) is free:
    // it extends the highest range or starts a new one after it.
    if (!FRanges.empty()) {
        auto last = std::prev(FRanges.end());
        if (v > last->second) {
            if (last->second == v - 1)
                last->second = v;
            else
                FRanges.emplace_hint(FRanges.end(), v, v);
            return true;
        }
    }
    if (Used(v))
        return false;
    auto it = Find(v);  // the range after v, or the end
    auto prev = it != FRanges.begin() ? std::prev(it) : FRanges.end();
    // The comparisons are written so that v - 1 and v + 1 cannot overflow.
    bool joinsNext = it != FRanges.end() && v != std::numeric_limits<int32_t>::max() && it->first == v + 1;
    bool joinsPrev = prev != FRanges.end() && v != std::numeric_limits<int32_t>::min() && prev->second == v - 1;
    if (joinsNext && joinsPrev) {
        prev->second = it->second;
        FRanges.erase(it);
    } else if (joinsNext) {
        int32_t hi = it->second;
        it = FRanges.erase(it);
        FRanges.emplace_hint(it, v, hi);
    } else if (joinsPrev) {
        prev->second = v;
    } else {
        FRanges.emplace_hint(it, v, v);
    }
    return true;
}

bool TIdPool::Release(int32_t v)
{
    if (v == 0 || !Used(v))
        return false;
    auto it = Find(v);
    int32_t lo = it->first, hi = it->second;
    if (lo == v && hi == v) {
        FRanges.erase(it);
    } else if (lo == v) {
        it = FRanges.erase(it);
        FRanges.emplace_hint(it, v + 1, hi);
    } else if (hi == v) {
        it->second = v - 1;
    } else {
        it->second = v - 1;
        FRanges.emplace_hint(std::next(it), v + 1, hi);
    }
    return true;
}
