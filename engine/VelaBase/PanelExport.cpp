// Painting a whole scheme into a bitmap: what the window shows at a scale, translucency
// included, without frame, shadow, grid or selection marks (used by snapshots and rendering).
#include "VelaBase/Panel.h"

#include "VelaBase/Grid.h"
#include "VelaUtils/Units.h"

void TVelaPanel::PaintToBitmap(TBitmap& bitmap, int32_t scale)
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
    } saved{*this};
    ShowDocFrame = false;
    EditingEnabled = false;
    DocSpaceFill = false;
    if (saved.Grid)
        Grid()->SetVisible(false);
    TRect area{0, 0, bitmap.Width(), bitmap.Height()};
    PaintTo(&bitmap.Canvas(), area, {0, 0}, scale, nullptr, true, false, false, false);
}
