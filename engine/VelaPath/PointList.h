// A growable list of points with their kinds, the collector of flattened output.
#pragma once

#include "VelaPath/PointArrays.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TPointListEntry {
    int32_t X;
    int32_t Y;
    TPointType Kind;
};
#pragma pack(pop)
static_assert(sizeof(TPointListEntry) == 9, "entries are packed");

class TPointList {
public:
    // Capacity and growth step both start at InitialCapacity (at least 1); each time the list is
    // full the capacity grows by the step and the step doubles, so growth is geometric.
    explicit TPointList(int32_t InitialCapacity);
    ~TPointList();
    TPointList(const TPointList&) = delete;
    TPointList& operator=(const TPointList&) = delete;

    void Add(int32_t X, int32_t Y, TPointType Kind)
    {
        if (FCount == FCapacity)
            Grow();
        FItems[size_t(FCount++)] = TPointListEntry{X, Y, Kind};
    }
    int32_t Count() const { return FCount; }
    int32_t Capacity() const { return FCapacity; }
    int32_t Delta() const { return FDelta; }
    // Throws EListError outside 0..Count-1.
    TPointListEntry Item(int32_t Index) const;
    void SetKind(int32_t Index, TPointType Kind);
    // Drops the last entry; nothing happens on an empty list.
    void DeleteLast();
    // Releases the storage; the next Add grows again by the current step.
    void Clear();
    // Copies the entries into a point and a type array of Count elements.
    void CopyTo(TPointArray& Points, TPointTypeArray& Types) const;

private:
    void Grow();

    // Plain malloc storage: growing it with realloc lets large lists move by remapping pages
    // instead of copying them.
    TPointListEntry* FItems = nullptr;
    int32_t FCount = 0;
    int32_t FCapacity = 0;
    int32_t FDelta = 1;
};
