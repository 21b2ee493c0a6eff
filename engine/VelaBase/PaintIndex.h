// TPaintIndex: where the children of one scheme paint, so that painting an update area and finding
// the control under the mouse visit the few controls there instead of every child. It keeps, per
// layer, a uniform grid of the children's paint bounds (document units, relative to the scheme).
//
// It follows the document lazily. Whatever changes what a control paints, its bounds included,
// redraws the control (the property protocol, update locks, layer changes, clones whose source
// changed): that redraw marks the child of the scheme it lies under, and the next query measures
// the marked children again. What moves many controls at once without a redraw of each (a change
// of any child list, a load, a change of the layer list) moves the document's paint-bounds epoch,
// and the next query builds the index anew, as does a query at another scale. Queries answer in
// paint order, so that their users keep the order of the plain walk exactly.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TVelaControl;
class TVelaCustomScheme;
class TVelaLayer;

// A uniform grid of rectangles, each known by a number (its slot): which slots may meet a given
// rectangle. Rectangles are normalised; those beyond the grid's extent are held in its border
// cells, so that the grid stays right whatever moves, only slower when much lies outside.
class TBoundsGrid {
public:
    // Lays the cells out over extent for about count rectangles of the given mean size.
    void Layout(const TRect& extent, int64_t meanWidth, int64_t meanHeight, size_t count);
    void Insert(int slot, const TRect& r);
    void Remove(int slot, const TRect& r);
    // Calls each(slot, rectangle) for every rectangle held in a cell that r meets; one held in
    // several such cells comes once from each.
    template <class F>
    void ForEachNear(const TRect& r, F&& each) const
    {
        int x0, y0, x1, y1;
        CellRange(r, x0, y0, x1, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (const TItem& i : FCells[size_t(y) * size_t(FColumns) + size_t(x)])
                    each(i.Slot, i.Bounds);
    }
    // The number of cells r meets.
    int64_t CellsMet(const TRect& r) const;
    size_t CellCount() const { return FCells.size(); }

private:
    // A rectangle in a cell: kept beside its slot, so that a query reads the cells alone.
    struct TItem {
        int Slot;
        TRect Bounds;
    };
    void CellRange(const TRect& r, int& x0, int& y0, int& x1, int& y1) const;
    int64_t FLeft = 0, FTop = 0, FCellW = 1, FCellH = 1;
    int FColumns = 1, FRows = 1;
    std::vector<std::vector<TItem>> FCells = std::vector<std::vector<TItem>>(1);
};

class TPaintIndex {
public:
    // Every redraw of a control reaches here: the child of a scheme it lies under (or is) is marked.
    static void ControlRedrawn(TVelaControl& control);

    // The children of scheme whose paint bounds meet area (document units relative to the scheme;
    // touching edges meet), in paint order: layer by layer as the layer container orders them,
    // within a layer in child order. Children on no layer of the container are left out, as the
    // paint leaves them out.
    void Meeting(TVelaCustomScheme& scheme, const TRect& area, std::vector<TVelaControl*>& out);
    // The children on layer whose paint bounds, grown by slop on every side, hold p (document
    // units relative to the scheme), topmost first (from the last child to the first).
    void Around(TVelaCustomScheme& scheme, TVelaLayer* layer, TPoint p, int32_t slop, std::vector<TVelaControl*>& out);

private:
    struct TEntry {
        TVelaControl* Control = nullptr;
        TRect Bounds;
        int Grid = -1;  // index into FGrids; -1 for a child on no layer
        uint32_t Seen = 0;
        bool Dirty = false;
    };
    struct TLayerGrid {
        TVelaLayer* Layer = nullptr;
        std::vector<int> Members;  // slots, in child order
        TBoundsGrid Cells;
    };

    // A redraw of child: measured again at the next query (nothing to do before the first).
    void Mark(TVelaControl* child)
    {
        if (FBuilt && !FStale)
            MarkBuilt(child);
    }
    void MarkBuilt(TVelaControl* child);
    void Sync(TVelaCustomScheme& scheme);
    void Rebuild(TVelaCustomScheme& scheme);
    void Measure(TEntry& e);
    void Update(int slot);
    int GridOf(TVelaLayer* layer);
    // The slots of grid g whose bounds meet r, in child order.
    void Collect(const TLayerGrid& g, const TRect& r, std::vector<int>& slots);

    std::vector<TEntry> FEntries;  // one per child of the scheme, at its child index
    std::vector<TLayerGrid> FGrids;
    std::unordered_map<const TVelaLayer*, int> FGridOfLayer;
    std::vector<int> FDirty;
    std::vector<int> FSlots;  // scratch
    uint64_t FEpoch = 0;
    int32_t FScale = 0;
    uint32_t FQuery = 0;
    bool FBuilt = false;
    bool FStale = false;  // a mark found no entry for its control: build anew
    bool FSyncing = false;
};
