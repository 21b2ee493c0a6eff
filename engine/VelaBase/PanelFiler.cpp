// The panel's loading, saving and document copying.
#include "VelaBase/PanelFiler.h"

#include "VelaBase/Panel.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Layers.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "platform/SysUtils.h"

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace {

int CountSubtree(TVelaControl* root)
{
    int n = 0;
    TPassControlRec pass;
    for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass))
        ++n;
    return n;
}

int Depth(const TVelaControl* c)
{
    int n = 0;
    for (; c; c = c->Parent())
        ++n;
    return n;
}

}  // namespace

std::unique_ptr<TVelaFiler> TVelaPanelFiler::CreateFiler(TStream* stream, TVelaFilerProcess process, bool binary)
{
    auto filer = std::make_unique<TVelaFiler>(stream);
    filer->OnProgress = [this](void*, int progress, TVelaFilerProcess process) { DoProgress(progress, process); };
    if (process == fpSaving || process == fpCopying)
        filer->SetBinary(binary);
    FFilerProcess = process;
    return filer;
}

void TVelaPanelFiler::DoProgress(int progress, TVelaFilerProcess process)
{
    if (!FPanel.OnProgress)
        return;
    if (FFilerProcess == fpCopying) {
        // A copy saves into memory and reads that back: the two halves of one bar.
        if (process == fpLoading)
            FPanel.OnProgress(&FPanel, progress / 2 + 50, fpCopying);
        else if (process == fpSaving)
            FPanel.OnProgress(&FPanel, progress / 2, fpCopying);
    } else if (process == FFilerProcess) {
        FPanel.OnProgress(&FPanel, progress, process);
    }
}

bool TVelaPanelFiler::LoadFromFile(const std::string& fileName)
{
    TFileStream stream(fileName, TFileMode::fmOpenRead);
    auto filer = CreateFiler(&stream, fpLoading, false);
    return FPanel.LoadFromFiler(*filer, ldDocument);
}

bool TVelaPanelFiler::LoadFromFiler(TVelaFiler& filer, TVelaLoadMode mode)
{
    {
        // The loading level closes before recording resumes (it is made after the suspension).
        THistorySuspension suspend(mode == ldDocument ? FPanel.History() : nullptr);
        TVelaLoadingLevel scope(&FPanel);
        FLoadMode = mode;
        filer.SetTotal(filer.StreamSize());
        try {
            TVelaControl* parent = nullptr;
            if (mode == ldDocument) {
                FPanel.ClearDocument();
            } else if (mode == ldClipboard) {
                parent = FPanel.ActiveScheme();
                FPanel.UnselectAll();
            }
            TVelaStatement header;
            filer.ReadHeader(header);
            // A document is saved in the form it was read in; what is pasted or merged into it
            // leaves its form as it was.
            if (mode == ldDocument)
                FPanel.SaveAsBinary = filer.Binary();
            if (header.Kind != skDocument && !(mode == ldClipboard && header.Kind == skClipboard))
                throw Exception("Data format error");
            if (header.HasName)
                FPanel.Schemes()->SetName(std::string(header.Name));
            ReadDocumentBody(filer, parent);
            scope.End();  // applies the deferred values: what they raise fails the load
        } catch (...) {
            if (mode != ldDocument)
                throw;
            // Values queued for controls that are about to go must not be applied to them.
            FPanel.RefList().Clear();
            FPanel.ClearDocument();
            scope.End();
            // Outside the loading level, so that the fresh scheme and layer get IDs and numbered
            // names exactly as in a new panel.
            FPanel.NewDocument();
            throw;
        }
    }
    if (mode == ldDocument) {
        // A document needs a page and a layer to show and to take new controls; one that
        // brought none gets them as a new document has them.
        if (!FPanel.ActiveScheme() || !FPanel.ActiveLayer()) {
            THistorySuspension suspend(FPanel.History());
            FPanel.Document().ProvideActive();
        }
        FPanel.SetModified(false);
    }
    return true;
}

void TVelaPanelFiler::ReadDocumentBody(TVelaFiler& filer, TVelaControl* parent)
{
    TVelaStatement st;
    while (filer.ReadStatement(st)) {
        if (st.Kind == skEnd)
            break;
        if (st.Kind == skObject)
            FPanel.LoadControl(filer, parent, st, false);
        else
            FPanel.Schemes()->Props().LoadPropDeferred(filer, st, &FPanel.RefList());
    }
}

TVelaControl* TVelaPanelFiler::LoadControl(TVelaFiler& filer, TVelaControl* parent, const TVelaStatement& header,
                                      bool keepOrphan)
{
    if (ControlClasses().empty())
        throw Exception("No control classes are registered: InitializeVelart was not called");
    TVelaControl* c = nullptr;
    {
        THistorySuspension suspend(FPanel.History());
        TVelaLoadingLevel scope(&FPanel);
        // Objects nest through recursion (loading here, and freeing, writing and painting later);
        // a document nested deeper than any real one is refused before the stack runs out.
        if (Depth(parent) > TVelaPanel::kMaxNesting)
            throw Exception("Data format error: objects nested deeper than " + std::to_string(TVelaPanel::kMaxNesting) +
                            " levels");
        // The header's texts lie in the filer's buffer: they are read through before the filer
        // reads on.
        const TVelaControlClassEntry* cls = header.Kind == skObject ? FindControlClass(header.ClassName) : nullptr;
        if (!cls) {
            filer.SkipBlock();
            scope.End();
            return nullptr;
        }
        const std::string name(header.Name);
        c = cls->Create(&FPanel, parent, nullptr).release();  // freed below when refused or failed
        try {
            // The name, the placement and the block are one quiet load.
            TVelaControl::TQuietLoad quiet(*c);
            c->SetName(name);
            bool rejected = false;
            if (cls->Role == TVelaControlClassEntry::crUnknown)
                cls->Role = dynamic_cast<TVelaLayer*>(c)          ? TVelaControlClassEntry::crLayer
                            : dynamic_cast<TVelaCustomScheme*>(c) ? TVelaControlClassEntry::crScheme
                                                                  : TVelaControlClassEntry::crControl;
            if (cls->Role == TVelaControlClassEntry::crLayer) {
                if (!c->Parent())
                    FPanel.Layers()->AttachChild(c);
                else if (c->Parent() != FPanel.Layers())
                    rejected = true;
            } else if (cls->Role == TVelaControlClassEntry::crScheme) {
                if (!c->Parent())
                    FPanel.Schemes()->AttachChild(c);
                else if (c->Parent() != FPanel.Schemes())
                    rejected = true;
            } else if (!c->Parent() && !keepOrphan) {
                rejected = true;
            }
            if (rejected) {
                quiet.End();
                TVelaControl* refused = c;
                c = nullptr;  // freed whatever happens next
                refused->Free();
                filer.SkipBlock();
                scope.End();
                return nullptr;
            }
            c->ReadFromFiler(filer);
            quiet.End();
            if (FLoadMode == ldClipboard) {
                if (!c->Layer() && !c->LayerProp()->HasOption(poNotStored))
                    c->SetLayer(FPanel.ActiveLayer());
                if (dynamic_cast<TVelaCustomScheme*>(c->Parent()))
                    FPanel.Select(c);
            }
        } catch (...) {
            if (c)
                c->Free();
            throw;
        }
        scope.End();
    }
    // One creation record for the control and everything it holds.
    {
        THistoryGroupScope created(FPanel.History(), c, hgCreate, guEnd);
    }
    return c;
}

bool TVelaPanelFiler::SaveToFiler(TVelaFiler& filer, bool selectionOnly, TVelaControl* control, bool childrenOnly)
{
    filer.SetBinary(FPanel.SaveAsBinary);
    TVelaFiler::TWriteScope batch(filer);
    if (!selectionOnly) {
        filer.WriteHeader(skDocument, FPanel.Schemes()->Name());
        if (!control) {
            control = FPanel.Schemes();
            childrenOnly = true;
        }
        filer.SetTotal(CountSubtree(FPanel.Layers()) + CountSubtree(control) - (childrenOnly ? 1 : 0) - 1);
        filer.SetSaved(0);
        FPanel.Schemes()->Props().SaveProps(filer, false);
        for (int i = 0; i < FPanel.Layers()->ChildCount(); ++i)
            FPanel.Layers()->Children(i)->WriteToFiler(filer);
        if (childrenOnly) {
            for (int i = 0; i < control->ChildCount(); ++i)
                control->Children(i)->WriteToFiler(filer);
        } else {
            control->WriteToFiler(filer);
        }
        if (control == FPanel.Schemes())
            FPanel.SetModified(false);
        filer.WriteEnd();
        return true;
    }
    if (FPanel.Selection().empty())
        return false;
    filer.WriteHeader(skClipboard);
    filer.SetTotal(0);
    TVelaCustomScheme* scheme = FPanel.Selection().front()->ParentScheme();
    if (scheme) {
        TPaintOrder order;
        scheme->BuildPaintOrder(order);
        for (const auto& ref : order.LayerRefs)
            for (int i = ref.First; i >= 0; i = order.Items[size_t(i)].Next) {
                TVelaControl* c = order.Items[size_t(i)].Control;
                if (c->Parent() == scheme && FPanel.IsSelected(c))
                    c->WriteToFiler(filer);
            }
    }
    filer.WriteEnd();
    return true;
}

void TVelaPanelFiler::SaveToFile(const std::string& fileName)
{
    // Written beside the target and renamed over it, so that a failed save leaves the old file
    // (or none) rather than a partial one. The name is unique to this save.
    static std::atomic<unsigned> counter{0};
    std::string temp = fileName + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "~";
    try {
        {
            TFileStream stream(temp, TFileMode::fmCreate);
            auto filer = CreateFiler(&stream, fpSaving, FPanel.SaveAsBinary);
            SaveToFiler(*filer, false, nullptr, false);
            filer->SetBinary(false);
        }
        std::filesystem::rename(temp, fileName);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        throw;
    }
}

void TVelaPanelFiler::Assign(TVelaPanel& source)
{
    TMemoryStream stream;
    auto filer = CreateFiler(&stream, fpCopying, false);
    source.SaveToFiler(*filer, false);
    filer->Rewind();
    FPanel.LoadFromFiler(*filer, ldDocument);
}
