// Painting a whole scheme into a bitmap: what the window shows at a scale, translucency
// included, without frame, shadow, grid or selection marks (used by snapshots and rendering).
#include "VelaBase/PanelView.h"

#include "VelaBase/Grid.h"
#include "VelaBase/Panel.h"

void TVelaView::PaintToBitmap(TBitmap& bitmap, int32_t scale)
{
    struct Saved {
        TVelaPanel& P;
        bool Frame = P.ShowDocFrame, Editing = P.EditingEnabled, Grid = P.Grid()->Visible(), Fill = P.DocSpaceFill;
        ~Saved()
        {
            P.ShowDocFrame = Frame;
            P.EditingEnabled = Editing;
            P.DocSpaceFill = Fill;
            if (Grid)
                P.Grid()->SetVisible(true);
        }
    } saved{FPanel};
    FPanel.ShowDocFrame = false;
    FPanel.EditingEnabled = false;
    FPanel.DocSpaceFill = false;
    if (saved.Grid)
        FPanel.Grid()->SetVisible(false);
    TRect area{0, 0, bitmap.Width(), bitmap.Height()};
    PaintTo(&bitmap.Canvas(), area, {0, 0}, scale, nullptr, true, false, false, false);
}
