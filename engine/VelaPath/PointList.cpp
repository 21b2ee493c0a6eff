/*
 * Collects points in one malloc block that is enlarged whenever an added entry finds it full, then
 * copies them out into separate point and type arrays. Indexed access is checked against the
 * count, not the capacity, so reserved but unwritten entries stay out of reach.
 */
#include "VelaPath/PointList.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <limits>
#include <string>

TPointList::TPointList(int32_t InitialCapacity)
{
    // A zero step would never grow the storage; keep at least one entry of headroom.
    FDelta = std::max<int32_t>(InitialCapacity, 1);
    FCapacity = FDelta;
    FItems = static_cast<TPointListEntry*>(std::malloc(size_t(FCapacity) * sizeof(TPointListEntry)));
    if (!FItems)
        throw std::bad_alloc();
}

TPointList::~TPointList() { std::free(FItems); }

void TPointList::Grow()
{
    const int64_t maxCap = std::numeric_limits<int32_t>::max();
    if (FCapacity >= maxCap)
        throw EListError("Point list capacity exceeded");
    // Starting from 4, the capacity runs 4, 8, 16, 32; sums are taken in 64 bits and capped.
    int32_t newCap = int32_t(std::min<int64_t>(int64_t(FCapacity) + FDelta, maxCap));
    // Held in a local first: when realloc fails the old block is still valid, and FItems must keep
    // owning it.
    auto* items = static_cast<TPointListEntry*>(std::realloc(FItems, size_t(newCap) * sizeof(TPointListEntry)));
    if (!items)
        throw std::bad_alloc();
    FItems = items;
    FCapacity = newCap;
    FDelta = int32_t(std::min<int64_t>(int64_t(FDelta) * 2, maxCap));
}

TPointListEntry TPointList::Item(int32_t Index) const
{
    if (Index < 0 || Index >= FCount)
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[size_t(Index)];
}

void TPointList::SetKind(int32_t Index, TPointType Kind)
{
    if (Index < 0 || Index >= FCount)
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    FItems[size_t(Index)].Kind = Kind;
}

void TPointList::DeleteLast()
{
    if (FCount > 0)
        --FCount;
}

void TPointList::Clear()
{
    std::free(FItems);
    // Null storage with zero capacity makes the next Add call Grow, where realloc on null acts as
    // malloc.
    FItems = nullptr;
    FCount = 0;
    FCapacity = 0;
}

void TPointList::CopyTo(TPointArray& Points, TPointTypeArray& Types) const
{
    Points.resize(size_t(FCount));
    Types.resize(size_t(FCount));
    for (int32_t i = 0; i < FCount; ++i) {
        const TPointListEntry& e = FItems[size_t(i)];
        Points[size_t(i)] = TPoint{e.X, e.Y};
        Types[size_t(i)] = e.Kind;
    }
}
