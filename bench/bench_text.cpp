// Precise text layout: the time to lay out the text of one text shape (prepare the formatter,
// convert the text, wrap it into lines and measure the block), over the texts of 1000 shapes.
// Peer: Qt's own word-wrapped measuring of the same texts in the same font and wrap width
// (QFontMetricsF::boundingRect with Qt::TextWordWrap, one metrics object kept, as our width tables
// are), and Qt's word-wrapped drawing (QPainter::drawText into a rectangle) for the drawing. Floor:
// one scan over the same bytes that only splits at line breaks and blanks.
#include "BenchUtil.h"
#include "VelaControls/TextFormator.h"
#include "platform/CodePage.h"
#include "platform/GuiApp.h"
#include "platform/Graphics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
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

// The document's font as Qt takes it: Arial at a 16-pixel character height, without kerning and
// hinting, as the formatter measures it.
QFont PeerFont()
{
    EnsureGuiApplication();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kEmPx);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Qt's texts are its own strings: converted once, as our bytes are converted per text above.
const std::vector<QString>& PeerTexts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> v;
        for (const std::string& t : Texts())
            v.push_back(QString::fromUtf8(t.data(), qsizetype(t.size())));
        return v;
    }();
    return texts;
}

template <class F>
void TimePeerTexts(benchmark::State& state, const std::string& name, F&& each)
{
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const QString& text : PeerTexts())
            each(text);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(ns / 1e9);
        Record(name, state, ns);
    }
}

void BM_QtMeasure(benchmark::State& state)
{
    const QFontMetricsF metrics(PeerFont());
    const QRectF wrap(0, 0, kWrapPx, 1e6);
    TimePeerTexts(state, "Qt measure", [&](const QString& text) {
        QRectF r = metrics.boundingRect(wrap, Qt::TextWordWrap | Qt::TextExpandTabs, text);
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

void BM_QtDraw(benchmark::State& state)
{
    const QFont font = PeerFont();
    QImage img(kWrapPx + 20, 160, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    const QRectF r(10, 10, kWrapPx, 140);
    TimePeerTexts(state, "Qt draw", [&](const QString& text) {
        p.drawText(r, Qt::TextWordWrap | Qt::TextExpandTabs, text);
    });
}

}  // namespace

BENCHMARK(BM_PreciseLayout)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtMeasure)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitFloor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreciseDraw)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%zu texts, %d px font, wrapped at %d px; best time per text:\n", Texts().size(), kEmPx, kWrapPx);
    for (const auto& [name, ns] : gBestPerText)
        std::printf("  %-30s %10.0f ns\n", name.c_str(), ns);
    auto best = [](const char* name) {
        auto it = gBestPerText.find(name);
        return it == gBestPerText.end() ? 0.0 : it->second;
    };
    TMeasureLines lines;
    lines.Add("text layout", best("precise layout"), "Qt word-wrapped measure", best("Qt measure"), "ns per text",
              "<= 1");
    lines.Add("text layout", best("precise layout"), "line and blank scan (floor)",
              best("line and blank scan (floor)"), "ns per text");
    lines.Add("text drawing", best("precise draw"), "Qt word-wrapped drawText", best("Qt draw"), "ns per text",
              "<= 1");
    lines.Print();
    return 0;
}
