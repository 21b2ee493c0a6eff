// Controls as object blocks of the document format.
#include "VelaBase/Control.h"

#include "VelaBase/Panel.h"
#include "VelaBase/Layers.h"
#include "VelaBase/RefProps.h"
#include "VelaFormat/Filer.h"

void TVelaControl::WriteToFiler(TVelaFiler& filer)
{
    TVelaFiler::TWriteScope batch(filer);
    std::string computed;
    const std::string& name = FName->OnGetValue ? (computed = Name()) : FName->StoredValue();
    filer.BeginObject(name, ClassName());
    FProps.SaveProps(filer, false);
    for (TVelaControl* c : FChildren)
        c->WriteToFiler(filer);
    filer.WriteEnd();
    filer.SetSaved(filer.Saved() + 1);
}

namespace {

// The owner's loading level around a control's block. It closes on every path; when it is the
// outermost, its end applies the deferred values, whose errors are raised on the normal way out
// (End) and dropped on the way out of another error.
class TControlLoading {
public:
    explicit TControlLoading(TVelaPanel* owner) : FOwner(owner)
    {
        if (FOwner)
            FOwner->BeginLoading();
    }
    ~TControlLoading()
    {
        try {
            End();
        } catch (...) {
        }
    }
    void End()
    {
        if (FOwner) {
            TVelaPanel* owner = FOwner;
            FOwner = nullptr;
            owner->EndLoading();
        }
    }
    TControlLoading(const TControlLoading&) = delete;
    TControlLoading& operator=(const TControlLoading&) = delete;

private:
    TVelaPanel* FOwner;
};

}  // namespace

void TVelaControl::ReadFromFiler(TVelaFiler& filer)
{
    TControlLoading loading(FOwner);
    {
        TStateFlagScope reading(*this, csLoading);
        TPropList::TDeferredLoading deferred(FProps, FOwner ? &FOwner->RefList() : nullptr);
        TQuietLoad quiet(*this);
        ReadBody(filer);
        quiet.End();
    }
    SendNotify(nkLoadDone);
    loading.End();
}

void TVelaControl::ReadBody(TVelaFiler& filer)
{
    TVelaStatement st;
    while (filer.ReadStatement(st)) {
        switch (st.Kind) {
        case skEnd:
            return;
        case skObject:
            if (FOwner)
                FOwner->LoadControl(filer, this, st, false);
            else
                filer.SkipBlock();
            break;
        default:
            FProps.LoadProp(filer, st, true);
            break;
        }
    }
}

TVelaControl::TQuietLoad::TQuietLoad(TVelaControl& control)
    : FControl(control), FLayerTaken(control.FLayerTakenQuietly), FId(control.ID()), FWidth(control.Width()),
      FHeight(control.Height())
{
    if (control.ChangesGoUnheard() && control.LoadsQuietly())
        FList.emplace(control.FProps, true);
    control.FLayerTakenQuietly = false;
}

TVelaControl::TQuietLoad::~TQuietLoad()
{
    try {
        End();
    } catch (...) {
    }
}

void TVelaControl::TQuietLoad::End()
{
    FControl.FLayerTakenQuietly = FLayerTaken;
    if (!FList)
        return;
    const bool stored = FList->Stored();
    FList.reset();  // what settling changes takes the ordinary way
    if (stored)
        FControl.SettleQuietLoad(FId, FWidth, FHeight);
}

bool TVelaControl::TakeDeferredValue(TPropList*, TCustomProp* prop, const TVariant& value)
{
    if (prop != FLayerProp)
        return false;
    if (FLayerTakenQuietly)
        return true;  // the first Layer line of the block stands
    TVelaLayers* layers = FOwner ? FOwner->Layers() : nullptr;
    if (FLayer || FLayerProp->OnGetValue || !layers)
        return false;
    TVelaLayer* layer = layers->LayerByName(value.Type() == TVarType::varString ? value.StringRef() : value.AsString());
    if (!layer || layer->ReadOnly() || !layer->Moveable() || !layer->Resizable())
        return false;
    SetLayer(layer);
    FLayerTakenQuietly = true;
    return true;
}

void TVelaControl::SettleQuietLoad(uint32_t idBefore, int32_t widthBefore, int32_t heightBefore)
{
    if (Width() != widthBefore && Width() <= 0)
        SetWidth(1);
    if (Height() != heightBefore && Height() <= 0)
        SetHeight(1);
    if (ID() != idBefore)
        KeepIdBooks(idBefore, false);
    if (!Selectable() && FOwner && FOwner->IsSelected(this))
        FOwner->Unselect(this);
    if (FOwner)
        FOwner->Document().NoteUnheardChange();
}
