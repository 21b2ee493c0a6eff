// The controls that clones show, and the clones that show each of them. A clone paints another
// control with its whole subtree at its own place, so a visible change of that control or of any
// of its descendants must repaint the clone as well, wherever the clone is (on another page, in
// another panel). Every visible change of a control goes through its Redraw, which tells this
// book; the book tells the clones that show the control or one of its ancestors.
#pragma once

#include <vector>

class TVelaControl;
class TVelaClone;
class TVelaPanel;

class TCloneSources {
public:
    static void Add(const TVelaControl* source, TVelaClone* clone);
    static void Remove(const TVelaControl* source, TVelaClone* clone);
    // The clones whose source is control (not those of its ancestors).
    static const std::vector<TVelaClone*>& Showing(const TVelaControl* control);

    // A visible change of control. Costs nothing while no clone shows anything, nor inside the
    // redraw of an ancestor's subtree, whose notice covers its descendants.
    static void Redrawn(const TVelaControl* control)
    {
        if (FSources > 0 && FSubtreeDepth == 0)
            Tell(control);
    }

    // A visible change of every control of a panel that is not a redraw of each (a layer's
    // visibility or transparency): the clones that show any of them repaint.
    static void PanelRedrawn(const TVelaPanel* panel)
    {
        if (FSources > 0)
            TellPanel(panel);
    }

    // The redraws of a control's descendants that are part of its own.
    class TSubtreeRedraw {
    public:
        TSubtreeRedraw() { ++FSubtreeDepth; }
        ~TSubtreeRedraw() { --FSubtreeDepth; }
        TSubtreeRedraw(const TSubtreeRedraw&) = delete;
        TSubtreeRedraw& operator=(const TSubtreeRedraw&) = delete;
    };

private:
    static void Tell(const TVelaControl* control);
    static void TellPanel(const TVelaPanel* panel);
    static inline int FSources = 0;  // the controls in the book
    static inline int FSubtreeDepth = 0;
};
