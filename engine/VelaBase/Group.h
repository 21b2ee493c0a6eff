// TVelaGroup: a control whose only content is its children. It paints nothing itself and its
// bounds always enclose its children: after any change of a child it fits itself to them again,
// and they keep their places on the page. Moving it carries its children and the points linked
// to its descendants; resizing it scales every descendant from the resize snapshot, so that the
// steps of a drag do not add up rounding; rotating or mirroring it turns its whole subtree and
// tells of its new bounds once.
//
// Members come and go while the group's fit is locked (LockGroupFit): a member that joins or
// leaves is re-based (its Left and Top become relative to its new parent) without moving on the
// page, and the group fits itself once, as the lock ends. The panel's group and ungroup commands
// build on that.
#pragma once

#include "VelaBase/Control.h"

class TVelaGroup : public TVelaControl {
public:
    const char* ClassName() const override { return "TVelaGroup"; }

    // Fits the group to its children: its top-left becomes that of their union, its size the
    // union's, and the children keep their page positions. Deferred while the fit is locked;
    // none while the history undoes or redoes (it puts back the groups' bounds as recorded).
    void FitToChildren();

    void PlaceAt(const TRect& docRect) override;
    void ApplyTransform(const TVelaTransform& t) override;
    void TransformTree(const TVelaTransform& t) override;
    void PropChanging(TPropList* sender, TCustomProp* prop) override;
    void PropUpdated(TPropList* sender, TCustomProp* prop) override;
    bool UnlockGroupFit() override;
    void DropChild(int index) override;
    void ChildBoundsChanged(TVelaControl*) override { FitToChildren(); }
    void GetPaintBounds(int32_t paintX, int32_t paintY, TRect& r) override;
    // Where a visible child is; the group's empty area does not hit.
    bool ContainsPoint(int x, int y) override;
    bool CanUngroup() override { return true; }

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void AfterCreate() override;

private:
    // Whether the history is restoring this control itself, which restores its subtree too.
    bool IsRestoringSelf() const;
    // Whether a change of Left or Top only re-bases the group in its parent: the parent group
    // fits itself to its children, or members come and go under its locked fit.
    bool IsRebasing() const;
    // Whether an ancestor group places this group's descendants itself, as it scales them.
    bool IsScaledByAncestor() const;
    // The union of the children's rectangles, relative to the group.
    TRect ChildrenUnion() const;
    // Moves every child by (dx, dy) without moving what is linked to it: the group moves the other
    // way at once, so nothing changes on the page.
    void ShiftChildren(int32_t dx, int32_t dy);
    // Whether a change of the group's size scales its descendants now.
    bool ScalesItself() const;
    // A Width or Height change begins: the descendants will be scaled from the resize snapshot.
    void BeginScaling();
    // The descendants follow the pending move and size change in one walk: the points linked to
    // them follow the group from FMoveFrom to where it is now, and every descendant is placed
    // from its resize snapshot, scaled to the group's present size.
    void FollowGroup();
    // The end of a Width or Height change: the snapshot taken for it ends with it.
    void EndScaling();
    // Whether the history undoes or redoes a step: it puts back the groups' bounds itself.
    bool IsReplayedByHistory() const;

    bool FScaling = false;         // a Width or Height change is on; the descendants follow it
    bool FMovingChildren = false;  // the linked points of the descendants are being moved
    bool FFitting = false;         // the group fits itself to its children, or re-bases them
    TRect FMoveFrom;               // DocRect before a Left or Top change
    bool FFitDeferred = false;     // a fit was asked for while the fit was locked
    bool FOwnSnapshot = false;     // the resize snapshot was taken for the Width or Height change
    bool FPlacing = false;         // inside PlaceAt, which moves and scales once at its end
    bool FMovePending = false;
    bool FScalePending = false;
    bool FPlacingDescendants = false;
};
