// Whole documents in the text format, loaded into a panel. A document that loads must save, and
// what it saves must load again and save to the same bytes.
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "Velart.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Save(TVelaPanel& panel)
{
    TMemoryStream out;
    auto filer = panel.CreateFiler(&out, fpSaving, false);
    panel.SaveToFiler(*filer, false);
    return out.Data();
}

bool Load(TVelaPanel& panel, const std::string& bytes, TVelaLoadMode mode)
{
    TMemoryStream in(bytes);
    auto filer = panel.CreateFiler(&in, fpLoading, false);
    try {
        return panel.LoadFromFiler(*filer, mode);
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeVelart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    TVelaPanel panel;
    if (!Load(panel, bytes, ldDocument)) {
        // A failed load leaves an empty document that still works.
        if (panel.Schemes()->ChildCount() != 1 || panel.Layers()->ChildCount() != 1)
            std::abort();
        return 0;
    }
    std::string first = Save(panel);
    TVelaPanel again;
    if (!Load(again, first, ldDocument)) {
        std::fprintf(stderr, "a saved document did not load again\n");
        std::abort();
    }
    if (Save(again) != first) {
        std::fprintf(stderr, "a saved document saved differently after loading it again\n");
        std::abort();
    }
    // The same content pasted and merged into the loaded document.
    Load(panel, bytes, ldClipboard);
    Load(panel, bytes, ldMerge);
    return 0;
}
