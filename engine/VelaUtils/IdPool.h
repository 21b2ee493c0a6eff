// TIdPool: the set of used positive identifiers, kept as sorted closed ranges [Lo, Hi] that never
// overlap or touch; hands out the lowest free value. 0 is never stored.
#pragma once

#include <cstddef>
#include <cstdint>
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
    const std::vector<TRange>& Ranges() const { return FRanges; }

private:
    // Index of the first range whose Hi >= value (the range holding value, or the one after it).
    size_t Find(int32_t value) const;
    std::vector<TRange> FRanges;
};
