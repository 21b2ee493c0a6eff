// Precise text layout: the time to lay out the text of one text shape (prepare the formatter,
// convert the text, wrap it into lines and measure the block), over the texts of 1000 shapes.
// Peer: the canvas's own formatted-text measuring on the same texts and wrap width. Floor: one
// scan over the same bytes that only splits at line breaks and blanks. Drawing is measured too,
// precise against plain.
#include "BenchUtil.h"
#include "VelaControls/TextFormator.h"
#include "platform/CodePage.h"
#include "platform/Graphics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Each benchmark passes its name and a per-text callable to one timing loop, which runs the
// callable over the shared list of generated texts, reports the pass to the library and keeps the
// fastest pass under that name. The precise cases convert each text with Utf8ToAnsi inside the
// timed part, while the plain ones hand the UTF-8 bytes straight to the canvas. After the run,
// main turns the kept times into a list and three ratios, looked up by the same names.
constexpr int kEmPx = 16;
constexpr int kWrapPx = 180;

// The keys are the names given to TimeTexts; main repeats them literally, so a renamed case must
// change in both places or its ratio prints as 0.00.
std::map<std::string, double> gBestPerText;  // best nanoseconds per text

// Table-cell and caption texts: a few words to a short paragraph, some with line breaks.
const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> texts = [] {
        static const char* words[] = {"Record", "customer", "ORDER", "42", "total", "Müller", "shipped", "via",
                                      "express", "Invoice", "2024-05-17", "paid", "balance", "address", "Straße",
                                      "well-known", "item", "quantity", "price", "€", "remarks", "none"};
        const int n = BenchTiny() ? 20 : 1000;
        std::vector<std::string> out;
        uint32_t seed = 12345;
        // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same texts in every
        // run. The first draw is 87628868, which modulo 14 is 12, so the first text has 14 words.
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        for (int i = 0; i < n; ++i) {
            std::string t;
            const int count = 2 + int(next() % 14);
            for (int w = 0; w < count; ++w) {
                // Separators go only between words, so no text ends in a blank or a line break.
                if (w)
                    t += next() % 9 == 0 ? "\r\n" : " ";
                t += words[next() % (sizeof(words) / sizeof(words[0]))];
            }
            out.push_back(t);
        }
        return out;
    }();
    return texts;
}

// The library may call a benchmark function several times, so the minimum is kept outside it,
// across calls. The counter is overwritten on each pass and shows the last one, not the best.
void Record(const std::string& name, benchmark::State& state, double totalNs)
{
    const double perText = totalNs / double(Texts().size());
    auto it = gBestPerText.find(name);
    if (it == gBestPerText.end() || perText < it->second)
        gBestPerText[name] = perText;
    state.counters["ns_per_text"] = perText;
}

// One iteration is a pass over all texts, so the clock is read twice per pass rather than around
// each short call. Record runs after the second reading and stays out of the time.
template <class F>
void TimeTexts(benchmark::State& state, const std::string& name, F&& each)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const std::string& text : Texts())
            each(text);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        // The library expects seconds: a pass of 3000000 ns is handed over as 0.003.
        state.SetIterationTime(ns / 1e9);
        Record(name, state, ns);
    }
}

void SetFont(TCanvas& c)
{
    c.Font.Name = "Arial";
    c.Font.Height = -kEmPx;
    c.Font.Color = clBlack;
    c.Brush.Style = bsClear;
}

void BM_PreciseLayout(benchmark::State& state)
{
    TBitmap bmp(1, 1);
    SetFont(bmp.Canvas());
    TTextFormator f;
    f.Prepare(&bmp.Canvas(), kEmPx, true, true);  // the width tables, read once per font
    TimeTexts(state, "precise layout", [&](const std::string& text) {
        // Preparing again for each text counts the formatter's setup as part of the layout time.
        f.Prepare(&bmp.Canvas(), kEmPx, true, true);
        const std::string bytes = Utf8ToAnsi(text);
        TPoint size;
        int32_t lines = 0;
        f.MeasureText(bytes, size, &lines, false, kWrapPx, true, true);
        benchmark::DoNotOptimize(size);
    });
}

void BM_PlainMeasure(benchmark::State& state)
{
    TBitmap bmp(1, 1);
    SetFont(bmp.Canvas());
    TimeTexts(state, "plain measure (peer)", [&](const std::string& text) {
        // DT_CALCRECT writes the measured size into the rectangle, so each text needs a fresh one
        // with the wrap width restored.
        TRect r{0, 0, kWrapPx, 0};
        bmp.Canvas().DrawText(text, r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        benchmark::DoNotOptimize(r);
    });
}

void BM_SplitFloor(benchmark::State& state)
{
    TimeTexts(state, "line and blank scan (floor)", [&](const std::string& text) {
        int lines = 1, blanks = 0;
        // Scanning bytes is enough, because no byte of a multi-byte UTF-8 character equals a blank
        // or a line feed.
        for (char c : text) {
            lines += c == '\n';
            blanks += c == ' ';
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(blanks);
    });
}

void BM_PreciseDraw(benchmark::State& state)
{
    // The bitmap leaves 10 pixels around the text rectangle; it is not cleared between texts, so
    // they are drawn over one another.
    TBitmap bmp(kWrapPx + 20, 160);
    SetFont(bmp.Canvas());
    TTextFormator f;
    f.Prepare(&bmp.Canvas(), kEmPx, true, true);
    const TRect r{10, 10, 10 + kWrapPx, 150};
    TimeTexts(state, "precise draw", [&](const std::string& text) {
        f.Prepare(&bmp.Canvas(), kEmPx, true, true);
        f.DrawBlock(r, Utf8ToAnsi(text), 0, 0, false, tlTop, taLeftJustify, true);
    });
}

void BM_PlainDraw(benchmark::State& state)
{
    TBitmap bmp(kWrapPx + 20, 160);
    SetFont(bmp.Canvas());
    TimeTexts(state, "plain draw (peer)", [&](const std::string& text) {
        TRect r{10, 10, 10 + kWrapPx, 150};
        bmp.Canvas().DrawText(text, r, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    });
}

}  // namespace

// UseManualTime makes the library use the value from SetIterationTime; the milliseconds shown are
// for all texts together.
BENCHMARK(BM_PreciseLayout)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMeasure)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitFloor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreciseDraw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%zu texts, %d px font, wrapped at %d px; best time per text:\n", Texts().size(), kEmPx, kWrapPx);
    // This listing must come before the ratios, whose lookups with [] would add a zero entry for a
    // benchmark that was filtered out.
    for (const auto& [name, ns] : gBestPerText)
        std::printf("  %-30s %10.0f ns\n", name.c_str(), ns);
    auto ratio = [](const char* a, const char* b) {
        const double x = gBestPerText[a], y = gBestPerText[b];
        return y > 0 ? x / y : 0.0;
    };
    std::printf("precise layout / plain measure (peer, goal <= 1):  %.2f\n", ratio("precise layout", "plain measure (peer)"));
    std::printf("precise layout / line and blank scan (floor):      %.2f\n",
                ratio("precise layout", "line and blank scan (floor)"));
    std::printf("precise draw / plain draw (peer):                  %.2f\n", ratio("precise draw", "plain draw (peer)"));
    return 0;
}
