// Loading and saving a whole document of 100 000 plain controls (default properties and a Hint),
// beside the filer's bare line split of the same bytes (the floor: every loader reads that much),
// and the same document in the binary form, whose load, save and size are set against the text's.
// The heap the loaded document holds is set against its file and against the heap of the scene a
// Qt program would keep instead: a QGraphicsScene with a QGraphicsRectItem for each control.
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/BlockPool.h"
#include "Velart.h"
#include "platform/forms/Forms.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

int ControlCount() { return BenchTiny() ? 1000 : 100000; }

// Where control i of the document lies.
TRect ControlRect(int i)
{
    const int32_t left = (i % 100) * 3000, top = (i / 100) * 3000;
    return {left, top, left + 2500, top + 2500};
}

// The document as the engine writes it.
const std::string& Document()
{
    static const std::string doc = [] {
        TVelaPanel panel;
        for (int i = 0; i < ControlCount(); ++i) {
            const TRect r = ControlRect(i);
            auto* c = panel.CreateControl<TVelaControl>(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
            c->SetName("Box" + std::to_string(i + 1));
            c->SetHint("Box number " + std::to_string(i + 1));
        }
        TMemoryStream out;
        auto filer = panel.CreateFiler(&out, fpSaving, false);
        panel.SaveToFiler(*filer, false);
        return out.Data();
    }();
    return doc;
}

// The same document in the binary form.
const std::string& BinaryDocument()
{
    static const std::string doc = [] {
        TVelaPanel panel;
        TMemoryStream in(Document());
        panel.LoadFromFiler(*panel.CreateFiler(&in, fpLoading, false), ldDocument);
        panel.SaveAsBinary = true;
        TMemoryStream out;
        auto filer = panel.CreateFiler(&out, fpSaving, true);
        panel.SaveToFiler(*filer, false);
        filer->SetBinary(false);
        return out.Data();
    }();
    return doc;
}

// The heap the loaded document holds, per form: text and binary.
size_t g_liveAfterLoad[2] = {0, 0};

// Each pass rewinds the stream and starts a new filer, so every pass reads the whole document. The
// count restarts too, and the counter shows the lines of one pass.
void BM_FilerLineSplit(benchmark::State& state)
{
    const std::string& doc = Document();
    TMemoryStream stream(doc);
    size_t lines = 0;
    for (auto _ : state) {
        stream.SetPosition(0);
        TVelaFiler filer(&stream);
        std::string line;
        lines = 0;
        while (filer.ReadLine(line)) {
            benchmark::DoNotOptimize(line.data());
            ++lines;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * doc.size()));
    state.counters["lines"] = double(lines);
}

void LoadDocument(benchmark::State& state, const std::string& doc, bool binary)
{
    TMemoryStream stream(doc);
    TVelaPanel panel;
    for (auto _ : state) {
        state.PauseTiming();
        panel.NewDocument();  // freeing the last copy is not part of loading
        const size_t before = HeldHeapBytes();
        stream.SetPosition(0);
        state.ResumeTiming();
        auto filer = panel.CreateFiler(&stream, fpLoading, false);
        panel.LoadFromFiler(*filer, ldDocument);
        state.PauseTiming();
        g_liveAfterLoad[binary] = HeldHeapBytes() - before;
        state.ResumeTiming();
    }
    if (panel.ActiveScheme()->ChildCount() != ControlCount())
        state.SkipWithError("the document did not load whole");
    state.SetBytesProcessed(int64_t(state.iterations() * doc.size()));
}

// A document is saved in the form it was loaded in.
void SaveDocument(benchmark::State& state, const std::string& doc)
{
    TVelaPanel panel;
    {
        TMemoryStream in(doc);
        auto filer = panel.CreateFiler(&in, fpLoading, false);
        panel.LoadFromFiler(*filer, ldDocument);
    }
    TMemoryStream out;
    out.Data().reserve(doc.size());
    for (auto _ : state) {
        out.Clear();
        auto filer = panel.CreateFiler(&out, fpSaving, panel.SaveAsBinary);
        panel.SaveToFiler(*filer, false);
        filer->SetBinary(false);
    }
    if (out.Data() != doc)
        state.SkipWithError("the saved document differs from the one loaded");
    state.SetBytesProcessed(int64_t(state.iterations() * doc.size()));
}

// The corner of the document that a first query asks for, as a first paint of a window would.
constexpr TRect kCorner{0, 0, 10000, 10000};

// The heap the document loaded from text holds once a first query of the corner has built its
// paint index.
size_t QueriedDocumentHeap()
{
    TMemoryStream in(Document());
    const size_t before = HeldHeapBytes();
    TVelaPanel panel;
    panel.LoadFromFiler(*panel.CreateFiler(&in, fpLoading, false), ldDocument);
    TVelaCustomScheme* scheme = panel.ActiveScheme();
    std::vector<TVelaControl*> found;
    scheme->PaintIndex().Meeting(*scheme, kCorner, found);
    const size_t held = HeldHeapBytes() - before;
    return found.empty() ? 0 : held;
}

// The heap a QGraphicsScene (with its default index) holds for a QGraphicsRectItem on each
// control's rectangle: as the items were added, and after a first query of the corner, which
// builds the scene's index as it builds the document's paint index.
void SceneHeap(size_t& added, size_t& queried)
{
    const size_t before = MallocBytes();
    auto scene = std::make_unique<QGraphicsScene>();
    for (int i = 0; i < ControlCount(); ++i) {
        const TRect r = ControlRect(i);
        scene->addRect(QRectF(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
    }
    added = MallocBytes() - before;
    const bool found = !scene->items(QRectF(kCorner.Left, kCorner.Top, kCorner.Right, kCorner.Bottom)).empty();
    queried = found ? MallocBytes() - before : 0;
}

void BM_LoadDocument(benchmark::State& state) { LoadDocument(state, Document(), false); }
void BM_SaveDocument(benchmark::State& state) { SaveDocument(state, Document()); }
void BM_LoadBinaryDocument(benchmark::State& state) { LoadDocument(state, BinaryDocument(), true); }
void BM_SaveBinaryDocument(benchmark::State& state) { SaveDocument(state, BinaryDocument()); }

}  // namespace

BENCHMARK(BM_FilerLineSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinaryDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBinaryDocument)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    EnsureWidgetApplication();
    InitializeVelart();
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floorMs = reporter.Time("BM_FilerLineSplit"), loadMs = reporter.Time("BM_LoadDocument"),
                 saveMs = reporter.Time("BM_SaveDocument");
    const double mb = Document().size() / 1048576.0;
    const double binLoadMs = reporter.Time("BM_LoadBinaryDocument"), binSaveMs = reporter.Time("BM_SaveBinaryDocument");
    const double binMb = BinaryDocument().size() / 1048576.0;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("document: %d controls, %.1f MB of text, %.1f MB binary; peak RSS of the run: %.1f MB\n",
                ControlCount(), mb, binMb, ru.ru_maxrss / 1024.0);
    TMeasureLines lines;
    lines.Add("text load", loadMs, "filer line split (floor)", floorMs, "ms", "<= 3, < 1 s");
    lines.Add("text save", saveMs, "filer line split (floor)", floorMs, "ms", "<= 3, < 1 s");
    lines.Add("binary file size", binMb, "the text file", mb, "MB", "<= 0.6");
    lines.Add("binary load", binLoadMs, "the text load", loadMs, "ms", "<= 0.7");
    lines.Add("binary save", binSaveMs, "the text save", saveMs, "ms", "<= 0.7");
    const double textHeapMb = g_liveAfterLoad[0] / 1048576.0;
    lines.Add("heap held by the document loaded from text", textHeapMb, "the text file", mb, "MB", "<= 3");
    lines.Add("heap held by the document loaded from binary", g_liveAfterLoad[1] / 1048576.0, "the binary file",
              binMb, "MB");
    size_t sceneAdded = 0, sceneQueried = 0;
    SceneHeap(sceneAdded, sceneQueried);
    lines.Add("heap held by the document loaded from text", textHeapMb,
              "QGraphicsScene with as many QGraphicsRectItems", sceneAdded / 1048576.0, "MB", "<= 1");
    lines.Add("the same after a first query has built the indexes", QueriedDocumentHeap() / 1048576.0,
              "QGraphicsScene", sceneQueried / 1048576.0, "MB");
    lines.Print();
    benchmark::Shutdown();
    return 0;
}
