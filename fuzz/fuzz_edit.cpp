// Any bytes as a `velart edit` script, run on a small document of two boxes, a group of two more,
// a curve, a text and a connector between the first boxes. Whatever the script does, nothing may
// crash, hang or leak; undoing every step it took gives back the document's saved bytes, and
// redoing them all gives back the edited document's. With FUZZ_EDIT_DUMP=FILE a mismatch writes
// what undo or redo gave to FILE and what it should have given to FILE.wanted.
#include "DocumentRoundTrip.h"
#include "VelaBase/Group.h"
#include "VelaControls/Box.h"
#include "VelaControls/Curve.h"
#include "VelaControls/Text.h"
#include "Velart.h"
#include "tools/velart/Edit.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The document as saved, every control with its ID (as the editor writes it).
std::string BaseDocument()
{
    TVelaPanel panel;
    TVelaCustomScheme* s = panel.ActiveScheme();
    auto place = [&](TVelaControl* c, const char* name, TRect r) {
        c->SetName(name);
        c->PlaceAt(r);
        return c;
    };
    place(TVelaControl::Create<TVelaBox>(&panel, s, panel.ActiveLayer()), "A", {10000, 10000, 50000, 40000});
    place(TVelaControl::Create<TVelaBox>(&panel, s, panel.ActiveLayer()), "B", {120000, 60000, 170000, 90000});
    auto* g = place(TVelaControl::Create<TVelaGroup>(&panel, s, panel.ActiveLayer()), "G", {10000, 100000, 90000, 140000});
    place(TVelaControl::Create<TVelaBox>(&panel, g, panel.ActiveLayer()), "C", {10000, 100000, 40000, 130000});
    place(TVelaControl::Create<TVelaBox>(&panel, g, panel.ActiveLayer()), "D", {50000, 110000, 90000, 140000});
    auto* curve = TVelaControl::Create<TVelaCurve>(&panel, s, panel.ActiveLayer());
    curve->SetName("K");
    curve->AssignPointsArrays({{100000, 100000}, {120000, 80000}, {150000, 140000}, {180000, 110000}, {190000, 130000}},
                              {ptNode, ptControl, ptControl, ptNode, ptEndNode});
    auto* t = place(TVelaControl::Create<TVelaText>(&panel, s, panel.ActiveLayer()), "T", {60000, 10000, 160000, 40000});
    static_cast<TVelaText*>(t)->SetText("Fuzzed\nedits");
    const std::string failure = RunEditScript(panel, "connect A B L");
    if (!failure.empty())
        fuzzcheck::Fail(failure.c_str());
    panel.History()->Clear();
    return fuzzcheck::Save(panel);
}

const std::string& Base()
{
    static const std::string base = BaseDocument();
    return base;
}

// Scripts that double the document again and again make work without bound by design: copies of
// copies are left to the tests.
bool TooManyPastes(const std::string& script)
{
    int pastes = 0;
    for (size_t at = script.find("paste"); at != std::string::npos; at = script.find("paste", at + 1))
        ++pastes;
    return pastes > 3;
}

void Write(const std::string& path, const std::string& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void Expect(const std::string& got, const std::string& wanted, const char* what)
{
    if (got == wanted)
        return;
    if (const char* dump = std::getenv("FUZZ_EDIT_DUMP")) {
        Write(dump, got);
        Write(std::string(dump) + ".wanted", wanted);
    }
    fuzzcheck::Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeVelart();
    TVelaPanel again;
    if (!fuzzcheck::Load(again, Base(), ldDocument) || fuzzcheck::Save(again) != Base())
        fuzzcheck::Fail("the base document does not load back to its own bytes");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2000)
        return 0;
    const std::string script(reinterpret_cast<const char*>(data), size);
    if (TooManyPastes(script))
        return 0;
    TVelaPanel panel;
    if (!fuzzcheck::Load(panel, Base(), ldDocument))
        fuzzcheck::Fail("the base document did not load");
    RunEditScript(panel, script);  // a command that cannot run ends the script: what ran stays
    while (panel.History()->Redo()) {
    }
    const std::string edited = fuzzcheck::Save(panel);
    int steps = 0;
    while (panel.History()->Undo())
        ++steps;
    Expect(fuzzcheck::Save(panel), Base(), "undoing every step did not give back the document");
    while (steps-- > 0)
        if (!panel.History()->Redo())
            fuzzcheck::Fail("a step undone cannot be redone");
    Expect(fuzzcheck::Save(panel), edited, "redoing every step did not give back the edited document");
    return 0;
}
