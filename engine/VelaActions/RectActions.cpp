#include "VelaActions/RectActions.h"

#include "VelaActions/PointsActions.h"
#include "VelaBase/Control.h"
#include "VelaBase/Panel.h"

namespace {
constexpr THistoryActionKind kRect = MakeActionKind<TDocRectHistoryAction>("TDocRectHistoryAction", &TIdHistoryAction::Class);
}

THistoryActionClass TDocRectHistoryAction::Class() { return &kRect; }

bool InGeometryUpdate(const TVelaControl* control)
{
    return control->UpdateCount() > 0 || control->HasState(csUnlocking);
}

bool TDocRectHistoryAction::DoIsRecordable(const THistorySource& source, THistoryGroup* parentGroup)
{
    auto* c = SourceAs<TVelaControl>(source);
    if (!c)
        return false;
    bool inUpdate = false;
    for (const TVelaControl* a = c; a && !inUpdate; a = a->Parent())
        inUpdate = InGeometryUpdate(a);
    if (!inUpdate)
        return false;
    if (!parentGroup)
        return true;
    THistory& h = parentGroup->History();
    if (c->PointTotal() > 0 && h.GroupHolds(parentGroup, TPointsHistoryAction::Class(), c))
        return false;
    TCustomProp* geometry = c->GeometryProp();
    return !(geometry && h.GroupHolds(parentGroup, &kPropHistoryAction, geometry));
}

void RestoreRect(TVelaControl& c, const TRect& r)
{
    const TRect was = c.DocRect();
    c.PlaceAt(r);
    const int32_t dx = c.DocRect().Left - was.Left, dy = c.DocRect().Top - was.Top;
    if ((dx == 0 && dy == 0) || !c.Owner())
        return;
    // Each child is put back where it stood on the page, as the history places a control (a
    // linked connector's rectangle is locked otherwise).
    for (int i = 0; i < c.ChildCount(); ++i) {
        TVelaControl* child = c.Children(i);
        THistory::TRestoringScope restoring(*c.Owner()->History(), child);
        child->PlaceAt(OffsetRect(child->DocRect(), -dx, -dy));
    }
}

void TDocRectHistoryAction::SetUndoRect(const TRect& r, const TRect& now)
{
    FUndoRect = r;
    FUndoSet = true;
    FIsEmpty = r == now;
}

void TDocRectHistoryAction::DoRecord(const THistorySource& source)
{
    if (auto* c = SourceAs<TVelaControl>(source))
        SetUndoRect(c->DocRect(), c->DocRect());
}

bool TDocRectHistoryAction::Undo(const THistorySource& source)
{
    auto* c = SourceAs<TVelaControl>(source);
    if (!c || !FUndoSet)
        return false;
    if (!FRedoSet) {
        FRedoRect = c->DocRect();
        FRedoSet = true;
    }
    RestoreRect(*c, FUndoRect);
    return true;
}

bool TDocRectHistoryAction::Redo(const THistorySource& source)
{
    auto* c = SourceAs<TVelaControl>(source);
    if (!c || !FRedoSet)
        return false;
    RestoreRect(*c, FRedoRect);
    return true;
}
