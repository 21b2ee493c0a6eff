// Whole documents in the binary format, loaded into a panel. The input is the records after the
// signature line (an input that brings its own signature is taken as it is). A load that fails
// leaves an empty document of one scheme and one layer; a document that loads is saved in binary
// again, and what it saves must load and save to the same bytes.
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

const std::string kSignature = "velabinary\r\n";

std::string Save(TVelaPanel& panel)
{
    TMemoryStream out;
    auto filer = panel.CreateFiler(&out, fpSaving, panel.SaveAsBinary);
    panel.SaveToFiler(*filer, false);
    filer->SetBinary(false);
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
    if (bytes.compare(0, kSignature.size(), kSignature) != 0)
        bytes.insert(0, kSignature);
    TVelaPanel panel;
    if (!Load(panel, bytes, ldDocument)) {
        // A failed load leaves an empty document that still works.
        if (panel.Schemes()->ChildCount() != 1 || panel.Layers()->ChildCount() != 1)
            std::abort();
        return 0;
    }
    if (!panel.SaveAsBinary) {
        std::fprintf(stderr, "a binary document is not saved in binary\n");
        std::abort();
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
