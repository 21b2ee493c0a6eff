/*
 * Swaps a shape between two saved states of its points and rectangle. DoRecord fills FUndo, the
 * first Undo fills FRedo from the present shape before it restores FUndo, and Redo restores FRedo.
 */
#include "VelaActions/PointsActions.h"

#include "VelaActions/RectActions.h"
#include "VelaBase/Control.h"

namespace {

constexpr THistoryActionKind kPoints = MakeActionKind<TPointsHistoryAction>("TPointsHistoryAction", &TIdHistoryAction::Class);

void Save(TPointsHistoryActionInfo& info, TVelaControl& c)
{
    // The first save wins: a later undo keeps the redo state that the first one took.
    if (info.Saved)
        return;
    c.CopyPointsArrays(info.Points, info.Types);
    // During a resize the state before it is the snapshot's.
    info.Rect = c.HasState(csResizeSnapshot) ? c.SnapshotDocRect() : c.DocRect();
    info.Saved = true;
}

bool Restore(const TPointsHistoryActionInfo& info, TVelaControl& c)
{
    if (!info.Saved)
        return false;
    RestoreRect(c, info.Rect);
    // The points come after the rectangle, so whatever placing the control did to them is
    // overwritten.
    c.AssignPointsArrays(info.Points, info.Types);
    return true;
}

}  // namespace

THistoryActionClass TPointsHistoryAction::Class() { return &kPoints; }

bool TPointsHistoryAction::DoIsRecordable(const THistorySource& source, THistoryGroup*)
{
    auto* c = SourceAs<TVelaControl>(source);
    return c && c->CanRecordPoints();
}

void TPointsHistoryAction::DoRecord(const THistorySource& source)
{
    if (auto* c = SourceAs<TVelaControl>(source)) {
        // Without a snapshot this rectangle is provisional, and the first SetUndoRect replaces it.
        Save(FUndo, *c);
        // A snapshot's rectangle is the one from before the resize already.
        FRectTaken = c->HasState(csResizeSnapshot);
    }
}

bool TPointsHistoryAction::Undo(const THistorySource& source)
{
    auto* c = SourceAs<TVelaControl>(source);
    if (!c || !FUndo.Saved)
        return false;
    Save(FRedo, *c);
    return Restore(FUndo, *c);
}

bool TPointsHistoryAction::Redo(const THistorySource& source)
{
    auto* c = SourceAs<TVelaControl>(source);
    // Before the first undo FRedo is not saved, so Restore returns false.
    return c && Restore(FRedo, *c);
}
