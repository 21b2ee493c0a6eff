// TVelaPanelDragDrop: the panel's side of dragging controls from one panel into another (or back
// into the same one). A drag carries a copy of the selection in a group named "DragGroup" inside
// a TVelaDragObject; over a panel the group lives in that panel's active page and follows the
// mouse, and on a drop it dissolves into ordinary controls, recorded as one creation. The
// window system's drag session calls DragOver, DragDrop and EndDrag.
#pragma once

#include "VelaBase/DragObject.h"

#include <functional>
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

    // The whole drag of the selection through the window system, from the panel's window: the
    // drag object is made, carried (with its text for other programs) until the drop or the
    // cancel, and freed; an automatic drag then deletes what it carried when it was dropped.
    // True when a window took the drop. dragOver runs once the drag is over, before what it
    // carried away is deleted (the gesture that began the drag ends there).
    bool RunDrag(bool automatic, const std::function<void()>& dragOver = {});
    // The window system's drag over the panel and its drop: a drag of this program carries its
    // drag object; one from elsewhere brings the controls in the text form, read into a drag
    // object of the panel's own for as long as it is over the panel.
    bool DragOver(const TDragData& data, int x, int y, TDragEvent event);
    bool DragDrop(const TDragData& data, int x, int y);

    // A drag object is going.
    void ForgetDragObject(TVelaDragObject* object);

private:
    bool CanTake() const;
    // The drag object of a window system drag, nullptr when it carries no controls.
    TVelaDragObject* SourceOf(const TDragData& data);
    // A drag object of this panel holding the controls of a text (the clipboard's form), placed
    // relative to their bounds, which it takes; selectionRect, when not empty, is the bounds.
    std::unique_ptr<TVelaDragObject> ReadDragObject(const std::string& text, const TRect& selectionRect,
                                                    TVelaControl* control, bool selectionOnly,
                                                    const std::string& groupName);

    TVelaPanel& FPanel;
    TVelaDragObject* FCurrent = nullptr;
    // The controls an automatic drag carries away, by ID, deleted once it was dropped.
    std::vector<uint32_t> FCarried;
    // The controls of a drag from another program while it is over this panel.
    std::unique_ptr<TVelaDragObject> FForeign;
};
