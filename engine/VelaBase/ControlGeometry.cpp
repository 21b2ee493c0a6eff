// Geometry of controls: rectangles, conversions, placement, transforms, linked points and the
// resize snapshot.
#include "VelaBase/Control.h"

#include "VelaBase/Panel.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"
#include "platform/SysUtils.h"

#include <cmath>

// Left and Top are relative to the parent, so the offsets of the whole parent chain are summed: 10
// inside 100 inside 1000 gives 1110. The sum is 64-bit and is clamped only at the end, each edge
// on its own.
TRect TVelaControl::DocRect() const
{
    int64_t x = Left(), y = Top();
    for (const TVelaControl* p = FParent; p; p = p->FParent) {
        x += p->Left();
        y += p->Top();
    }
    // Documents are 32-bit; sums that leave the range are clamped rather than wrapped.
    return {SaturateToInt32(x), SaturateToInt32(y), SaturateToInt32(x + Width()), SaturateToInt32(y + Height())};
}

TRect TVelaControl::PaintRect() const
{
    return FOwner ? FOwner->DocToClientRect(DocRect()) : DocRect();
}

int32_t TVelaControl::ViewScale() const { return FOwner ? FOwner->Scale() : 100; }

TPoint TVelaControl::LocalToClient(TPoint p) const
{
    TRect r = DocRect();
    TPoint d{SaturateToInt32(int64_t(p.X) + r.Left), SaturateToInt32(int64_t(p.Y) + r.Top)};
    return FOwner ? FOwner->DocToClient(d) : d;
}

TPoint TVelaControl::ClientToLocal(TPoint p) const
{
    TPoint d = FOwner ? FOwner->ClientToDoc(p) : p;
    TRect r = DocRect();
    return {SaturateToInt32(int64_t(d.X) - r.Left), SaturateToInt32(int64_t(d.Y) - r.Top)};
}

// Takes document coordinates in either corner order and stores them relative to the parent: a left
// edge of 150 under a parent at 100 becomes Left 50. The lock holds the four setters together as
// one update.
void TVelaControl::PlaceAt(const TRect& docRect)
{
    TRect r = NormalizeRect(docRect);
    TRect parent = FParent ? FParent->DocRect() : TRect{};
    TControlUpdateLock lock(*this);
    SetLeft(r.Left - parent.Left);
    SetTop(r.Top - parent.Top);
    SetWidth(r.Right - r.Left);
    SetHeight(r.Bottom - r.Top);
}

// --- rotation ------------------------------------------------------------------------------------

void TVelaControl::ApplyTransform(const TVelaTransform& t)
{
    // The count is raised while the rectangle changes because RotateLinkedPoints moves the points
    // itself; scaling them with the rectangle as well would move them twice.
    TValueScope<int32_t> linkedPointsLock(FLinkedPointsLock, FLinkedPointsLock + 1);
    PlaceAt(RotateRect(DocRect(), t));
    RotateLinkedPoints(t);
}

void TVelaControl::TransformTree(const TVelaTransform& t)
{
    Redraw();
    // Walks a copy, so that a change to the child list during the transforms cannot invalidate the
    // iteration.
    for (TVelaControl* c : std::vector<TVelaControl*>(FChildren))
        c->TransformTree(t);
    ApplyTransform(t);
}

// --- linked points -------------------------------------------------------------------------------

TPoint TVelaControl::LinkedPoint(int index) const
{
    if (!FLinkedPoints || index < 0 || index >= int(FLinkedPoints->Points.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *FLinkedPoints->Points[size_t(index)];
}

void TVelaControl::SetLinkedPoint(int index, TPoint p)
{
    if (!FLinkedPoints || index < 0 || index >= int(FLinkedPoints->Points.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    *FLinkedPoints->Points[size_t(index)] = p;
    SendNotify(nkLinkPointsChanged);
}

// Stores the address and not the value: the point stays the caller's, later scaling and rotation
// write straight into it, and it has to be removed here before it goes away. Adding the same
// address again returns its existing index and sends no notification.
int TVelaControl::AddLinkedPoint(TPoint* p)
{
    int i = IndexOfLinkedPoint(p);
    if (i >= 0)
        return i;
    if (!FLinkedPoints) {
        FLinkedPoints = std::make_unique<TLinkedPoints>();
        // The points relate to the control as it is now, not as the last change left the
        // rectangle (which moving the control to another parent would scale them from).
        FLinkedPoints->Rect = DocRect();
    }
    FLinkedPoints->Points.push_back(p);
    SendNotify(nkLinkPointsChanged);
    return int(FLinkedPoints->Points.size()) - 1;
}

int TVelaControl::IndexOfLinkedPoint(const TPoint* p) const
{
    if (FLinkedPoints)
        for (size_t i = 0; i < FLinkedPoints->Points.size(); ++i)
            if (FLinkedPoints->Points[i] == p)
                return int(i);
    return -1;
}

void TVelaControl::DeleteLinkedPoint(int index)
{
    if (!FLinkedPoints || index < 0 || index >= int(FLinkedPoints->Points.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // Points behind this one move down by one index, so indices held elsewhere go stale.
    FLinkedPoints->Points.erase(FLinkedPoints->Points.begin() + index);
    // Dropping the emptied record makes the next AddLinkedPoint start from the rectangle of that
    // moment.
    if (FLinkedPoints->Points.empty())
        FLinkedPoints.reset();
    SendNotify(nkLinkPointsChanged);
}

void TVelaControl::RemoveLinkedPoint(const TPoint* p)
{
    int i = IndexOfLinkedPoint(p);
    if (i >= 0)
        DeleteLinkedPoint(i);
}

// Keeps each point at the same relative place in the rectangle. With a horizontal range of 0 to
// 100 becoming 50 to 250, the factor is 2 and a point at 25 goes to 2 * 25 + 50 = 100.
void TVelaControl::ScaleLinkedPoints(const TRect& oldRectIn, const TRect& newRectIn)
{
    // Copies: the update lock below rewrites the rectangle the caller may have passed.
    const TRect oldRect = oldRectIn, newRect = newRectIn;
    if (!FLinkedPoints || oldRect == newRect)
        return;
    if (IsRestoredByHistory())
        return;
    TControlUpdateLock lock(*this);
    std::vector<TPoint*>& pts = FLinkedPoints->Points;
    // During a resize the points are worked out from where they stood at its start, so rounding
    // errors do not add up over many small steps. If points were added or removed since, the
    // counts differ and the current positions serve as the base instead.
    if (FSnapshot && FSnapshot->Points.size() == pts.size()) {
        const TRect& s = FSnapshot->Rect;
        const std::vector<TPoint>& from = FSnapshot->Points;
        // Snapshot rectangle and points are both relative to the snapshot's origin, so the origin
        // cancels out in the differences and need not be added back.
        double kx = ScaleFactor(int64_t(newRect.Right) - newRect.Left, int64_t(s.Right) - s.Left);
        double ky = ScaleFactor(int64_t(newRect.Bottom) - newRect.Top, int64_t(s.Bottom) - s.Top);
        for (size_t i = 0; i < pts.size(); ++i)
            *pts[i] = {RoundHalfEven(RoundHalfEven64(kx * (double(from[i].X) - s.Left)) + double(newRect.Left)),
                       RoundHalfEven(RoundHalfEven64(ky * (double(from[i].Y) - s.Top)) + double(newRect.Top))};
    } else {
        double kx = ScaleFactor(int64_t(newRect.Right) - newRect.Left, int64_t(oldRect.Right) - oldRect.Left);
        double ky = ScaleFactor(int64_t(newRect.Bottom) - newRect.Top, int64_t(oldRect.Bottom) - oldRect.Top);
        for (TPoint* p : pts)
            *p = {RoundHalfEven(RoundHalfEven64(kx * (double(p->X) - oldRect.Left)) + double(newRect.Left)),
                  RoundHalfEven(RoundHalfEven64(ky * (double(p->Y) - oldRect.Top)) + double(newRect.Top))};
    }
    // Only marks the change; unlike RotateLinkedPoints, which goes through SetLinkedPoint, this
    // method sends no notification itself.
    FLinkPointsPending = true;
}

void TVelaControl::RotateLinkedPoints(const TVelaTransform& t)
{
    if (!FLinkedPoints)
        return;
    if (IsRestoredByHistory())
        return;
    TControlUpdateLock lock(*this);
    for (int i = 0; i < LinkedPointCount(); ++i)
        SetLinkedPoint(i, RotatePoint(LinkedPoint(i), t));
}

// --- resize snapshot -----------------------------------------------------------------------------

void TVelaControl::BeginResizeSnapshot(TPoint origin)
{
    // A second call changes nothing: the first snapshot and its origin stand until
    // EndResizeSnapshot.
    if (HasState(csResizeSnapshot))
        return;
    SetStateFlag(csResizeSnapshot, true);
    FSnapshot = std::make_unique<TResizeSnapshot>();
    FSnapshot->Rect = OffsetRect(DocRect(), -origin.X, -origin.Y);
    FSnapshot->Origin = origin;
    for (int i = 0; i < LinkedPointCount(); ++i) {
        TPoint p = LinkedPoint(i);
        FSnapshot->Points.push_back({p.X - origin.X, p.Y - origin.Y});
    }
    for (TVelaControl* c : FChildren)
        c->BeginResizeSnapshot(origin);
}

void TVelaControl::EndResizeSnapshot()
{
    // A control without the flag ends the walk here, so its children are not visited either.
    if (!HasState(csResizeSnapshot))
        return;
    FSnapshot.reset();
    for (TVelaControl* c : FChildren)
        c->EndResizeSnapshot();
    SetStateFlag(csResizeSnapshot, false);
}

// Mirrors the saved points about the middle of the saved rectangle, which itself stays: between 10
// and 50, a point at 20 goes to 10 + 50 - 20 = 40. Flipping twice restores them. Children are not
// reached from here.
void TVelaControl::FlipSnapshot(bool horz, bool vert)
{
    if (!FSnapshot)
        return;
    const TRect& s = FSnapshot->Rect;
    for (TPoint& p : FSnapshot->Points) {
        if (horz)
            p.X = s.Left + s.Right - p.X;
        if (vert)
            p.Y = s.Top + s.Bottom - p.Y;
    }
}

// --- hit testing and bounds ---------------------------------------------------------------------

void TVelaControl::GetAnchor(TPoint& pt)
{
    TRect r = PaintRect();
    pt = r.TopLeft();
}

// Builds on the corner passed in, which PaintTree has already summed up, and so avoids another
// walk up the parents.
void TVelaControl::GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r)
{
    r = {paintX, paintY, SaturateToInt32(int64_t(paintX) + Width()), SaturateToInt32(int64_t(paintY) + Height())};
}

bool TVelaControl::ContainsPoint(int x, int y)
{
    TRect r = PaintRect();
    // Right and bottom edges are outside: 10 to 20 takes in 10 through 19. Adjoining controls
    // therefore never share a pixel, and an empty rectangle contains none.
    return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
}

TVelaControl* TVelaControl::ChildAt(int x, int y)
{
    // PaintTree paints children in list order, so the last one lies on top and must be asked
    // first. Only direct children are considered.
    for (int i = int(FChildren.size()) - 1; i >= 0; --i) {
        TVelaControl* c = FChildren[size_t(i)];
        if (c->Visible() && c->CanSelect() && c->ContainsPoint(x, y))
            return c;
    }
    return nullptr;
}
