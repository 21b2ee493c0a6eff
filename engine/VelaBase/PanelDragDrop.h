// TVelaPanelDragDrop: the panel's side of dragging controls from one panel into another (or back
// into the same one). A drag carries a copy of the selection in a group named "DragGroup" inside
// a TVelaDragObject; over a panel the group lives in that panel's active page and follows the
// mouse, and on a drop it dissolves into ordinary controls, recorded as one creation. The
// window system's drag session calls DragOver, DragDrop and EndDrag.
#pragma once

#include "VelaBase/DragObject.h"

#include <memory>
#include <string>
#include <vector>

class TVelaPanel;
class TVelaControl;

enum TVelaDragState { dsDragEnter, dsDragLeave, dsDragMove };

class TVelaPanelDragDrop {
public:
    explicit TVelaPanelDragDrop(TVelaPanel& panel) : FPanel(panel) {}
    ~TVelaPanelDragDrop();
    TVelaPanelDragDrop(const TVelaPanelDragDrop&) = delete;
    TVelaPanelDragDrop& operator=(const TVelaPanelDragDrop&) = delete;

    // A copy of control (or its children, or the selection) as a drag object: its group, named
    // groupName (control's name when empty), holds the copy in the document's text form, whatever
    // form the document was read in, placed relative to the group. Nothing of it is recorded.
    std::unique_ptr<TVelaDragObject> CreateDragObject(TVelaControl* control, bool childrenOnly, bool selectionOnly,
                                                      const std::string& groupName);
    // The start of a drag of the selection from the last mouse position; automatic marks a drag
    // the panel began itself when a move left the window: the selection it carries is deleted
    // here once it was dropped somewhere (EndDrag), never before, so a cancelled drag loses
    // nothing.
    std::unique_ptr<TVelaDragObject> StartDrag(bool automatic);
    // The drag started here ended; dropped tells whether a panel took it.
    void EndDrag(bool dropped);

    // The drag object over this panel at client (x, y); the answer is whether it is accepted: a
    // panel whose active page or layer cannot take new controls refuses it.
    bool DragOver(TVelaDragObject* source, int x, int y, TVelaDragState state);
    // The drop at client (x, y): the carried controls become the panel's own, with IDs, selected,
    // and one "Create control(s)" step. False when nothing was dropped.
    bool DragDrop(TVelaDragObject* source, int x, int y);
    // The drag object whose group is shown in this panel, nullptr when none.
    TVelaDragObject* Current() const { return FCurrent; }

    // A drag object is going.
    void ForgetDragObject(TVelaDragObject* object);

private:
    bool CanTake() const;

    TVelaPanel& FPanel;
    TVelaDragObject* FCurrent = nullptr;
    // The controls an automatic drag carries away, by ID, deleted once it was dropped.
    std::vector<uint32_t> FCarried;
};
