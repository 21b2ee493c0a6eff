// The panel's loading, saving and document copying.
#include "VelaBase/Panel.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Layers.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/TextFormat.h"
#include "platform/SysUtils.h"

#include <atomic>
#include <cstring>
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

// Closes what a load opened: the loading level first (its end resolves the deferred
// references), then history recording. Every normal way out calls End, where a deferred value
// that cannot be applied raises like any other load error; the destructor closes the level only
// on the way out of an error, and that first error stands.
class TLoadScope {
public:
    TLoadScope(TVelaPanel* panel, THistory* suspend) : FPanel(panel), FSuspension(suspend)
    {
        panel->BeginLoading();
    }
    ~TLoadScope()
    {
        try {
            End();
        } catch (...) {
        }
    }
    void End()
    {
        if (FOpen) {
            FOpen = false;
            FPanel->EndLoading();
        }
    }
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;

private:
    TVelaPanel* FPanel;
    THistorySuspension FSuspension;
    bool FOpen = true;
};

}  // namespace

std::unique_ptr<TVelaFiler> TVelaPanel::CreateFiler(TStream* stream, int process, bool binary)
{
    auto filer = std::make_unique<TVelaFiler>(stream);
    filer->OnProgress = [this](void*, int progress, TVelaFilerProcess process) { DoProgress(progress, process); };
    if (process == 2 || process == 3)
        filer->SetBinary(binary);
    FFilerProcess = process;
    return filer;
}

void TVelaPanel::DoProgress(int progress, TVelaFilerProcess process)
{
    if (!OnProgress)
        return;
    if (FFilerProcess == fpCopying) {
        // A copy saves into memory and reads that back: the two halves of one bar.
        if (process == fpLoading)
            OnProgress(this, progress / 2 + 50, fpCopying);
        else if (process == fpSaving)
            OnProgress(this, progress / 2, fpCopying);
    } else if (int(process) == FFilerProcess) {
        OnProgress(this, progress, process);
    }
}

bool TVelaPanel::LoadFromFile(const std::string& fileName)
{
    TFileStream stream(fileName, TFileMode::fmOpenRead);
    auto filer = CreateFiler(&stream, 1, false);
    return LoadFromFiler(*filer, 0);
}

bool TVelaPanel::LoadFromFiler(TVelaFiler& filer, int mode)
{
    {
        TLoadScope scope(this, mode == 0 ? FHistory : nullptr);
        FLoadMode = mode;
        filer.SetTotal(filer.StreamSize());
        try {
            TVelaControl* parent = nullptr;
            if (mode == 0) {
                ClearDocument();
            } else if (mode == 1) {
                parent = FActiveScheme;
                UnselectAll();
            }
            std::string line;
            filer.ReadLine(line);
            if (filer.Binary())
                filer.ReadLine(line);
            SaveAsBinary = filer.Binary();
            // The keyword test lets a beginning of the keyword pass too; an empty first line (an
            // empty or foreign file) is refused rather than read as an empty document.
            bool header = !line.empty() &&
                          (MatchesKeyword(line, kwDocument) || (mode == 1 && MatchesKeyword(line, kwClipboard)));
            if (!header)
                throw Exception("Data format error");
            size_t blank = line.find(' ');
            if (blank != std::string::npos)
                FSchemes->SetName(std::string(TrimBlank(std::string_view(line).substr(blank + 1))));
            ReadDocumentBody(filer, parent);
            scope.End();  // applies the deferred values: what they raise fails the load
        } catch (...) {
            if (mode != 0)
                throw;
            // Values queued for controls that are about to go must not be applied to them.
            FRefList.Clear();
            ClearDocument();
            scope.End();
            // Outside the loading level, so that the fresh scheme and layer get IDs and numbered
            // names exactly as in a new panel.
            NewDocument();
            throw;
        }
    }
    if (mode == 0) {
        // A document needs a page and a layer to show and to take new controls; one that
        // brought none gets them as a new document has them.
        if (!FActiveScheme || !FActiveLayer) {
            THistorySuspension suspend(FHistory);
            if (!FActiveScheme)
                FActiveScheme = FSchemes->ChildCount() > 0 ? FSchemes->Schemes(0)
                                                            : TVelaControl::Create<TVelaScheme>(this, FSchemes, nullptr);
            if (!FActiveLayer)
                FActiveLayer = FLayers->ChildCount() > 0 ? FLayers->Layers(0)
                                                          : TVelaControl::Create<TVelaLayer>(this, FLayers, nullptr);
        }
        Modified = false;
    }
    return true;
}

void TVelaPanel::ReadDocumentBody(TVelaFiler& filer, TVelaControl* parent)
{
    std::string_view line;
    while (filer.ReadLineView(line)) {
        if (MatchesKeyword(line, kwEnd))
            break;
        if (MatchesKeyword(line, kwObject))
            LoadControl(filer, parent, line, false);
        else
            FSchemes->Props().LoadPropDeferred(filer, line, &FRefList);
    }
}

TVelaControl* TVelaPanel::LoadControl(TVelaFiler& filer, TVelaControl* parent, std::string_view firstLine,
                                      bool keepOrphan)
{
    if (ControlClasses().empty())
        throw Exception("No control classes are registered: InitializeVelart was not called");
    TVelaControl* c = nullptr;
    {
        TLoadScope scope(this, FHistory);
        // Objects nest through recursion (loading here, and freeing, writing and painting later);
        // a document nested deeper than any real one is refused before the stack runs out.
        if (Depth(parent) > kMaxNesting)
            throw Exception("Data format error: objects nested deeper than " + std::to_string(kMaxNesting) +
                            " levels");
        const void* colonAt = firstLine.empty() ? nullptr : memrchr(firstLine.data(), ':', firstLine.size());
        const size_t colon = colonAt ? size_t(static_cast<const char*>(colonAt) - firstLine.data()) : std::string::npos;
        if (colon == std::string::npos || colon == 0) {
            filer.SkipBlock();
            scope.End();
            return nullptr;
        }
        // firstLine may lie in the filer's buffer: it is read through before the filer reads on.
        const TVelaControlClassEntry* cls = FindControlClass(TrimBlank(firstLine.substr(colon + 1)));
        if (!cls) {
            filer.SkipBlock();
            scope.End();
            return nullptr;
        }
        std::string name = colon > 6 ? std::string(TrimBlank(firstLine.substr(6, colon - 6))) : std::string();
        c = cls->Create(this, parent, nullptr).release();  // freed below when refused or failed
        try {
            c->TakeLoadedName(std::move(name));
            bool rejected = false;
            if (cls->Role == TVelaControlClassEntry::crUnknown)
                cls->Role = dynamic_cast<TVelaLayer*>(c)          ? TVelaControlClassEntry::crLayer
                            : dynamic_cast<TVelaCustomScheme*>(c) ? TVelaControlClassEntry::crScheme
                                                                  : TVelaControlClassEntry::crControl;
            if (cls->Role == TVelaControlClassEntry::crLayer) {
                if (!c->Parent())
                    FLayers->AttachChild(c);
                else if (c->Parent() != FLayers)
                    rejected = true;
            } else if (cls->Role == TVelaControlClassEntry::crScheme) {
                if (!c->Parent())
                    FSchemes->AttachChild(c);
                else if (c->Parent() != FSchemes)
                    rejected = true;
            } else if (!c->Parent() && !keepOrphan) {
                rejected = true;
            }
            if (rejected) {
                TVelaControl* refused = c;
                c = nullptr;  // freed whatever happens next
                refused->Free();
                filer.SkipBlock();
                scope.End();
                return nullptr;
            }
            c->ReadFromFiler(filer);
            if (FLoadMode == 1) {
                if (!c->Layer() && !c->LayerProp()->HasOption(poNotStored))
                    c->SetLayer(FActiveLayer);
                if (dynamic_cast<TVelaCustomScheme*>(c->Parent()))
                    Select(c);
            }
        } catch (...) {
            if (c)
                c->Free();
            throw;
        }
        scope.End();
    }
    // One creation record for the control and everything it holds.
    if (FHistory && FHistory->OpenCreateGroup(c))
        FHistory->EndGroup();
    return c;
}

bool TVelaPanel::SaveToFiler(TVelaFiler& filer, bool selectionOnly, TVelaControl* control, bool childrenOnly)
{
    filer.SetBinary(SaveAsBinary);
    TVelaFiler::TWriteScope batch(filer);
    if (!selectionOnly) {
        filer.WriteLine(std::string(kwDocument) + " " + FSchemes->Name());
        if (!control) {
            control = FSchemes;
            childrenOnly = true;
        }
        filer.SetTotal(CountSubtree(FLayers) + CountSubtree(control) - (childrenOnly ? 1 : 0) - 1);
        filer.SetSaved(0);
        FSchemes->Props().SaveProps(filer, "  ", false);
        for (int i = 0; i < FLayers->ChildCount(); ++i)
            FLayers->Children(i)->WriteToFiler(filer, "  ");
        if (childrenOnly) {
            for (int i = 0; i < control->ChildCount(); ++i)
                control->Children(i)->WriteToFiler(filer, "  ");
        } else {
            control->WriteToFiler(filer, "  ");
        }
        if (control == FSchemes)
            Modified = false;
        filer.WriteLine(kwEnd);
        return true;
    }
    if (FSelection.empty())
        return false;
    filer.WriteLine(kwClipboard);
    filer.SetTotal(0);
    TVelaCustomScheme* scheme = FSelection.front()->ParentScheme();
    if (scheme) {
        TPaintOrder order;
        scheme->BuildPaintOrder(order);
        for (const auto& ref : order.LayerRefs)
            for (int i = ref.First; i >= 0; i = order.Items[size_t(i)].Next) {
                TVelaControl* c = order.Items[size_t(i)].Control;
                if (c->Parent() == scheme && IsSelected(c))
                    c->WriteToFiler(filer, "  ");
            }
    }
    filer.WriteLine(kwEnd);
    return true;
}

void TVelaPanel::SaveToFile(const std::string& fileName)
{
    // Written beside the target and renamed over it, so that a failed save leaves the old file
    // (or none) rather than a partial one. The name is unique to this save.
    static std::atomic<unsigned> counter{0};
    std::string temp = fileName + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "~";
    try {
        {
            TFileStream stream(temp, TFileMode::fmCreate);
            auto filer = CreateFiler(&stream, 2, SaveAsBinary);
            SaveToFiler(*filer, false);
            filer->SetBinary(false);
        }
        std::filesystem::rename(temp, fileName);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        throw;
    }
}

void TVelaPanel::Assign(TVelaPanel& source)
{
    TMemoryStream stream;
    auto filer = CreateFiler(&stream, 3, false);
    source.SaveToFiler(*filer, false);
    filer->Rewind();
    LoadFromFiler(*filer, 0);
}
