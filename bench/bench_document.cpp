// Loading and saving a whole document of 100 000 plain controls (default properties and a Hint),
// beside the filer's bare line split of the same bytes (the floor: every loader reads that much),
// and the same document in the binary form, whose load, save and size are set against the text's.
#include "BenchUtil.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/BlockPool.h"
#include "Velart.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

namespace {

int ControlCount() { return BenchTiny() ? 1000 : 100000; }

// The document as the engine writes it.
const std::string& Document()
{
    static const std::string doc = [] {
        TVelaPanel panel;
        for (int i = 0; i < ControlCount(); ++i) {
            auto* c = panel.CreateControl<TVelaControl>((i % 100) * 3000, (i / 100) * 3000, 2500, 2500);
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
        size_t before = (mallinfo2().uordblks + BlockPool::BytesInUse());
        stream.SetPosition(0);
        state.ResumeTiming();
        auto filer = panel.CreateFiler(&stream, fpLoading, false);
        panel.LoadFromFiler(*filer, ldDocument);
        state.PauseTiming();
        g_liveAfterLoad[binary] = (mallinfo2().uordblks + BlockPool::BytesInUse()) - before;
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
    lines.Add("text load", loadMs, "filer line split (floor)", floorMs, "ms", "<= 5, < 1 s");
    lines.Add("text save", saveMs, "filer line split (floor)", floorMs, "ms", "<= 3, < 1 s");
    lines.Add("binary file size", binMb, "the text file", mb, "MB", "<= 0.6");
    lines.Add("binary load", binLoadMs, "the text load", loadMs, "ms", "<= 0.5");
    lines.Add("binary save", binSaveMs, "the text save", saveMs, "ms", "<= 0.7");
    lines.Add("heap held by the document loaded from text", g_liveAfterLoad[0] / 1048576.0, "the text file", mb, "MB");
    lines.Add("heap held by the document loaded from binary", g_liveAfterLoad[1] / 1048576.0, "the binary file",
              binMb, "MB");
    lines.Print();
    benchmark::Shutdown();
    return 0;
}
