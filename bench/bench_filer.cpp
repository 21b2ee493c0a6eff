// Reading lines with the document filer, beside a bare memchr line split of the same buffer
// (the floor), and property lookup by name beside std::map.
#include "BenchUtil.h"
#include "VelaProps/PropList.h"
#include "VelaProps/ValueProps.h"
#include "VelaFormat/Filer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Made once and shared by both line readers. Every object adds ten lines with CRLF ends and varied
// indents, so a reader has spaces and carriage returns to strip. The size is tested before each
// object, so the text passes the target by less than one object plus the closing line.
const std::string& Document()
{
    static const std::string doc = [] {
        size_t target = BenchTiny() ? 64 * 1024 : 50u * 1024 * 1024;
        std::string d = "document Bench\r\n";
        int i = 0;
        while (d.size() < target) {
            std::string n = std::to_string(i++);
            d.append("  object Box").append(n).append(": TVelaBox\r\n");
            d.append("    Height = 20000\r\n    Hint = (\r\n      'Hint text ").append(n).append("' )\r\n");
            d.append("    ID = ").append(n).append("\r\n    Layer = Layer1\r\n    Left = 10000\r\n");
            d.append("    Top = 5000\r\n    Width = 40000\r\n  end\r\n");
        }
        d += "end\r\n";
        return d;
    }();
    return doc;
}


// The floor does the least a line reader must: find the newline, strip the leading spaces and the
// carriage return, and copy the rest into a string whose storage is reused from line to line.
void BM_MemchrLineSplit(benchmark::State& state)
{
    const std::string& doc = Document();
    size_t lines = 0;
    for (auto _ : state) {
        const char* p = doc.data();
        const char* e = p + doc.size();
        lines = 0;
        std::string line;
        while (p < e) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(e - p)));
            // A last line without a newline runs to the end of the buffer, and p is then set to e,
            // which ends the loop.
            const char* end = nl ? nl : e;
            while (p < end && *p == ' ')
                ++p;
            // The comparison counts as 1 when a carriage return ends the line: "end\r" has 4
            // characters and gives 3. Testing end > p first keeps an empty line from looking at
            // the character before it.
            line.assign(p, size_t(end - p - (end > p && end[-1] == '\r')));
            benchmark::DoNotOptimize(line.data());
            ++lines;
            p = nl ? nl + 1 : e;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * doc.size()));
    state.counters["lines"] = double(lines);
}

void BM_FilerReadLine(benchmark::State& state)
{
    const std::string& doc = Document();
    TMemoryStream stream(doc);
    for (auto _ : state) {
        // The previous pass left the stream at its end, so it is rewound and given a new filer.
        // The stream itself is made once, outside the timing.
        stream.SetPosition(0);
        TVelaFiler filer(&stream);
        std::string line;
        while (filer.ReadLine(line))
            benchmark::DoNotOptimize(line.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * doc.size()));
}

// The count of 40 is repeated in BM_StdMapFind's loop. With fewer names the remaining entries
// would be null, and building a std::string from one is undefined.
const char* const kNames[40] = {
    "AlphaMode", "Anchor", "AutoSize", "BackColor", "Brush", "Caption", "Cursor", "Data", "Enabled", "Font",
    "Height", "Hint", "ID", "Layer", "Left", "LineCap", "Margin", "Name", "Opacity", "Pen",
    "Picture", "Points", "Precise", "Reference", "Rotation", "Scale", "Selectable", "ShowHint", "Stretch", "Style",
    "Tag", "Text", "Top", "Transparency", "UserData", "Vertical", "Visible", "Width", "WordWrap", "ZOrder"};

void BM_PropListByName(benchmark::State& state)
{
    TPropList list(nullptr);
    for (const char* n : kNames)
        new TIntProp(&list, n);
    // The keys are made beforehand so that the loop times the lookup and not the building of
    // strings.
    std::vector<std::string> keys(std::begin(kNames), std::end(kNames));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.ByName(keys[i]));
        // 7 and 40 have no common factor, so the steps 0, 7, 14, 21, 28, 35, 2 and so on reach all
        // 40 names before repeating, without asking for neighbours in turn.
        i = (i + 7) % keys.size();
    }
}

// Uses the same names, key type and visiting order as BM_PropListByName, so the two differ only in
// the container searched.
void BM_StdMapFind(benchmark::State& state)
{
    std::map<std::string, int> map;
    for (int k = 0; k < 40; ++k)
        map[kNames[k]] = k;
    std::vector<std::string> keys(std::begin(kNames), std::end(kNames));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(keys[i]));
        i = (i + 7) % keys.size();
    }
}

}  // namespace

BENCHMARK(BM_MemchrLineSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilerReadLine)->Unit(benchmark::kMillisecond);
// The lookups keep the library's default unit, nanoseconds, and the document passes use
// milliseconds. The unit labels in main must change along with these.
BENCHMARK(BM_PropListByName);
BENCHMARK(BM_StdMapFind);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    TMeasureLines lines;
    // The division is between integers and rounds down, so a document slightly over 50 MB is
    // labelled 50.
    lines.Add("reading the lines of a " + std::to_string(Document().size() / 1048576) + " MB document",
              reporter.Time("BM_FilerReadLine"), "memchr line split (floor)", reporter.Time("BM_MemchrLineSplit"), "ms",
              "<= 2");
    lines.Add("property lookup by name", reporter.Time("BM_PropListByName"), "std::map::find",
              reporter.Time("BM_StdMapFind"), "ns", "<= 1.5");
    benchmark::Shutdown();
    lines.Print();
    return 0;
}
