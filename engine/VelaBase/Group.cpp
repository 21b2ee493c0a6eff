#include "VelaBase/Group.h"

#include "VelaBase/Panel.h"
#include "VelaBase/PanelHistory.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"

#include <utility>
#include <vector>

void TVelaGroup::AfterCreate()
{
    // Unlike a shape, a group sets no size of its own: it takes it from its children.
    FNoPaintSelf = true;
    TVelaControl::AfterCreate();
    SetVisible(true);
}

bool TVelaGroup::IsRestoringSelf() const { return IsRestoredByHistory(); }

bool TVelaGroup::IsReplayedByHistory() const
{
    const TVelaHistoryState s = Owner() ? Owner()->History()->State() : hsIdle;
    return s == hsUndo || s == hsRedo;
}

bool TVelaGroup::IsRebasing() const
{
    const TVelaControl* parent = Parent();
    if (!parent)
        return false;
    const auto* group = dynamic_cast<const TVelaGroup*>(parent);
    return (group && group->FFitting) || parent->FGroupFitCount > 0;
}

bool TVelaGroup::IsScaledByAncestor() const
{
    for (const TVelaControl* p = Parent(); p; p = p->Parent())
        if (const auto* group = dynamic_cast<const TVelaGroup*>(p); group && group->FPlacingDescendants)
            return true;
    return false;
}

// --- fitting -------------------------------------------------------------------------------------

TRect TVelaGroup::ChildrenUnion() const
{
    TRect u{};
    for (int i = 0; i < ChildCount(); ++i) {
        const TVelaControl* c = Children(i);
        TRect r{c->Left(), c->Top(), SaturateToInt32(int64_t(c->Left()) + c->Width()),
                SaturateToInt32(int64_t(c->Top()) + c->Height())};
        if (i == 0) {
            u = r;
            continue;
        }
        // An empty rectangle would not count in the union: a child of no width or height still
        // takes one unit.
        if (r.Right == r.Left)
            r.Right = SaturateToInt32(int64_t(r.Left) + 1);
        if (r.Bottom == r.Top)
            r.Bottom = SaturateToInt32(int64_t(r.Top) + 1);
        UnionRect(u, u, r);
    }
    return u;
}

void TVelaGroup::ShiftChildren(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return;
    std::vector<TVelaControl*> children;
    children.reserve(size_t(ChildCount()));
    for (int i = 0; i < ChildCount(); ++i)
        children.push_back(Children(i));
    for (TVelaControl* c : children) {
        // The points linked to the child stay: it keeps its place on the page.
        TValueScope<int32_t> linkedPointsHeld(c->FLinkedPointsLock, c->FLinkedPointsLock + 1);
        TControlUpdateLock lock(*c);
        c->SetLeft(SaturateToInt32(int64_t(c->Left()) + dx));
        c->SetTop(SaturateToInt32(int64_t(c->Top()) + dy));
    }
}

void TVelaGroup::FitToChildren()
{
    if (FFitting || FMovingChildren)
        return;
    if (FGroupFitCount > 0) {
        FFitDeferred = true;
        return;
    }
    // A step recorded the bounds of every group it changed, and undo and redo put each back once:
    // a fit on the way would move a group already put back (a clone in it follows the size of a
    // box restored after it, in another subtree) or one yet to be.
    if (IsReplayedByHistory())
        return;
    TFlagScope fitting(FFitting);
    TRect u = ChildrenUnion();
    // The children are re-based against a group that moves the other way; a group that may not
    // move cannot do that.
    if ((u.Left != 0 && Props().IsReadOnly(LeftProp())) || (u.Top != 0 && Props().IsReadOnly(TopProp())))
        return;
    TRect g = DocRect();
    if (u.Left != 0 || u.Top != 0) {
        ShiftChildren(-u.Left, -u.Top);
        g = OffsetRect(g, u.Left, u.Top);
        u = OffsetRect(u, -u.Left, -u.Top);
    }
    g.Right = SaturateToInt32(int64_t(g.Left) + u.Right);
    g.Bottom = SaturateToInt32(int64_t(g.Top) + u.Bottom);
    PlaceAt(g);
}

bool TVelaGroup::UnlockGroupFit()
{
    if (!TVelaControl::UnlockGroupFit())
        return false;
    if (FFitDeferred) {
        FFitDeferred = false;
        FitToChildren();
    }
    return true;
}

void TVelaGroup::DropChild(int index)
{
    TVelaControl::DropChild(index);
    // A group that loses a child fits the rest (none: 1 x 1 where it stands). A group being
    // freed or loaded does not.
    if (!HasState(csDestroying) && !(Owner() && Owner()->IsLoading()))
        FitToChildren();
}

// --- moving and scaling --------------------------------------------------------------------------

bool TVelaGroup::ScalesItself() const
{
    return !(Owner() && Owner()->IsLoading()) && !IsRestoringSelf() && !FFitting && !IsScaledByAncestor();
}

void TVelaGroup::BeginScaling()
{
    FScaling = true;
    // The snapshot of a drag, when one is held, serves every step of it.
    if (!HasState(csResizeSnapshot)) {
        BeginResizeSnapshot(DocRect().TopLeft());
        FOwnSnapshot = true;
    }
}

void TVelaGroup::PropChanging(TPropList* sender, TCustomProp* prop)
{
    if (!(Owner() && Owner()->IsLoading()) && !IsRestoringSelf()) {
        if (prop == LeftProp() || prop == TopProp()) {
            // Inside PlaceAt the first of the two changes tells where the move began.
            if (!FMovingChildren && !FMovePending)
                FMoveFrom = DocRect();
        } else if ((prop == WidthProp() || prop == HeightProp()) && !FScaling && ScalesItself()) {
            BeginScaling();
        }
    }
    TVelaControl::PropChanging(sender, prop);
}

void TVelaGroup::PropUpdated(TPropList* sender, TCustomProp* prop)
{
    if (!(Owner() && Owner()->IsLoading()) && !IsRestoringSelf()) {
        if (prop == LeftProp() || prop == TopProp()) {
            if (!FMovingChildren && !FFitting && !IsRebasing()) {
                FMovePending = true;
                if (!FPlacing)
                    FollowGroup();
            }
        } else if ((prop == WidthProp() || prop == HeightProp()) && FScaling && Width() > 0 && Height() > 0) {
            // (A size of 0 or less is made 1 by the base, and the descendants scale to that.)
            FScalePending = true;
            if (!FPlacing)
                FollowGroup();
        }
    }
    TVelaControl::PropUpdated(sender, prop);
}

void TVelaGroup::PlaceAt(const TRect& docRect)
{
    if (FPlacing) {
        TVelaControl::PlaceAt(docRect);
        return;
    }
    // The four changes move the linked points and scale the descendants once, at the end, in
    // one walk. A snapshot the size change needs is taken before the move.
    TControlUpdateLock lock(*this);
    const bool scalingBefore = FScaling;
    TScopeEnd finish([this, scalingBefore] {
        FMovePending = FScalePending = false;
        if (!scalingBefore)
            EndScaling();
    });
    const TRect r = NormalizeRect(docRect);
    if (!FScaling && (r.Width() != Width() || r.Height() != Height()) && ScalesItself())
        BeginScaling();
    {
        TFlagScope placing(FPlacing);
        TVelaControl::PlaceAt(docRect);
    }
    FollowGroup();
}

namespace {

// What the walk carries changes on the way: a linked connector routes again as the controls it
// links are carried, and the groups holding it fit to the new route. Each would be recorded then,
// standing where the group has carried it already; the history takes the subtree from where it
// stood before the move first, as the group's own record of it would (that comes last).
void RecordCarriedSubtree(TVelaGroup& group, int32_t dx, int32_t dy)
{
    // Only into the step the move is in: a group moved outside an update, or with no step open,
    // records its subtree with its own bounds, in the step that opens.
    TVelaPanelHistory* history = group.Owner() ? group.Owner()->History() : nullptr;
    if (!history || !history->IsRecording() || group.UpdateCount() == 0 || history->GroupLevel() == 0)
        return;
    std::vector<TVelaControl*> children;
    for (int i = 0; i < group.ChildCount(); ++i)
        // One in a geometry update of its own is recorded by that update.
        if (TVelaControl* c = group.Children(i); c->UpdateCount() == 0 && !c->HasState(csUnlocking))
            children.push_back(c);
    for (TVelaControl* c : children)
        history->RecordBounds(c, OffsetRect(c->DocRect(), dx, dy));
}

}  // namespace

void TVelaGroup::FollowGroup()
{
    const bool carry = std::exchange(FMovePending, false), scale = std::exchange(FScalePending, false);
    TScopeEnd finish([this, scale] {
        if (scale)
            EndScaling();
    });
    const TRect now = DocRect();
    // Moving: the descendants' own coordinates are relative and do not change; the points linked
    // to them are absolute, and each control is told where it was.
    const int32_t dx = FMoveFrom.Left - now.Left, dy = FMoveFrom.Top - now.Top;
    const bool move = carry && (dx != 0 || dy != 0);
    // Scaling: every descendant is placed from its snapshot, relative to the group's snapshot and
    // scaled about the group's present top-left, so each step of a drag maps the same snapshot.
    const TRect s0 = FSnapshot ? FSnapshot->Rect : TRect{};
    const int64_t sw = int64_t(s0.Right) - s0.Left, sh = int64_t(s0.Bottom) - s0.Top;
    const bool place = scale && sw != 0 && sh != 0 && FSnapshot;
    if (!move && !place)
        return;
    const double kx = place ? ScaleFactor(Width(), sw) : 1, ky = place ? ScaleFactor(Height(), sh) : 1;
    auto at = [](int32_t origin, double k, int64_t offset) {
        return SaturateToInt32(int64_t(origin) + RoundHalfEven64(k * double(offset)));
    };
    if (move)
        RecordCarriedSubtree(*this, dx, dy);
    TFlagScope moving(FMovingChildren);
    TFlagScope placing(FPlacingDescendants, place);
    TPassControlRec pass;
    FirstControl(this, pass);
    for (TVelaControl* c = NextControl(pass); c; c = NextControl(pass)) {
        if (move && c->FLinkedPoints) {
            TControlUpdateLock lock(*c);
            // A lock begun here took the bounds as they are now; the control stood where the
            // group moved it from (the history records it from there).
            if (c->UpdateCount() == 1)
                c->FBoundsBefore = OffsetRect(c->DocRect(), dx, dy);
            if (c->FLinkedPoints)
                c->FLinkedPoints->Rect = OffsetRect(c->FLinkedPoints->Rect, dx, dy);
            c->SendNotify(nkBoundsChanged);
        }
        // A descendant that joined after the snapshot was taken has nothing to scale from.
        if (place && c->FSnapshot) {
            const TRect& s = c->FSnapshot->Rect;
            // The history takes the descendant's rectangle from before the resize, not from after
            // the group's move that came first.
            TControlUpdateLock lock(*c);
            if (c->UpdateCount() == 1)
                c->FBoundsBefore = c->SnapshotDocRect();
            c->PlaceAt({at(now.Left, kx, int64_t(s.Left) - s0.Left), at(now.Top, ky, int64_t(s.Top) - s0.Top),
                        at(now.Left, kx, int64_t(s.Right) - s0.Left), at(now.Top, ky, int64_t(s.Bottom) - s0.Top)});
        }
    }
}

void TVelaGroup::EndScaling()
{
    FScaling = false;
    if (FOwnSnapshot) {
        FOwnSnapshot = false;
        EndResizeSnapshot();
    }
}

// --- transforms ----------------------------------------------------------------------------------

void TVelaGroup::TransformTree(const TVelaTransform& t)
{
    if (IsRestoringSelf())
        return;
    if ((t.Mirror && Props().IsReadOnly(WidthProp())) || (t.Angle == 180 && Props().IsReadOnly(HeightProp())))
        return;
    // One bounds notification for the whole subtree, holding the bounds from before it, and
    // sent also when a child's transform fails half way, so that the history has the group's
    // bounds. The group's linked points turn with it; they do not also scale with its bounds.
    TValueScope<int32_t> linkedPointsHeld(FLinkedPointsLock, FLinkedPointsLock + 1);
    TControlUpdateLock lock(*this);
    // The children's transforms do not fit the group one by one: ApplyTransform fits it once.
    TControlGroupFitLock fit(*this);
    TVelaControl::TransformTree(t);
    FFitDeferred = false;
}

void TVelaGroup::ApplyTransform(const TVelaTransform& t)
{
    if (ChildCount() == 0) {
        TVelaControl::ApplyTransform(t);
        return;
    }
    // The group's new bounds are those of its transformed children, not its own turned rectangle.
    TValueScope<int32_t> linkedPointsHeld(FLinkedPointsLock, FLinkedPointsLock + 1);
    {
        TFlagScope fitting(FFitting);
        const TRect u = ChildrenUnion();
        ShiftChildren(-u.Left, -u.Top);
        const TRect d = DocRect();
        PlaceAt(OffsetRect(u, d.Left, d.Top));
    }
    RotateLinkedPoints(t);
}

// --- painting and hit testing --------------------------------------------------------------------

void TVelaGroup::GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r)
{
    TVelaControl::GetPaintBounds(paintX, paintY, r);
    for (int i = 0; i < ChildCount(); ++i) {
        TVelaControl* c = Children(i);
        TRect b;
        c->GetPaintBounds(SaturateToInt32(int64_t(paintX) + c->Left()), SaturateToInt32(int64_t(paintY) + c->Top()), b);
        UnionRect(r, r, b);
    }
}

bool TVelaGroup::ContainsPoint(int x, int y)
{
    for (int i = ChildCount() - 1; i >= 0; --i) {
        TVelaControl* c = Children(i);
        if (c->Visible() && c->ContainsPoint(x, y))
            return true;
    }
    return false;
}
