// TIdPool: the set of used positive identifiers, kept as sorted closed ranges [Lo, Hi] that never
// overlap or touch; hands out the lowest free value. 0 is never stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class TIdPool {
public:
    int32_t GetFree();
    bool Used(int32_t value) const;
    bool Use(int32_t value);
    bool Release(int32_t value);
    void Clear() { FRanges.clear(); }

    using TRange = std::pair<int32_t, int32_t>;
    // The ranges in order, as [Lo, Hi] pairs.
    std::vector<TRange> Ranges() const { return {FRanges.begin(), FRanges.end()}; }

private:
    // Lo to Hi. A tree rather than a sorted array: a document may bring its IDs in any order,
    // and a million descending, spaced IDs must not cost a shift of the whole list each.
    using TMap = std::map<int32_t, int32_t>;
    // The first range whose Hi >= value (the range holding value, or the one after it).
    TMap::iterator Find(int32_t value);
    TMap::const_iterator Find(int32_t value) const;
    TMap FRanges;
};
