#include "VelaActions/CreateDestroyActions.h"

#include "VelaActions/IdAction.h"
#include "VelaBase/Panel.h"
#include "VelaFormat/Filer.h"
#include "platform/Streams.h"

namespace {
constexpr THistoryActionKind kCreateDestroy =
    MakeActionKind<TCreateDestroyHistoryGroup>("TCreateDestroyHistoryGroup", &THistoryGroup::Class);
constexpr THistoryActionKind kCreate =
    MakeActionKind<TControlCreateHistoryGroup>("TControlCreateHistoryGroup", &TCreateDestroyHistoryGroup::Class);
constexpr THistoryActionKind kDestroy =
    MakeActionKind<TControlDestroyHistoryGroup>("TControlDestroyHistoryGroup", &TCreateDestroyHistoryGroup::Class);
}  // namespace

TCreateDestroyHistoryGroup::TCreateDestroyHistoryGroup(THistory& history, THistoryGroup* parent)
    : THistoryGroup(history, parent)
{
}

TCreateDestroyHistoryGroup::~TCreateDestroyHistoryGroup() = default;

THistoryActionClass TCreateDestroyHistoryGroup::Class() { return &kCreateDestroy; }
THistoryActionClass TControlCreateHistoryGroup::Class() { return &kCreate; }
THistoryActionClass TControlDestroyHistoryGroup::Class() { return &kDestroy; }

bool TCreateDestroyHistoryGroup::DoIsRecordable(const THistorySource& source, THistoryGroup* parentGroup)
{
    auto* c = SourceAs<TVelaControl>(source);
    if (!c)
        return false;
    // A control inside one made or freed is in its block; others (the controls on a layer that
    // goes) are recorded on their own.
    for (THistoryGroup* g = parentGroup; g; g = g->Parent())
        if (auto* outer = ActionAs<TCreateDestroyHistoryGroup>(g))
            for (const TVelaControl* a = c; a; a = a->Parent())
                if (a->ID() == outer->ControlID)
                    return false;
    return true;
}

bool TCreateDestroyHistoryGroup::Replays(THistoryAction* child) const
{
    if (auto* id = ActionAs<TIdHistoryAction>(child))
        return id->SourceID() != ControlID;
    if (auto* g = ActionAs<TCreateDestroyHistoryGroup>(child))
        return g->ControlID != ControlID;
    return true;
}

void TCreateDestroyHistoryGroup::SaveInfo(TVelaControl& c)
{
    Panel = c.Owner();
    ControlID = c.ID();
    ParentID = c.Parent() ? c.Parent()->ID() : 0;
    Index = c.Parent() ? c.Parent()->ChildIndex(&c) : -1;
    Rect = c.DocRect();
}

void TCreateDestroyHistoryGroup::SaveStream(TVelaControl& c)
{
    if (FStream)
        FStream->Clear();
    else
        FStream = std::make_unique<TMemoryStream>();
    TVelaFiler filer(FStream.get());
    // What a document leaves out (a hidden control, its name) comes back too.
    filer.SaveUnstoredProps = true;
    c.WriteToFiler(filer);
}

bool TCreateDestroyHistoryGroup::LoadStream()
{
    if (!FStream || !Panel)
        return false;
    FStream->SetPosition(0);
    TVelaControl* parent = ParentID != 0 ? Panel->FindControlByID(ParentID) : nullptr;
    if (ParentID != 0 && !parent)
        return false;
    TVelaFiler filer(FStream.get());
    TVelaStatement header;
    if (!filer.ReadStatement(header) || header.Kind != skObject)
        return false;
    TVelaControl* c = Panel->LoadControl(filer, parent, header, true);
    if (!c)
        return false;
    // Put back as it was: a group around it does not fit itself to it meanwhile.
    THistory::TRestoringScope restoring(History(), c);
    // Back at its place among its siblings, also in a container without an ID (the layers).
    if (TVelaControl* at = c->Parent(); at && Index >= 0) {
        const int cur = at->ChildIndex(c);
        if (cur >= 0 && Index < at->ChildCount())
            at->MoveChild(cur, Index);
    }
    // Where it stood on the page, whatever became of the parent's place meanwhile.
    if (c->DocRect() != Rect)
        c->PlaceAt(Rect);
    return c->ID() == ControlID;
}

bool TCreateDestroyHistoryGroup::FreeControl(const THistorySource& source)
{
    auto* c = SourceAs<TVelaControl>(source);
    if (!c)
        return false;
    c->Free();
    return true;
}

void TControlCreateHistoryGroup::DoRecord(const THistorySource& source)
{
    if (auto* c = SourceAs<TVelaControl>(source))
        SaveInfo(*c);
}

bool TControlCreateHistoryGroup::Undo(const THistorySource& source)
{
    auto* c = SourceAs<TVelaControl>(source);
    if (!c)
        return false;
    // What followed the creation goes first, so that the block is kept with the parent as it
    // was when the control came (its Left and Top are relative to it).
    const bool replayed = ReplayChildren(true);
    SaveInfo(*c);
    SaveStream(*c);
    return FreeControl(source) && replayed;
}

bool TControlCreateHistoryGroup::Redo(const THistorySource&)
{
    const bool loaded = LoadStream();
    return ReplayChildren(false) && loaded;
}

void TControlDestroyHistoryGroup::DoRecord(const THistorySource& source)
{
    if (auto* c = SourceAs<TVelaControl>(source)) {
        SaveInfo(*c);
        SaveStream(*c);
    }
}

bool TControlDestroyHistoryGroup::Undo(const THistorySource&)
{
    // The control first: what its going cleared elsewhere (a clone's source, a link) points to it.
    const bool loaded = LoadStream();
    return ReplayChildren(true) && loaded;
}

bool TControlDestroyHistoryGroup::Redo(const THistorySource& source)
{
    // Gone already: freed with the control whose destruction holds this one (a layer's).
    const bool freed = std::holds_alternative<std::monostate>(source) || FreeControl(source);
    return ReplayChildren(false) && freed;
}
