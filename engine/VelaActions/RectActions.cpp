/*
 * Records where controls stood before a move or resize and replays the whole run in one pass.
 * SetUndoRect starts the list with the source control and Add appends others. The first undo notes
 * each control's present rectangle in FAfter, at the same index as its entry, and redo reads it
 * from there, so the two lists must stay in step.
 */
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
    // An update on an ancestor is enough: a child that is not locked itself is recordable while
    // its parent is.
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
    if (c.ChildCount() == 0) {
        c.PlaceAt(r);
        return;
    }
    const TRect was = c.DocRect();
    c.PlaceAt(r);
    // The shift is measured from where the control really landed. If its left edge went from 10 to
    // 30 and a child was carried from 15 to 35, dx is 20 and the child goes back to 15.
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

void TDocRectHistoryAction::SetUndoRect(TVelaControl& control, const TRect& r)
{
    FPanel = control.Owner();
    FEntries.assign(1, TEntry{control.ID(), r});
    FAfter.clear();
    // DoRecord passes the present rectangle, so the action counts as empty until a later call
    // brings a different one.
    FIsEmpty = r == control.DocRect();
}

const TRect& TDocRectHistoryAction::UndoRect() const
{
    static const TRect kNone{};
    return FEntries.empty() ? kNone : FEntries.front().Before;
}

bool TDocRectHistoryAction::Add(TVelaControl& control, const TRect& before)
{
    // A control with ID 0 could not be found again at replay.
    if (!FPanel || control.Owner() != FPanel || control.ID() == 0 || before == control.DocRect())
        return false;
    FEntries.push_back(TEntry{control.ID(), before});
    return true;
}

bool TDocRectHistoryAction::Forget(uint32_t id)
{
    // Runs backwards so that erasing does not shift the entries still to be checked.
    for (size_t i = FEntries.size(); i-- > 0;)
        if (FEntries[i].ID == id) {
            FEntries.erase(FEntries.begin() + std::ptrdiff_t(i));
            // FAfter is empty until the first undo, so it may have nothing at this index.
            if (i < FAfter.size())
                FAfter.erase(FAfter.begin() + std::ptrdiff_t(i));
        }
    // The source must stay the first entry, whose control may just have been dropped.
    if (!FEntries.empty())
        SetSourceID(FEntries.front().ID);
    return FEntries.empty();
}

void TDocRectHistoryAction::RenameId(uint32_t from, uint32_t to)
{
    TIdHistoryAction::RenameId(from, to);
    for (TEntry& e : FEntries)
        if (e.ID == from)
            e.ID = to;
}

void TDocRectHistoryAction::DoRecord(const THistorySource& source)
{
    if (auto* c = SourceAs<TVelaControl>(source))
        SetUndoRect(*c, c->DocRect());
}

bool TDocRectHistoryAction::Replay(bool undo)
{
    if (!FPanel || FEntries.empty())
        return false;
    THistory& history = History();
    bool ok = true;
    const size_t n = FEntries.size();
    // Values from an earlier undo survive the resize; new places start without a rectangle.
    if (undo)
        FAfter.resize(n);
    else if (FAfter.size() != n)
        return false;  // never undone
    for (size_t k = 0; k < n; ++k) {
        // Undo runs from last to first. If a control was entered twice, moving from A to B to C,
        // undo puts back B and then A, and redo puts back B and then C.
        const size_t i = undo ? n - 1 - k : k;
        // A control that is gone is passed over, as an action whose source is gone.
        TVelaControl* c = FPanel->FindControlByID(FEntries[i].ID);
        if (!c)
            continue;
        std::optional<TRect>& after = FAfter[i];
        // Taken once, so repeated undos keep the first rectangle.
        if (undo && !after) {
            after = c->DocRect();
        } else if (!undo && !after) {
            // The control was gone at undo but exists now: redo reports failure yet still restores
            // the rest.
            ok = false;
            continue;
        }
        THistory::TRestoringScope restoring(history, c);
        RestoreRect(*c, undo ? FEntries[i].Before : *after);
    }
    return ok;
}

bool TDocRectHistoryAction::Undo(const THistorySource&) { return Replay(true); }

bool TDocRectHistoryAction::Redo(const THistorySource&) { return Replay(false); }
