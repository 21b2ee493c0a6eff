// The checks the document fuzzers make of any input, in either form: a document that fails to
// load leaves an empty document that still works; one that loads saves in the form it was read
// in, and what it saves loads again and saves to the same bytes; the same bytes can be pasted and
// merged into it.
#pragma once

#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzcheck {

inline std::string Save(TVelaPanel& panel)
{
    TMemoryStream out;
    auto filer = panel.CreateFiler(&out, fpSaving, panel.SaveAsBinary);
    panel.SaveToFiler(*filer, false);
    filer->SetBinary(false);  // a binary section ends with its end-of-data record
    return out.Data();
}

inline bool Load(TVelaPanel& panel, const std::string& bytes, TVelaLoadMode mode)
{
    TMemoryStream in(bytes);
    auto filer = panel.CreateFiler(&in, fpLoading, false);
    try {
        return panel.LoadFromFiler(*filer, mode);
    } catch (const Exception&) {
        return false;
    }
}

[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// mustBeBinary: the input is a binary document, which must be saved in binary again (any other
// input may be either: a text stream can switch to binary).
inline void CheckDocument(const std::string& bytes, bool mustBeBinary)
{
    TVelaPanel panel;
    if (!Load(panel, bytes, ldDocument)) {
        if (panel.Schemes()->ChildCount() != 1 || panel.Layers()->ChildCount() != 1)
            Fail("a failed load did not leave an empty document");
        return;
    }
    if (mustBeBinary && !panel.SaveAsBinary)
        Fail("a binary document is not saved in binary");
    const std::string first = Save(panel);
    TVelaPanel again;
    if (!Load(again, first, ldDocument))
        Fail("a saved document did not load again");
    if (Save(again) != first)
        Fail("a saved document saved differently after loading it again");
    Load(panel, bytes, ldClipboard);
    Load(panel, bytes, ldMerge);
}

}  // namespace fuzzcheck
