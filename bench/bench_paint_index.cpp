// How the paint index holds the paint bounds: the uniform grid it uses beside an R-tree packed
// from the same rectangles (sort-tile-recursive, 16 entries a node), on the rectangles of the view
// benchmark's scene (10 000 boxes and 1 000 texts at 1920 x 1080, in document units). Measured:
// the rectangles near the mouse (a square of 8 pixels around a random point), those meeting a
// 10-pixel strip across the scene, moving one rectangle (the grid takes it out of its cells and
// puts it in others; a packed tree is packed again), and building from nothing. The plain scan of
// all rectangles is the floor of the queries. Everything runs on one thread; the closing lines give
// CPU times, which a busy machine disturbs less than the wall clock.
#include "BenchUtil.h"
#include "VelaBase/PaintIndex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const int kW = 1920, kH = 1080;
int Boxes() { return BenchTiny() ? 100 : 10000; }
int Texts() { return BenchTiny() ? 10 : 1000; }
// Half the side of a near-mouse query, in document units. At 1000 units a pixel it reaches 8
// pixels each way, so a point at pixel x = 100 asks for 92000 to 108000.
constexpr int32_t kSlop = 8000;

// Built once, on the first call, from a fixed seed, so the grid, the tree and the scan hold the
// same scene. An index in this vector is the slot number that they all report. The boxes take the
// first slots and the texts follow. Rectangles may overhang the scene on the right or at the
// bottom, so its size must not be taken for their extent.
const std::vector<TRect>& Rects()
{
    static const std::vector<TRect> v = [] {
        std::vector<TRect> r;
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> x(0, kW - 60), y(0, kH - 30), s(8, 60);
        for (int i = 0; i < Boxes(); ++i) {
            const int px = x(rng), py = y(rng);
            r.push_back(Bounds(px * 1000, py * 1000, s(rng) * 1000, s(rng) * 1000));
        }
        for (int i = 0; i < Texts(); ++i)
            r.push_back(Bounds(x(rng) * 1000, y(rng) * 1000, 80000, 20000));
        return r;
    }();
    return v;
}

// The same seed gives each structure the same query sequence. There are 1024 queries, a power of
// two, because the timing loops wrap their counter with & 1023; the two numbers must change
// together. The highest y is kH - 11, which keeps a 10-pixel strip inside the scene.
std::vector<TRect> Queries(bool strips)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 11);
    std::vector<TRect> v(1024);
    for (TRect& q : v) {
        const int px = x(rng), py = y(rng);
        q = strips ? TRect{0, py * 1000, kW * 1000, (py + 10) * 1000}
                   : TRect{px * 1000 - kSlop, py * 1000 - kSlop, px * 1000 + kSlop, py * 1000 + kSlop};
    }
    return v;
}

// Edges count as inside: a rectangle whose Right equals the query's Left is a hit. The grid, tree
// and scan loops share this test, so their results can be compared.
bool Meets(const TRect& b, const TRect& r)
{
    return b.Right >= r.Left && b.Left <= r.Right && b.Bottom >= r.Top && b.Top <= r.Bottom;
}

// Needs at least one rectangle, since it reads the first one and divides by the count. Layout gets
// the union of all bounds and the mean width and height before the first Insert.
TBoundsGrid MakeGrid(const std::vector<TRect>& rects)
{
    TBoundsGrid g;
    int64_t w = 0, h = 0;
    TRect extent = rects.front();
    for (const TRect& r : rects) {
        w += r.Width();
        h += r.Height();
        extent = {std::min(extent.Left, r.Left), std::min(extent.Top, r.Top), std::max(extent.Right, r.Right),
                  std::max(extent.Bottom, r.Bottom)};
    }
    g.Layout(extent, w / int64_t(rects.size()), h / int64_t(rects.size()), rects.size());
    for (size_t i = 0; i < rects.size(); ++i)
        g.Insert(int(i), rects[i]);
    return g;
}

// A static R-tree packed by sort-tile-recursive: leaves of 16 rectangles tiled by x, then y.
class TPackedRTree {
public:
    // Builds from the leaves up. 11000 rectangles give levels of 11000, 688, 43, 3 and 1 nodes,
    // stored in that order, with the root at index 11734. At least one rectangle is needed,
    // because the loop ends only when packing yields a single node.
    explicit TPackedRTree(const std::vector<TRect>& rects)
    {
        std::vector<TNode> level;
        for (size_t i = 0; i < rects.size(); ++i)
            level.push_back({rects[i], int(i), -1, 0});
        while (true) {
            // Pack reorders level in place, and the parents refer to the new order, so the level
            // may be appended to FNodes only afterwards.
            std::vector<TNode> packed = Pack(level);
            const int first = int(FNodes.size());
            FNodes.insert(FNodes.end(), level.begin(), level.end());
            // Pack numbers the children from 0 within their level; adding the level's start turns
            // that into an index in FNodes.
            for (TNode& n : packed)
                n.First += first;
            if (packed.size() == 1) {
                FRoot = int(FNodes.size());
                FNodes.push_back(packed.front());
                break;
            }
            level = std::move(packed);
        }
    }

    // Walks depth first and skips a whole subtree when its box misses r. Slots arrive in tree
    // order, so a caller that wants paint order must sort them.
    template <class F>
    void Query(const TRect& r, F&& each) const
    {
        // Expanding a node takes one entry off and puts at most 16 on, a net 15 a level. 11000
        // rectangles need at most 3 + 15 + 15 + 15 = 48 entries; a full tree of 65536 needs 61. A
        // larger fan or scene needs this bound worked out again.
        int stack[64];
        int top = 0;
        stack[top++] = FRoot;
        while (top > 0) {
            const TNode& n = FNodes[size_t(stack[--top])];
            if (!Meets(n.Box, r))
                continue;
            if (n.First < 0) {
                each(n.Slot);
                continue;
            }
            for (int k = 0; k < n.Count; ++k)
                stack[top++] = n.First + k;
        }
    }

private:
    // Children of one node lie side by side, so First and Count are enough to find them. An inner
    // node has Slot -1.
    struct TNode {
        TRect Box;
        int Slot;   // a leaf's rectangle
        int First;  // an inner node's first child, -1 for a leaf
        int Count;
    };
    static constexpr size_t kFan = 16;

    // Groups of kFan, sorted into vertical slices by x centre, each slice by y centre.
    std::vector<TNode> Pack(std::vector<TNode>& level)
    {
        // Twice the centre, which sorts the same as the centre itself. The 64-bit sum cannot
        // overflow.
        auto cx = [](const TNode& n) { return int64_t(n.Box.Left) + n.Box.Right; };
        auto cy = [](const TNode& n) { return int64_t(n.Box.Top) + n.Box.Bottom; };
        std::sort(level.begin(), level.end(), [&](const TNode& a, const TNode& b) { return cx(a) < cx(b); });
        // For 11000 leaves: 688 groups, a square root of about 26.2, so 27 slices and 27 * 16 =
        // 432 leaves in each. A slice holds a whole number of groups, so no group straddles two
        // slices.
        const size_t groups = (level.size() + kFan - 1) / kFan;
        const size_t slices = size_t(std::ceil(std::sqrt(double(groups))));
        const size_t perSlice = slices * kFan;
        for (size_t s = 0; s < level.size(); s += perSlice)
            std::sort(level.begin() + long(s), level.begin() + long(std::min(level.size(), s + perSlice)),
                      [&](const TNode& a, const TNode& b) { return cy(a) < cy(b); });
        std::vector<TNode> up;
        // Each run of 16 becomes one parent whose box is the union of theirs. The last run may be
        // short: 11000 leaves leave 8 for the 688th parent.
        for (size_t i = 0; i < level.size(); i += kFan) {
            TNode n{level[i].Box, -1, int(i), int(std::min(kFan, level.size() - i))};
            for (int k = 1; k < n.Count; ++k) {
                const TRect& b = level[i + size_t(k)].Box;
                n.Box = {std::min(n.Box.Left, b.Left), std::min(n.Box.Top, b.Top), std::max(n.Box.Right, b.Right),
                         std::max(n.Box.Bottom, b.Bottom)};
            }
            up.push_back(n);
        }
        return up;
    }

    std::vector<TNode> FNodes;
    int FRoot = 0;
};

// The rectangles meeting each query, deduplicated as the paint index does (a mark per slot).
void GridQueries(benchmark::State& state, bool strips)
{
    const std::vector<TRect>& rects = Rects();
    const TBoundsGrid grid = MakeGrid(rects);
    const std::vector<TRect> queries = Queries(strips);
    // The mark of the query that last took each slot. Raising mark for every query makes the old
    // entries stale without clearing the array; it is raised before use, so the initial zeros
    // match no early query.
    std::vector<uint32_t> seen(rects.size(), 0);
    uint32_t mark = 0;
    std::vector<int> found;
    size_t q = 0;
    for (auto _ : state) {
        const TRect& r = queries[q++ & 1023];
        found.clear();
        ++mark;
        grid.ForEachNear(r, [&](int slot, const TRect& b) {
            if (Meets(b, r) && seen[size_t(slot)] != mark) {
                seen[size_t(slot)] = mark;
                found.push_back(slot);
            }
        });
        // Ascending slots are paint order. The tree loop sorts as well, so both pay for the same
        // result.
        std::sort(found.begin(), found.end());
        benchmark::DoNotOptimize(found.data());
    }
}

// No marks are needed here: a rectangle is in exactly one leaf, so a query reports it at most
// once.
void TreeQueries(benchmark::State& state, bool strips)
{
    const std::vector<TRect>& rects = Rects();
    const TPackedRTree tree(rects);
    const std::vector<TRect> queries = Queries(strips);
    std::vector<int> found;
    size_t q = 0;
    for (auto _ : state) {
        const TRect& r = queries[q++ & 1023];
        found.clear();
        tree.Query(r, [&](int slot) {
            if (Meets(rects[size_t(slot)], r))
                found.push_back(slot);
        });
        std::sort(found.begin(), found.end());
        benchmark::DoNotOptimize(found.data());
    }
}

// Walking the slots in order already gives a sorted result, so the floor has no sort to pay for.
void ScanQueries(benchmark::State& state, bool strips)
{
    const std::vector<TRect>& rects = Rects();
    const std::vector<TRect> queries = Queries(strips);
    std::vector<int> found;
    size_t q = 0;
    for (auto _ : state) {
        const TRect& r = queries[q++ & 1023];
        found.clear();
        for (size_t i = 0; i < rects.size(); ++i)
            if (Meets(rects[i], r))
                found.push_back(int(i));
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_GridNearMouse(benchmark::State& s) { GridQueries(s, false); }
void BM_RTreeNearMouse(benchmark::State& s) { TreeQueries(s, false); }
void BM_ScanNearMouse(benchmark::State& s) { ScanQueries(s, false); }
void BM_GridStrip(benchmark::State& s) { GridQueries(s, true); }
void BM_RTreeStrip(benchmark::State& s) { TreeQueries(s, true); }
void BM_ScanStrip(benchmark::State& s) { ScanQueries(s, true); }

// One rectangle moves by a few pixels and back.
void BM_GridMoveOne(benchmark::State& state)
{
    // A private copy, since the moves change it and the shared scene must stay as it is for the
    // other benchmarks.
    std::vector<TRect> rects = Rects();
    TBoundsGrid grid = MakeGrid(rects);
    size_t i = 0;
    int step = 0;
    for (auto _ : state) {
        // The stride shares no factor with 11000 or 110, so every slot is visited before one
        // repeats. With 11000 the first are 0, 7919 and 4838, which spreads the work over the
        // scene.
        const size_t k = (i++ * 7919) % rects.size();
        const int32_t d = (step++ % 2) ? -5000 : 5000;
        // Remove is given the bounds the slot was inserted with, so it must come before rects[k]
        // changes.
        grid.Remove(int(k), rects[k]);
        rects[k] = OffsetRect(rects[k], d, d);
        grid.Insert(int(k), rects[k]);
    }
}

void BM_RTreeMoveOne(benchmark::State& state)
{
    std::vector<TRect> rects = Rects();
    size_t i = 0;
    int step = 0;
    for (auto _ : state) {
        const size_t k = (i++ * 7919) % rects.size();
        rects[k] = OffsetRect(rects[k], (step++ % 2) ? -5000 : 5000, 0);
        // The tree has no way to move a single entry, so the timed step is a complete build.
        TPackedRTree tree(rects);
        benchmark::DoNotOptimize(&tree);
    }
}

// The time includes the pass that finds the extent and the mean sizes, as well as the layout and
// the inserts.
void BM_GridBuild(benchmark::State& state)
{
    for (auto _ : state) {
        TBoundsGrid g = MakeGrid(Rects());
        benchmark::DoNotOptimize(&g);
    }
}

void BM_RTreeBuild(benchmark::State& state)
{
    for (auto _ : state) {
        TPackedRTree tree(Rects());
        benchmark::DoNotOptimize(&tree);
    }
}

}  // namespace

// The units chosen here are the ones main prints beside the times, so changing one means changing
// its closing line too.
BENCHMARK(BM_GridNearMouse)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RTreeNearMouse)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ScanNearMouse)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GridStrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RTreeStrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanStrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridMoveOne)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RTreeMoveOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RTreeBuild)->Unit(benchmark::kMicrosecond);

// The reporter gathers the times during the run, and the closing lines look them up by benchmark
// name, so the strings below must match the registered functions.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string n = std::to_string(Rects().size()) + " rectangles";
    TMeasureLines lines;
    lines.Add("rectangles near the mouse, grid", reporter.CpuTime("BM_GridNearMouse"), "packed R-tree",
              reporter.CpuTime("BM_RTreeNearMouse"), "ns");
    lines.Add("rectangles near the mouse, grid", reporter.CpuTime("BM_GridNearMouse"), "scan of the " + n + " (floor)",
              reporter.CpuTime("BM_ScanNearMouse"), "ns");
    lines.Add("rectangles meeting a 10-pixel strip, grid", reporter.CpuTime("BM_GridStrip"), "packed R-tree",
              reporter.CpuTime("BM_RTreeStrip"), "us");
    lines.Add("rectangles meeting a 10-pixel strip, grid", reporter.CpuTime("BM_GridStrip"),
              "scan of the " + n + " (floor)", reporter.CpuTime("BM_ScanStrip"), "us");
    // The grid's move is registered in nanoseconds and the tree's in microseconds; dividing by
    // 1000 brings both to microseconds, so 500 ns is shown as 0.5 us.
    lines.Add("one rectangle moved, grid", reporter.CpuTime("BM_GridMoveOne") / 1000, "packed R-tree packed again",
              reporter.CpuTime("BM_RTreeMoveOne"), "us");
    lines.Add("building from nothing, grid", reporter.CpuTime("BM_GridBuild"), "packed R-tree",
              reporter.CpuTime("BM_RTreeBuild"), "us");
    lines.Print();
    return 0;
}
