#include "VelaActions/RectActions.h"

#include "VelaActions/PointsActions.h"
#include "VelaBase/Control.h"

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
    if (!c || !InGeometryUpdate(c))
        return false;
    if (parentGroup)
        for (int i = 0; i < parentGroup->ActionCount(); ++i) {
            // Every action of the open group is asked: the class descriptor answers without a cast.
            THistoryAction* a = parentGroup->Actions(i);
            if (a->IsKindOf(TPointsHistoryAction::Class()) && static_cast<TPointsHistoryAction*>(a)->SourceID() == c->ID())
                return false;
        }
    return true;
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
    c->PlaceAt(FUndoRect);
    return true;
}

bool TDocRectHistoryAction::Redo(const THistorySource& source)
{
    auto* c = SourceAs<TVelaControl>(source);
    if (!c || !FRedoSet)
        return false;
    c->PlaceAt(FRedoRect);
    return true;
}
