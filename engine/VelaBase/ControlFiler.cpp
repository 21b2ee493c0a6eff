// Controls as object blocks of the document format.
#include "VelaBase/Control.h"

#include "VelaBase/Panel.h"
#include "VelaBase/Layers.h"
#include "VelaBase/RefProps.h"
#include "VelaFormat/Filer.h"

// Children are written inside the parent's own block, after its properties and before its end
// statement, so ReadBody later meets them as nested object statements.
void TVelaControl::WriteToFiler(TVelaFiler& filer)
{
    TVelaFiler::TWriteScope batch(filer);
    // Declared outside the expression because the view below may point into it; a temporary would
    // be gone before BeginObject reads the name.
    std::string computed;
    const std::string_view name = NameProp()->HasOnGetValue() ? (computed = Name()) : NameProp()->StoredValue();
    filer.BeginObject(name, ClassName());
    FProps.SaveProps(filer, filer.SaveAllProps);
    for (TVelaControl* c : FChildren)
        c->WriteToFiler(filer);
    filer.WriteEnd();
    filer.SetSaved(filer.Saved() + 1);
}


// Expects the object's header statement to be consumed already, as CopyControlData does, and reads
// the rest of the block.
void TVelaControl::ReadFromFiler(TVelaFiler& filer)
{
    TVelaLoadingLevel loading(FOwner);
    {
        TStateFlagScope reading(*this, csLoading);
        TPropList::TDeferredLoading deferred(FProps, FOwner ? &FOwner->RefList() : nullptr);
        // Declared last and ended by hand, so settling still runs inside the loading state and the
        // deferred scope.
        TQuietLoad quiet(*this);
        ReadBody(filer);
        quiet.End();
    }
    SendNotify(nkLoadDone);
    loading.End();
}

void TVelaControl::ReadBody(TVelaFiler& filer)
{
    // The properties' statements go to the list, the objects among them become children.
    struct TChildren final : TPropList::TObjectReader {
        explicit TChildren(TVelaControl& parent) : Parent(parent) {}
        void ReadObject(TVelaFiler& f, const TVelaStatement& header) override
        {
            // Without an owner nothing can create the child, but its block must still be passed
            // over for the next statement to be found.
            if (Parent.FOwner)
                Parent.FOwner->LoadControl(f, &Parent, header, false);
            else
                f.SkipBlock();
        }
        TVelaControl& Parent;
    } children(*this);
    FProps.ReadStatements(filer, &children);
}

TVelaControl::TQuietLoad::TQuietLoad(TVelaControl& control) : FControl(control)
{
    // Inside another quiet load of the control this scope leaves everything to that one.
    if (control.FProps.IsLoadingQuietly()) {
        FOpen = false;
        return;
    }
    FLayerTaken = control.FLayerTakenQuietly;
    FId = control.ID();
    FWidth = control.Width();
    FHeight = control.Height();
    // Without the list, changes take the ordinary way and End has only the layer flag to restore.
    if (control.ChangesGoUnheard() && control.LoadsQuietly())
        FList.emplace(control.FProps, true);
    control.FLayerTakenQuietly = false;
}

TVelaControl::TQuietLoad::~TQuietLoad() noexcept(false)
{
    if (FOpen)
        CloseAtScopeEnd([this] { End(); });
}

void TVelaControl::TQuietLoad::End()
{
    if (!FOpen)
        return;
    // Cleared before the work, so that a throw while settling does not make the destructor run End
    // again.
    FOpen = false;
    FControl.FLayerTakenQuietly = FLayerTaken;
    if (!FList)
        return;
    // Read first, because the reset destroys the list that knows it.
    const bool stored = FList->Stored();
    FList.reset();  // what settling changes takes the ordinary way
    if (stored)
        FControl.SettleQuietLoad(FId, FWidth, FHeight);
}

// Returning true means the value is dealt with here; false leaves it to the caller.
bool TVelaControl::TakeDeferredValue(TPropList*, TCustomProp* prop, const TVariant& value)
{
    if (prop != LayerProp())
        return false;
    if (FLayerTakenQuietly)
        return true;  // the first Layer line of the block stands
    TVelaLayers* layers = FOwner ? FOwner->Layers() : nullptr;
    if (FLayer || LayerProp()->HasOnGetValue() || !layers)
        return false;
    TVelaLayer* layer = layers->LayerByName(value.Type() == TVarType::varString ? value.StringRef() : value.AsString());
    if (!layer || layer->ReadOnly() || !layer->Moveable() || !layer->Resizable())
        return false;
    SetLayer(layer);
    FLayerTakenQuietly = true;
    return true;
}

// Makes up for what unheard changes skipped. Only a size that the load changed is corrected: 40
// before and 0 after becomes 1, while a 0 that was there before stays.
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
