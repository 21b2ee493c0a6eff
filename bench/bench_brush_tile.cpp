// A bitmap brush tiling a scheme-sized area: with its tile cache kept between paints and without
// it, beside one plain copy of an already tiled bitmap of the same size (the floor: the blit every
// tiled fill ends with).
#include "BenchUtil.h"

#include "VelaProps/BrushProp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// A tiny run shrinks the area to 64 x 48; otherwise it is 1280 x 960. Neither width is a multiple
// of the 24-pixel tile (1280 = 53 * 24 + 8), so the last column of tiles is cut.
int W() { return BenchTiny() ? 64 : 1280; }
int H() { return BenchTiny() ? 48 : 960; }


// The colour changes with both coordinates, and the largest channel values are 230, 225 and 228,
// so the casts to a byte lose nothing.
std::unique_ptr<TBitmap> Tile()
{
    auto b = std::make_unique<TBitmap>(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            b->SetPixel(x, y, RGB(uint8_t(x * 10), uint8_t(y * 15), uint8_t((x + y) * 6)));
    return b;
}

// Brush, tile and target are set up once, outside the timed loop. The same brush object serves
// every iteration, which is what lets a kept cache pay off from the second paint on.
void Fill(benchmark::State& state, bool cache)
{
    TBrushProp brush(nullptr, "");
    std::unique_ptr<TBitmap> tile = Tile();
    brush.SetMethod(bmBitmap);
    brush.SetBitmap(tile.get());
    brush.SetBitmapCache(cache);
    TBitmap target(W(), H());
    const TRect r{0, 0, W(), H()};
    for (auto _ : state)
        brush.PaintAlternate(target.Canvas(), r, r, 100, false);
    benchmark::DoNotOptimize(target.Pixel(W() - 1, H() - 1));
}

void BM_TileCached(benchmark::State& state) { Fill(state, true); }
void BM_TileUncached(benchmark::State& state) { Fill(state, false); }

// Source and target rectangles are equal, so StretchBlt has nothing to scale here.
void BM_CopyFloor(benchmark::State& state)
{
    TBitmap source(W(), H()), target(W(), H());
    const TRect r{0, 0, W(), H()};
    for (auto _ : state)
        target.Canvas().StretchBlt(r, source, r);
    benchmark::DoNotOptimize(target.Pixel(0, 0));
}

BENCHMARK(BM_TileCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TileUncached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    TMeasureLines lines;
    const std::string size = std::to_string(W()) + " x " + std::to_string(H());
    // The names given to Time repeat the registered function names; rename both together.
    lines.Add("bitmap brush fill of " + size + ", tile cache kept", reporter.Time("BM_TileCached"),
              "one copy of a tiled bitmap (floor)", reporter.Time("BM_CopyFloor"), "us");
    lines.Add("bitmap brush fill of " + size + ", no cache", reporter.Time("BM_TileUncached"),
              "one copy of a tiled bitmap (floor)", reporter.Time("BM_CopyFloor"), "us");
    lines.Print();
    return 0;
}
