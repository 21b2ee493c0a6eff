// Controls as object blocks of the document format.
#include "VelaBase/Control.h"

#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaUtils/Filer.h"
#include "VelaUtils/TextFormat.h"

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
    // the deferred values, whose errors are raised on the normal way out (End) and dropped on the
    // way out of another error.
    struct Guard {
        TVelaControl* C;
        bool Open = true;
        void End()
        {
            Open = false;
            C->SetStateFlag(csLoading, false);
            C->FLayerProp->ForgetTaken();
            if (C->FOwner)
                C->FOwner->EndLoading();
        }
        ~Guard()
        {
            if (!Open)
                return;
            try {
                End();
            } catch (...) {
            }
        }
    } guard{this};
    {
        TPropList::TDeferredLoading loading(FProps, FOwner ? &FOwner->RefList() : nullptr);
        // Values stored straight while nobody hears are noted as one change, also when the
        // block fails midway.
        struct Quiet {
            TVelaControl* C;
            ~Quiet()
            {
                C->FProps.QuietLoading = false;
                if (C->FProps.QuietValues) {
                    C->FProps.QuietValues = 0;
                    C->FOwner->Document().NoteUnheardChange();
                }
            }
        } quiet{this};
        FProps.QuietLoading = ChangesGoUnheard() && LoadsQuietly() && FProps.CanLoadQuietly();
        ReadBody(filer);
    }
    SendNotify(nkLoadDone);
    guard.End();
}

void TVelaControl::TakeLoadedName(std::string name)
{
    if (name == FName->StoredValue())
        return;
    if (ChangesGoUnheard() && LoadsQuietly() && !FProps.IsReadOnly(FName)) {
        FName->SetInitialValue(std::move(name));
        FOwner->Document().NoteUnheardChange();
    } else {
        SetName(name);
    }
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
