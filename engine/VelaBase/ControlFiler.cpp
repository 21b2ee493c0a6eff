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
    const std::string& name = NameProp()->OnGetValue ? (computed = Name()) : NameProp()->StoredValue();
    filer.BeginObject(name, ClassName());
    FProps.SaveProps(filer, filer.SaveAllProps);
    for (TVelaControl* c : FChildren)
        c->WriteToFiler(filer);
    filer.WriteEnd();
    filer.SetSaved(filer.Saved() + 1);
}


void TVelaControl::ReadFromFiler(TVelaFiler& filer)
{
    TVelaLoadingLevel loading(FOwner);
    {
        TStateFlagScope reading(*this, csLoading);
        TPropList::TDeferredLoading deferred(FProps, FOwner ? &FOwner->RefList() : nullptr);
        ReadBody(filer);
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
            if (Parent.FOwner)
                Parent.FOwner->LoadControl(f, &Parent, header, false);
            else
                f.SkipBlock();
        }
        TVelaControl& Parent;
    } children(*this);
    FProps.ReadStatements(filer, &children);
}
