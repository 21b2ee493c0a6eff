/*
 * Finds the children of a scheme that meet an area or lie near a point without testing each child,
 * using one grid of bounds per layer. A redraw only marks the scheme's child concerned; the next
 * query calls Sync, which measures the marked entries again or rebuilds everything, and only then
 * reads the cells. A slot is a child's position in the scheme, so ascending slots mean child
 * order, and the member lists and collected results are kept in it. The cells hold copies of the
 * bounds, so an entry's bounds and its cells must change together.
 */
#include "VelaBase/PaintIndex.h"

#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool Meets(const TRect& b, const TRect& r)
{
    // Touching edges count: a rectangle that ends at 10 meets one that begins at 10. Around
    // narrows this down afterwards.
    return b.Right >= r.Left && b.Left <= r.Right && b.Bottom >= r.Top && b.Top <= r.Bottom;
}

// A grid column or row count: the extent over the cell size, at least 1, at most 1024.
int CellsAlong(int64_t extent, int64_t cell) { return int(std::clamp<int64_t>(extent / cell + 1, 1, 1024)); }

}  // namespace

// --- the grid ------------------------------------------------------------------------------------

void TBoundsGrid::Layout(const TRect& extent, int64_t meanWidth, int64_t meanHeight, size_t count)
{
    FLeft = extent.Left;
    FTop = extent.Top;
    // Widened before subtracting, as an extent across most of the 32-bit range would overflow. The
    // minimum of 1 keeps an empty extent usable.
    const int64_t w = std::max<int64_t>(int64_t(extent.Right) - extent.Left, 1);
    const int64_t h = std::max<int64_t>(int64_t(extent.Bottom) - extent.Top, 1);
    // Cells twice the mean size: a rectangle lies in about four of them, and a point meets a few
    // rectangles per cell.
    FCellW = std::max<int64_t>(2 * meanWidth, std::max<int64_t>(w / 1024, 1));
    FCellH = std::max<int64_t>(2 * meanHeight, std::max<int64_t>(h / 1024, 1));
    // For an extent of 10000 and a mean size of 50, the cell is 100 wide and there are 10000 / 100
    // + 1 = 101 columns.
    FColumns = CellsAlong(w, FCellW);
    FRows = CellsAlong(h, FCellH);
    // No more cells than rectangles (and a few): empty cells cost memory and a scan's time.
    const double most = double(std::max<size_t>(count, 16));
    // Both cell sides grow by the same factor k. For 200 rectangles, 101 by 101 cells give k =
    // 7.14, so a side of 100 becomes 715 and the grid 14 by 14, or 196 cells.
    if (double(FColumns) * FRows > most) {
        const double k = std::sqrt(double(FColumns) * FRows / most);
        FCellW = std::max<int64_t>(int64_t(double(FCellW) * k) + 1, 1);
        FCellH = std::max<int64_t>(int64_t(double(FCellH) * k) + 1, 1);
        FColumns = CellsAlong(w, FCellW);
        FRows = CellsAlong(h, FCellH);
    }
    // Empties the cells as well, so every rectangle has to be inserted again after a layout.
    FCells.assign(size_t(FColumns) * size_t(FRows), {});
}

void TBoundsGrid::CellRange(const TRect& r, int& x0, int& y0, int& x1, int& y1) const
{
    // Coordinates outside the grid go to its border cells. With origin 0, size 715 and 14 cells,
    // -5 gives 0, 1500 gives 2 and 20000 gives 13. Insertions and queries clamp alike, so a
    // rectangle beyond the grid is still found by a query that reaches it.
    auto cell = [](int64_t v, int64_t origin, int64_t size, int count) {
        const int64_t d = v - origin;
        return d < 0 ? 0 : int(std::min<int64_t>(d / size, count - 1));
    };
    x0 = cell(r.Left, FLeft, FCellW, FColumns);
    x1 = cell(r.Right, FLeft, FCellW, FColumns);
    y0 = cell(r.Top, FTop, FCellH, FRows);
    y1 = cell(r.Bottom, FTop, FCellH, FRows);
}

int64_t TBoundsGrid::CellsMet(const TRect& r) const
{
    int x0, y0, x1, y1;
    CellRange(r, x0, y0, x1, y1);
    return int64_t(x1 - x0 + 1) * (y1 - y0 + 1);
}

void TBoundsGrid::Insert(int slot, const TRect& r)
{
    int x0, y0, x1, y1;
    CellRange(r, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            FCells[size_t(y) * size_t(FColumns) + size_t(x)].push_back({slot, r});
}

void TBoundsGrid::Remove(int slot, const TRect& r)
{
    // The rectangle must be the one the slot was inserted with; another one could lead to other
    // cells and leave old items behind.
    int x0, y0, x1, y1;
    CellRange(r, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            std::vector<TItem>& cell = FCells[size_t(y) * size_t(FColumns) + size_t(x)];
            auto it = std::find_if(cell.begin(), cell.end(), [slot](const TItem& i) { return i.Slot == slot; });
            // The last item fills the gap, which loses the order within the cell; Collect sorts
            // its slots, so nothing depends on that order.
            if (it != cell.end()) {
                *it = cell.back();
                cell.pop_back();
            }
        }
}

// --- keeping in step -----------------------------------------------------------------------------

void TPaintIndex::ControlRedrawn(TVelaControl& control)
{
    // Climbs to the ancestor that is a direct child of an indexing scheme, as only those have
    // entries: a redraw deep inside a group marks the outermost group. The cast relies on
    // FIndexesChildren being set on custom schemes only.
    for (TVelaControl* c = &control; c->FParent; c = c->FParent)
        if (c->FParent->FIndexesChildren) {
            static_cast<TVelaCustomScheme*>(c->FParent)->PaintIndex().Mark(c);
            return;
        }
}

void TPaintIndex::MarkBuilt(TVelaControl* child)
{
    const int slot = child->FPaintIndexSlot;
    // The slot number may be left over from an earlier build or another scheme, so the entry must
    // also name this child. During a sync the stale flag is left alone, since setting it would end
    // the passes in Sync.
    if (slot < 0 || size_t(slot) >= FEntries.size() || FEntries[size_t(slot)].Control != child) {
        // A child the index does not know: the child list changed, which builds it anew anyway.
        if (!FSyncing)
            FStale = true;
        return;
    }
    TEntry& e = FEntries[size_t(slot)];
    if (e.Dirty)
        return;
    // Many marks at once (a command over the whole page): measuring everything anew is cheaper.
    if (FDirty.size() > FEntries.size() / 4 + 16) {
        // With 400 entries the limit is 116, so a new mark that finds 117 queued asks for a
        // rebuild. The slot need not be queued then, because Rebuild measures every entry and
        // clears FDirty.
        FStale = true;
        return;
    }
    e.Dirty = true;
    FDirty.push_back(slot);
}

void TPaintIndex::Sync(TVelaCustomScheme& scheme)
{
    TVelaPanel* owner = scheme.Owner();
    const int32_t scale = owner->View().Scale();
    // Measured bounds hold for one view scale and one epoch, and slots for one child list. The
    // count alone does not show two children changing places; another of these conditions has to.
    if (!FBuilt || FStale || scale != FScale || owner->Document().PaintBoundsEpoch() != FEpoch ||
        FEntries.size() != size_t(scheme.ChildCount()))
        Rebuild(scheme);
    TFlagScope syncing(FSyncing);
    // Measuring may redraw (a text that sizes itself): what that marks is measured in the next pass.
    for (int pass = 0; pass < 4 && !FDirty.empty() && !FStale; ++pass) {
        // Swapped out, so that marks made while measuring go to a fresh list and not into the one
        // being walked. What is still marked after the fourth pass waits for the next Sync, so a
        // control that redraws whenever it is measured cannot keep the loop going.
        std::vector<int> dirty;
        dirty.swap(FDirty);
        for (int slot : dirty)
            Update(slot);
    }
}

void TPaintIndex::Measure(TEntry& e)
{
    TVelaControl* c = e.Control;
    if (c->FNoCulling) {
        e.Bounds = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};  // painted whatever the area
        return;
    }
    TRect b;
    // The edges are put in order below because CellRange and Meets need Left <= Right. A rectangle
    // from 30 to 10 in cells of 10 would run from cell 3 to cell 1, so Insert would put it
    // nowhere.
    c->GetPaintBounds(c->Left(), c->Top(), b);
    e.Bounds = {std::min(b.Left, b.Right), std::min(b.Top, b.Bottom), std::max(b.Left, b.Right),
                std::max(b.Top, b.Bottom)};
}

int TPaintIndex::GridOf(TVelaLayer* layer)
{
    // A child on no layer belongs to no grid, so neither Meeting nor Around returns it.
    if (!layer)
        return -1;
    auto it = FGridOfLayer.find(layer);
    if (it != FGridOfLayer.end())
        return it->second;
    FGrids.emplace_back();
    FGrids.back().Layer = layer;
    const int g = int(FGrids.size()) - 1;
    FGridOfLayer[layer] = g;
    return g;
}

void TPaintIndex::Rebuild(TVelaCustomScheme& scheme)
{
    TFlagScope syncing(FSyncing);
    TVelaPanel* owner = scheme.Owner();
    FEntries.assign(size_t(scheme.ChildCount()), {});
    FGrids.clear();
    FGridOfLayer.clear();
    FDirty.clear();
    FStale = false;
    FQuery = 0;
    for (int i = 0; i < scheme.ChildCount(); ++i) {
        TVelaControl* c = scheme.Children(i);
        // All slots are set before anything is measured, since measuring one child may redraw a
        // later one, and MarkBuilt must then find its entry.
        FEntries[size_t(i)].Control = c;
        c->FPaintIndexSlot = i;
    }
    FBuilt = true;  // from here on, a redraw while measuring marks its entry
    for (size_t i = 0; i < FEntries.size(); ++i) {
        TEntry& e = FEntries[i];
        // Drops a mark caused by measuring an earlier child, as this one is measured now. A mark
        // made during its own measuring stays, and Sync handles it.
        e.Dirty = false;
        Measure(e);
        // Going through the children in order leaves each Members list ascending, which the binary
        // searches in Update need.
        e.Grid = GridOf(e.Control->Layer());
        if (e.Grid >= 0)
            FGrids[size_t(e.Grid)].Members.push_back(int(i));
    }
    for (TLayerGrid& g : FGrids) {
        // The cells cover the bounds that lie within the document's reach; far-off ones go to the border.
        int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN, w = 0, h = 0;
        size_t measured = 0;
        for (int slot : g.Members) {
            const TRect& b = FEntries[size_t(slot)].Bounds;
            // Children painted whatever the area are left out of the extent and the mean: a single
            // one would make the cells over 4 million units wide (2^32 / 1024) and crowd the
            // others into a few. They are still inserted below, into every cell.
            if (b.Left == INT32_MIN && b.Right == INT32_MAX)
                continue;
            left = std::min<int64_t>(left, b.Left);
            top = std::min<int64_t>(top, b.Top);
            right = std::max<int64_t>(right, b.Right);
            bottom = std::max<int64_t>(bottom, b.Bottom);
            w += int64_t(b.Right) - b.Left;
            h += int64_t(b.Bottom) - b.Top;
            ++measured;
        }
        // A layer with only such children gets a grid of one cell.
        if (measured == 0)
            g.Cells.Layout({0, 0, 1, 1}, 1, 1, 1);
        else
            g.Cells.Layout({SaturateToInt32(left), SaturateToInt32(top), SaturateToInt32(right), SaturateToInt32(bottom)},
                           std::max<int64_t>(w / int64_t(measured), 1), std::max<int64_t>(h / int64_t(measured), 1),
                           measured);
        for (int slot : g.Members)
            g.Cells.Insert(slot, FEntries[size_t(slot)].Bounds);
    }
    // Read after the measuring, so that an epoch change caused by it does not make the next Sync
    // rebuild.
    FScale = owner->View().Scale();
    FEpoch = owner->Document().PaintBoundsEpoch();
}

void TPaintIndex::Update(int slot)
{
    TEntry& e = FEntries[size_t(slot)];
    // Cleared before Measure, so that a redraw during it queues the slot again. The old bounds are
    // kept because Remove needs them to find the cells.
    e.Dirty = false;
    const TRect old = e.Bounds;
    const int oldGrid = e.Grid;
    Measure(e);
    // GridOf may add to FGrids, so references to its elements are taken only after this call.
    const int grid = GridOf(e.Control->Layer());
    if (grid == oldGrid) {
        // Unchanged bounds need no work on the cells. Bounds that have grown past the grid go to
        // its border cells, as the layout stays until the next rebuild.
        if (grid >= 0 && !(old == e.Bounds)) {
            FGrids[size_t(grid)].Cells.Remove(slot, old);
            FGrids[size_t(grid)].Cells.Insert(slot, e.Bounds);
        }
        return;
    }
    // Another layer: the child leaves one grid and joins the other at its place in child order.
    if (oldGrid >= 0) {
        TLayerGrid& g = FGrids[size_t(oldGrid)];
        g.Cells.Remove(slot, old);
        auto it = std::lower_bound(g.Members.begin(), g.Members.end(), slot);
        if (it != g.Members.end() && *it == slot)
            g.Members.erase(it);
    }
    e.Grid = grid;
    if (grid >= 0) {
        TLayerGrid& g = FGrids[size_t(grid)];
        g.Members.insert(std::lower_bound(g.Members.begin(), g.Members.end(), slot), slot);
        g.Cells.Insert(slot, e.Bounds);
    }
}

// --- queries -------------------------------------------------------------------------------------

void TPaintIndex::Collect(const TLayerGrid& g, const TRect& r, std::vector<int>& slots)
{
    slots.clear();
    if (g.Members.empty())
        return;
    // An area over much of the grid: the members in order, each tested, cost less than the cells.
    if (g.Cells.CellsMet(r) * 4 >= int64_t(g.Cells.CellCount())) {
        // In a grid of 196 cells this path is taken once the area meets 49 of them. The slots come
        // out ascending without a sort.
        for (int slot : g.Members)
            if (Meets(FEntries[size_t(slot)].Bounds, r))
                slots.push_back(slot);
        return;
    }
    // An entry lies in several cells, and its stamp lets each query take it once without resetting
    // all entries first. When the counter wraps to 0, old stamps could match again, so they are
    // cleared and counting restarts at 1; 0 means not yet seen.
    if (++FQuery == 0) {
        for (TEntry& e : FEntries)
            e.Seen = 0;
        FQuery = 1;
    }
    g.Cells.ForEachNear(r, [&](int slot, const TRect& b) {
        // Sharing a cell with the area does not mean meeting it, so the bounds are tested too.
        if (!Meets(b, r))
            return;
        TEntry& e = FEntries[size_t(slot)];
        if (e.Seen != FQuery) {
            e.Seen = FQuery;
            slots.push_back(slot);
        }
    });
    // The cells yield slots in cell order; sorting brings back child order, on which both queries
    // build.
    std::sort(slots.begin(), slots.end());
}

void TPaintIndex::Meeting(TVelaCustomScheme& scheme, const TRect& area, std::vector<TVelaControl*>& out)
{
    out.clear();
    TVelaPanel* owner = scheme.Owner();
    TVelaLayers* layers = owner ? owner->Layers() : nullptr;
    if (!layers)
        return;
    Sync(scheme);
    // Layer order comes before child order: if the first child lies on the second layer and the
    // second child on the first, the second child is returned first.
    for (int li = 0; li < layers->ChildCount(); ++li) {
        auto it = FGridOfLayer.find(layers->Layers(li));
        if (it == FGridOfLayer.end())
            continue;
        Collect(FGrids[size_t(it->second)], area, FSlots);
        for (int slot : FSlots)
            out.push_back(FEntries[size_t(slot)].Control);
    }
}

void TPaintIndex::Around(TVelaCustomScheme& scheme, TVelaLayer* layer, TPoint p, int32_t slop,
                         std::vector<TVelaControl*>& out)
{
    out.clear();
    if (!scheme.Owner())
        return;
    Sync(scheme);
    auto it = FGridOfLayer.find(layer);
    if (it == FGridOfLayer.end())
        return;
    // Computed in 64 bits and then saturated, so that a point near the end of the 32-bit range
    // does not wrap round.
    const TRect square{SaturateToInt32(int64_t(p.X) - slop), SaturateToInt32(int64_t(p.Y) - slop),
                       SaturateToInt32(int64_t(p.X) + slop), SaturateToInt32(int64_t(p.Y) + slop)};
    Collect(FGrids[size_t(it->second)], square, FSlots);
    // Runs from the back, so the last child in order comes first, the reverse of Meeting within a
    // layer.
    for (size_t i = FSlots.size(); i-- > 0;) {
        // For bounds from 10 to 20 and a slop of 3, X from 7 to 22 is accepted. At 23 the square
        // still touches the right edge and passes Meets, so this test has to drop it.
        const TRect& b = FEntries[size_t(FSlots[i])].Bounds;
        // Within slop of the bounds, right and bottom edges out, as the shapes' own tests count.
        if (int64_t(p.X) < int64_t(b.Left) - slop || int64_t(p.X) >= int64_t(b.Right) + slop ||
            int64_t(p.Y) < int64_t(b.Top) - slop || int64_t(p.Y) >= int64_t(b.Bottom) + slop)
            continue;
        out.push_back(FEntries[size_t(FSlots[i])].Control);
    }
}
