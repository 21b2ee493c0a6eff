#include "VelaActions/DocumentHistory.h"

#include "VelaActions/CreateDestroyActions.h"
#include "VelaActions/GroupActions.h"
#include "VelaActions/OrderActions.h"
#include "VelaActions/PointsActions.h"
#include "VelaActions/PropActions.h"
#include "VelaActions/RectActions.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelHistory.h"
#include "VelaBase/Schemes.h"

namespace {

// The Name of the control, or its class in angle brackets when it has none.
std::string ControlName(const TVelaControl* c)
{
    return c->Name().empty() ? "<" + std::string(c->ClassName()) + ">" : c->Name();
}

}  // namespace

void RegisterHistoryActions()
{
    THistory::RegisterAction(TPropHistoryAction::Class());
    THistory::RegisterAction(TPropHistoryGroup::Class());
    for (THistoryActionClass c :
         {TDocRectHistoryAction::Class(), TOrderHistoryAction::Class(), TPointsHistoryAction::Class(),
          TControlCreateHistoryGroup::Class(), TControlDestroyHistoryGroup::Class(), TControlGroupHistoryAction::Class(),
          TControlUngroupHistoryAction::Class()})
        THistory::RegisterAction(c);
    for (int k = 0; k < kPanelGroupKinds; ++k)
        THistory::RegisterAction(PanelGroupClass(TPanelGroupKind(k)));
    THistory::RegisterAction(TVelaPanelHistoryGroup::Class());
    RegisterPanelHistory([](TVelaPanel& panel) -> std::unique_ptr<TVelaPanelHistory> {
        return std::make_unique<TVelaDocumentHistory>(panel);
    });
}

bool TVelaDocumentHistory::RecordSelectionCreation()
{
    const std::vector<TVelaControl*>& selection = Panel().Selection();
    if (selection.empty())
        return false;
    TPanelHistoryGroupScope group(*this, TPanelCreateControlsHistoryGroup::Class());
    TVelaCustomScheme* scheme = selection.front()->ParentScheme();
    if (!scheme)
        return true;
    // In paint order: the scheme's subtree walked root first.
    TPassControlRec pass;
    for (TVelaControl* c = FirstControl(scheme, pass); c; c = NextControl(pass))
        if (Panel().IsSelected(c))
            RecordAction(TControlCreateHistoryGroup::Class(), c);
    return true;
}

// --- the engine's hooks --------------------------------------------------------------------------

THistorySource TVelaDocumentHistory::GetActionSource(THistoryAction* action, bool& enabled)
{
    THistorySource source = THistory::GetActionSource(action, enabled);
    if (enabled)
        return source;
    source = {};
    if (action->IsKindOf(TPropHistoryGroup::Class())) {
        enabled = true;
    } else if (auto* id = ActionAs<TIdHistoryAction>(action)) {
        TVelaControl* c = id->SourceID() != 0 ? Panel().FindControlByID(id->SourceID()) : nullptr;
        if (c && id->SourcePropIndex() != 0) {
            if (TCustomProp* p = c->Props().ByName(id->SourcePropName()))
                source = p;
        } else if (c) {
            source = c;
        }
        // A rectangle action of several controls finds each of them itself.
        auto* rects = ActionAs<TDocRectHistoryAction>(action);
        enabled = !std::holds_alternative<std::monostate>(source) || action->IsKindOf(TGroupUngroupHistoryAction::Class()) ||
                  (rects && rects->SourceCount() > 1);
    } else if (auto* cd = ActionAs<TCreateDestroyHistoryGroup>(action)) {
        if (TVelaControl* c = cd->ControlID != 0 ? Panel().FindControlByID(cd->ControlID) : nullptr)
            source = c;
        enabled = true;
    } else if (ActionAs<TVelaPanelHistoryGroup>(action)) {
        source = &Panel();
        enabled = true;
    }
    return source;
}

void TVelaDocumentHistory::SetActionSource(THistoryAction* action, const THistorySource& source)
{
    if (auto* id = ActionAs<TIdHistoryAction>(action)) {
        if (auto* p = SourceAs<TCustomProp>(source); p && p->PropList() && p->PropList()->Owner())
            id->SetSource(p->PropList()->Owner()->ID(), p->Name());
        else if (auto* c = SourceAs<TVelaControl>(source))
            id->SetSource(c->ID(), {});
        else
            id->SetSource(0, {});
    } else if (auto* g = ActionAs<TVelaPanelHistoryGroup>(action)) {
        if (auto* panel = SourceAs<TVelaPanel>(source))
            g->Panel = panel;
    }
    THistory::SetActionSource(action, source);
}

void TVelaDocumentHistory::GetActionCaption(THistoryAction* action, const THistorySource& source, std::string& caption)
{
    THistory::GetActionCaption(action, source, caption);
    if (!caption.empty())
        return;
    auto* control = SourceAs<TVelaControl>(source);
    if (action->IsKindOf(TPropHistoryAction::Class())) {
        if (auto* p = SourceAs<TCustomProp>(source); p && p->PropList()) {
            TVelaControl* owner = p->PropList()->Owner();
            caption = "Change " + (owner ? ControlName(owner) + "." : std::string()) + std::string(p->Name()) + " property";
        }
    } else if (action->IsKindOf(TPropHistoryGroup::Class())) {
        caption = PanelGroupCaption(pgProps);
    } else if (action->IsKindOf(TDocRectHistoryAction::Class())) {
        if (control)
            caption = "Change " + ControlName(control) + " size/position";
    } else if (action->IsKindOf(TOrderHistoryAction::Class())) {
        if (control)
            caption = "Change " + ControlName(control) + " order";
    } else if (action->IsKindOf(TPointsHistoryAction::Class())) {
        if (control)
            caption = "Change " + ControlName(control) + " points";
    } else if (action->IsKindOf(TControlGroupHistoryAction::Class())) {
        caption = "Group controls";
    } else if (action->IsKindOf(TControlUngroupHistoryAction::Class())) {
        caption = "Ungroup control";
    } else if (action->IsKindOf(TControlCreateHistoryGroup::Class())) {
        if (control)
            caption = "Create " + ControlName(control) + " control";
    } else if (action->IsKindOf(TControlDestroyHistoryGroup::Class())) {
        if (control)
            caption = "Destroy " + ControlName(control) + " control";
    } else if (action->ClassType() == TVelaPanelHistoryGroup::Class()) {
        // A command's step of no panel group kind is named by the record that marks it.
        auto* step = static_cast<THistoryGroup*>(action);
        for (int i = 0; i < step->ActionCount() && caption.empty(); ++i)
            if (step->Actions(i)->IsKindOf(TGroupUngroupHistoryAction::Class()))
                caption = step->Actions(i)->Caption();
    } else {
        for (int k = 0; k < kPanelGroupKinds; ++k)
            if (action->ClassType() == PanelGroupClass(TPanelGroupKind(k)))
                caption = PanelGroupCaption(TPanelGroupKind(k));
    }
}

bool TVelaDocumentHistory::IsRecordable(THistoryActionClass& cls, THistorySource& source, THistoryGroup* parentGroup)
{
    if (!THistory::IsRecordable(cls, source, parentGroup))
        return false;
    if (!cls->InheritsFrom(TIdHistoryAction::Class()))
        return true;
    TVelaControl* c = SourceControl(source);
    if (c && (c->HasState(csCreating) || c->HasState(csDestroying)))
        return false;
    // (A property action's source is its property.)
    if (auto* p = SourceAs<TCustomProp>(source); p && c && cls->InheritsFrom(TPropHistoryAction::Class())) {
        if (c->HasState(csLoading) || c->Props().Mode() == lmLoading)
            return false;
        // The rectangle of a control in a geometry update is recorded whole instead.
        if (InGeometryUpdate(c) &&
            (p == c->LeftProp() || p == c->TopProp() || p == c->WidthProp() || p == c->HeightProp()))
            return false;
    }
    return true;
}

bool TVelaDocumentHistory::IsSame(THistoryAction* existing, THistoryActionClass newClass, const THistorySource& newSource)
{
    if (THistory::IsSame(existing, newClass, newSource))
        return true;
    auto* id = ActionAs<TIdHistoryAction>(existing);
    if (!id || existing->ClassType() != newClass)
        return false;
    TVelaControl* c = SourceControl(newSource);
    if (!c || !id->Names(c->ID()))
        return false;
    auto* p = SourceAs<TCustomProp>(newSource);
    return p ? id->SourcePropName() == p->Name() : id->SourcePropName().empty();
}

namespace {

uint64_t IdKey(THistoryActionClass cls, uint32_t id, uint32_t propIndex)
{
    const int k = THistory::RegistryIndex(cls);
    if (k < 0 || id == 0 || propIndex > 0xFFFF)
        return 0;
    return (uint64_t(k + 1) << 48) | (uint64_t(propIndex) << 32) | id;
}

}  // namespace

uint64_t TVelaDocumentHistory::SameKey(THistoryActionClass cls, const THistorySource& source) const
{
    if (!cls->InheritsFrom(TIdHistoryAction::Class()))
        return 0;
    TVelaControl* c = SourceControl(source);
    if (!c)
        return 0;
    auto* p = SourceAs<TCustomProp>(source);
    return IdKey(cls, c->ID(), p ? TIdHistoryAction::PropNameIndex(p->Name()) : 0);
}

int TVelaDocumentHistory::SameKeyCount(const THistoryAction* action) const
{
    auto* id = ActionAs<TIdHistoryAction>(action);
    return id ? id->SourceCount() : 0;
}

uint64_t TVelaDocumentHistory::SameKey(const THistoryAction* action, int index) const
{
    auto* id = ActionAs<TIdHistoryAction>(action);
    return id && index < id->SourceCount() ? IdKey(action->ClassType(), id->SourceIdAt(index), id->SourcePropIndex()) : 0;
}

namespace {

// The group and ungroup records of a step, which give back the selection once it is replayed.
void SelectAfterStep(THistoryAction* step, bool undo)
{
    if (auto* g = ActionAs<TGroupUngroupHistoryAction>(step)) {
        g->SelectAfterStep(undo);
    } else if (auto* group = ActionAs<TVelaPanelHistoryGroup>(step)) {
        for (int i = 0; i < group->ActionCount(); ++i)
            if (auto* a = ActionAs<TGroupUngroupHistoryAction>(group->Actions(i)))
                a->SelectAfterStep(undo);
    }
}

}  // namespace

bool TVelaDocumentHistory::Undo()
{
    THistoryAction* step = ActionIndex() >= 0 && State() == hsIdle ? Actions(ActionIndex()) : nullptr;
    // The selection is worked out once, after the whole step.
    TSelectionUpdateScope update(Panel().SelectionPart(), false);
    if (!THistory::Undo())
        return false;
    SelectAfterStep(step, true);
    return true;
}

bool TVelaDocumentHistory::Redo()
{
    THistoryAction* step = ActionIndex() + 1 < ActionCount() && State() == hsIdle ? Actions(ActionIndex() + 1) : nullptr;
    TSelectionUpdateScope update(Panel().SelectionPart(), false);
    if (!THistory::Redo())
        return false;
    SelectAfterStep(step, false);
    return true;
}

// --- the document model's side -------------------------------------------------------------------

bool TVelaDocumentHistory::OpenCreateGroup(TVelaControl* control)
{
    return BeginAction(TControlCreateHistoryGroup::Class(), control, true) != nullptr;
}

bool TVelaDocumentHistory::OpenDestroyGroup(TVelaControl* control)
{
    // A control made and freed within one open step (a click that creates nothing) leaves no
    // trace in it: its creation record goes, with what was recorded for it since.
    for (THistoryGroup* g = InProcessGroup(); g; g = g->Parent()) {
        for (int i = g->ActionCount() - 1; i >= 0; --i) {
            auto* created = ActionAs<TControlCreateHistoryGroup>(g->Actions(i));
            if (created && created->ControlID == control->ID() && created->State() == hsIdle) {
                const uint32_t id = control->ID();
                for (int k = g->ActionCount() - 1; k > i; --k) {
                    auto* a = ActionAs<TIdHistoryAction>(g->Actions(k));
                    auto* rects = ActionAs<TDocRectHistoryAction>(a);
                    if (rects && rects->SourceCount() > 1 && rects->Names(id)) {
                        g->ForgetKey(IdKey(rects->ClassType(), id, 0));
                        rects->Forget(id);
                    } else if (a && a->Names(id)) {
                        g->DeleteAction(k);
                    }
                }
                g->DeleteAction(i);
                return false;
            }
        }
    }
    return BeginAction(TControlDestroyHistoryGroup::Class(), control, true) != nullptr;
}

bool TVelaDocumentHistory::ReopenCreateGroup(TVelaControl* control)
{
    THistoryAction* last = InProcessGroup() ? InProcessGroup()->LastAction()
                           : ActionIndex() >= 0 && ActionIndex() == ActionCount() - 1 ? Actions(ActionIndex())
                                                                                      : nullptr;
    auto* created = ActionAs<TControlCreateHistoryGroup>(last);
    return created && created->ControlID == control->ID() && ReopenLastGroup() != nullptr;
}

void TVelaDocumentHistory::RecordPropChange(TCustomProp* prop, THistoryActionClass cls)
{
    // A control's rectangle inside its geometry update is recorded whole when the update ends;
    // its four values ask no further (as IsRecordable would answer).
    if (TVelaControl* c = prop->PropList() ? prop->PropList()->Owner() : nullptr;
        c && (prop == c->LeftProp() || prop == c->TopProp() || prop == c->WidthProp() || prop == c->HeightProp()) &&
        InGeometryUpdate(c))
        return;
    THistory::RecordPropChange(prop, cls);
}

void TVelaDocumentHistory::RecordGrouping(TVelaControl* group)
{
    RecordAction(TControlGroupHistoryAction::Class(), group);
}

void TVelaDocumentHistory::RecordUngrouping(TVelaControl* group)
{
    RecordAction(TControlUngroupHistoryAction::Class(), group);
}

void TVelaDocumentHistory::RecordOrder(TVelaControl* control) { RecordAction(TOrderHistoryAction::Class(), control); }

void TVelaDocumentHistory::RecordPoints(TVelaControl* control) { RecordAction(TPointsHistoryAction::Class(), control); }

void TVelaDocumentHistory::RecordGeometry(TVelaControl* control, const TRect& before)
{
    const bool points = control->PointTotal() > 0 && control->CanRecordPoints();
    if (points && !control->HasState(csResizeSnapshot)) {
        // The points were saved as they began to change, inside this update: that record takes
        // the rectangle from before it.
        // (It is the last action recorded.)
        THistoryAction* last = InProcessGroup()  ? InProcessGroup()->LastAction()
                               : ActionIndex() >= 0 ? Actions(ActionIndex())
                                                    : nullptr;
        if (auto* p = ActionAs<TPointsHistoryAction>(last);
            p && p->SourceID() == control->ID() && !p->RectTaken() && InGeometryUpdate(control)) {
            p->SetUndoRect(before);
            return;
        }
    }
    if (!points && JoinRects(control, before))
        return;
    // A rectangle action is given its rectangle here; only the points are taken as it begins.
    THistoryAction* a = BeginAction(points ? TPointsHistoryAction::Class() : TDocRectHistoryAction::Class(), control, points);
    if (!a)
        return;
    if (auto* p = ActionAs<TPointsHistoryAction>(a)) {
        if (!control->HasState(csResizeSnapshot))
            p->SetUndoRect(before);
    } else {
        static_cast<TDocRectHistoryAction*>(a)->SetUndoRect(*control, before);
    }
    EndAction();
}

bool TVelaDocumentHistory::JoinRects(TVelaControl* control, const TRect& before)
{
    // The controls of a move, recorded one after another, join the rectangle action of the
    // first: it is the last action of the open group, and has ended.
    THistoryGroup* group = InProcessGroup();
    THistoryAction* last = group ? group->LastAction() : nullptr;
    if (!last || last->ClassType() != TDocRectHistoryAction::Class() || last->State() != hsIdle)
        return false;
    auto* rects = static_cast<TDocRectHistoryAction*>(last);
    THistoryActionClass cls = TDocRectHistoryAction::Class();
    THistorySource source = control;
    uint64_t key = 0;
    if (!MayRecord(cls, source, group, key))
        return true;  // refused, or held already: as BeginAction would answer
    if (cls != TDocRectHistoryAction::Class() || SourceAs<TVelaControl>(source) != control)
        return false;  // a hook asks for another record: it is begun as asked
    if (rects->Add(*control, before))
        NoteJoined(group, key);
    return true;
}

void TVelaDocumentHistory::RecordBounds(TVelaControl* control, const TRect& before)
{
    if (!IsRecording())
        return;
    if (control->ChildCount() == 0) {
        RecordGeometry(control, before);
        return;
    }
    // A parent with children: the whole subtree, each child at its former place (it moved with
    // the parent), as one step.
    TPanelHistoryGroupScope group(*this, TPanelSizeMoveHistoryGroup::Class());
    RecordGeometry(control, before);
    const TRect now = control->DocRect();
    const int32_t dx = now.Left - before.Left, dy = now.Top - before.Top;
    std::vector<TVelaControl*> stack;
    for (int i = 0; i < control->ChildCount(); ++i)
        stack.push_back(control->Children(i));
    while (!stack.empty()) {
        TVelaControl* c = stack.back();
        stack.pop_back();
        // A descendant in a geometry update of its own did not only move with the parent: that
        // update records it and its subtree as it ends, from where it stood as it began.
        if (InGeometryUpdate(c))
            continue;
        const TRect r = c->DocRect();
        RecordGeometry(c, OffsetRect(r, -dx, -dy));
        for (int i = 0; i < c->ChildCount(); ++i)
            stack.push_back(c->Children(i));
    }
}

void TVelaDocumentHistory::ControlIdChanged(uint32_t oldId, uint32_t newId)
{
    if (oldId == 0 || newId == 0 || oldId == newId)
        return;
    std::vector<THistoryAction*> todo;
    for (int i = 0; i < ActionCount(); ++i)
        todo.push_back(Actions(i));
    while (!todo.empty()) {
        THistoryAction* a = todo.back();
        todo.pop_back();
        if (auto* id = ActionAs<TIdHistoryAction>(a))
            id->RenameId(oldId, newId);
        if (auto* cd = ActionAs<TCreateDestroyHistoryGroup>(a)) {
            if (cd->ControlID == oldId)
                cd->ControlID = newId;
            if (cd->ParentID == oldId)
                cd->ParentID = newId;
        }
        if (auto* g = ActionAs<THistoryGroup>(a))
            for (int i = 0; i < g->ActionCount(); ++i)
                todo.push_back(g->Actions(i));
    }
}

bool TVelaDocumentHistory::IsRestoringSource(const TVelaControl* control) const
{
    return control && SourceControl(InProcessSource()) == control;
}
