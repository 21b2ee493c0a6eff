// Controls as object blocks of the document format.
#include "VelaBase/Control.h"

#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaUtils/Filer.h"
#include "VelaUtils/TextFormat.h"

#include <exception>

void TVelaControl::WriteToFiler(TVelaFiler& filer, const std::string& indent)
{
    TVelaFiler::TWriteScope batch(filer);
    std::string computed;
    const std::string& name = FName->OnGetValue ? (computed = Name()) : FName->StoredValue();
    filer.WriteObjectStart(indent, name, ClassName());
    std::string inner;
    inner.reserve(indent.size() + 2);
    inner.append(indent).append("  ");
    FProps.SaveProps(filer, inner, false);
    for (TVelaControl* c : FChildren)
        c->WriteToFiler(filer, inner);
    filer.WriteBlockEnd(indent);
    filer.SetSaved(filer.Saved() + 1);
}

void TVelaControl::ReadFromFiler(TVelaFiler& filer)
{
    if (FOwner)
        FOwner->BeginLoading();
    SetStateFlag(csLoading, true);
    FLayerProp->ForgetTaken();
    // The owner's loading level closes on every path; when it is the outermost, its end applies
    // the deferred values, whose errors are raised unless another error is on its way already.
    struct Guard {
        TVelaControl* C;
        int Uncaught = std::uncaught_exceptions();
        ~Guard() noexcept(false)
        {
            C->SetStateFlag(csLoading, false);
            C->FLayerProp->ForgetTaken();
            if (!C->FOwner)
                return;
            if (std::uncaught_exceptions() == Uncaught) {
                C->FOwner->EndLoading();
                return;
            }
            try {
                C->FOwner->EndLoading();
            } catch (...) {
            }
        }
    } guard{this};
    {
        TPropList::TDeferredLoading loading(FProps, FOwner ? &FOwner->RefList() : nullptr);
        ReadBody(filer);
    }
    SendNotify(nkLoadDone);
}

void TVelaControl::ReadBody(TVelaFiler& filer)
{
    std::string_view line;
    while (filer.ReadLineView(line)) {
        if (MatchesKeyword(line, kwEnd))
            break;
        if (MatchesKeyword(line, kwObject)) {
            if (FOwner)
                FOwner->LoadControl(filer, this, line, false);
            else
                filer.SkipBlock();
        } else {
            FProps.LoadProp(filer, line, true);
        }
    }
}
