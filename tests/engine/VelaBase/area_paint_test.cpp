// Painting an update area gives exactly the pixels of a paint of the whole view inside it: for
// every kind of outline (ellipses, arcs, pies, polygons, Bezier curves, connectors; one-pixel and
// wide pens, solid and dashed) at several scales, strips and rectangles cutting through the
// outline paint what the crop of the whole paint shows. The origin of the drawing, the flattening
// of curves, the dash phase and the pen's pixel walk do not depend on the area.
//
// A known limit: a dashed curve is flattened only within 32768 pixels of what is shown and drawn
// straight beyond, so the dashes of a curve reaching farther than that out of the view may start
// at another phase in an area than in the whole paint.
#include "AreaPaintUtil.h"
#include "PanelTestUtil.h"

#include "VelaBase/Grid.h"
#include "VelaBase/RefProps.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
#include "VelaControls/Curve.h"
#include "VelaControls/Ellipse.h"
#include "VelaControls/LineCaps.h"
#include "VelaControls/RegularPolygon.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/LineCapProp.h"
#include "VelaProps/PenProp.h"
#include "platform/Graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 300, kH = 220;

struct TShapeCase {
    const char* Name;
    std::function<TVelaControl*(TVelaPanel&)> Make;
};

TVelaEllipse* MakeEllipse(TVelaPanel& panel, int32_t begin, int32_t end, bool fill)
{
    auto* e = panel.CreateControl<TVelaEllipse>(13300, 11700, 97300, 63100);
    e->SetBeginAngle(begin);
    e->SetEndAngle(end);
    if (fill)
        e->Brush()->SetColor(RGB(250, 200, 40));
    else
        e->Brush()->SetStyle(bsClear);
    return e;
}

TVelaCurve* MakeCurve(TVelaPanel& panel)
{
    auto* c = panel.CreateControl<TVelaCurve>(9100, 7300, 100000, 70000);
    c->AssignPointsArrays({{0, 10000}, {30000, -20000}, {60000, 90000}, {97000, 40000}, {80000, 0}, {20000, 80000},
                           {5000, 66000}},
                          {ptNode, ptControl, ptControl, ptNode, ptControl, ptControl, ptEndNode});
    return c;
}

const TShapeCase kShapes[] = {
    {"ellipse", [](TVelaPanel& p) { return MakeEllipse(p, 0, 0, true); }},
    {"arc", [](TVelaPanel& p) { return MakeEllipse(p, 20000, 250000, false); }},
    {"pie", [](TVelaPanel& p) { return MakeEllipse(p, 45000, 300000, true); }},
    {"polygon",
     [](TVelaPanel& p) {
         auto* g = p.CreateControl<TVelaRegularPolygon>(12300, 8700, 91000, 67000);
         g->SetSides(7);
         g->SetAngle(10);
         g->Brush()->SetColor(RGB(120, 200, 120));
         return g;
     }},
    {"curve", [](TVelaPanel& p) { return MakeCurve(p); }},
    {"curve with an arrow",
     [](TVelaPanel& p) {
         TVelaCurve* c = MakeCurve(p);
         c->EndCap()->SetCapStyle(lcLongFilledArrow);
         return c;
     }},
    {"connector",
     [](TVelaPanel& p) {
         auto* a = p.CreateControl<TVelaBox>(5000, 5000, 20000, 15000);
         auto* b = p.CreateControl<TVelaBox>(80000, 55000, 25000, 20000);
         a->Pen()->SetStyle(psClear);
         b->Pen()->SetStyle(psClear);
         auto* c = p.CreateControl<TVelaConnector>(0, 0, 1000, 1000);
         c->LinkA()->SetLinkedControl(a);
         c->LinkA()->SetLinkPoint({15000, 12500});
         c->LinkB()->SetLinkedControl(b);
         c->LinkB()->SetLinkPoint({92500, 65000});
         return c;
     }},
};

struct TPenCase {
    const char* Name;
    int32_t Width;
    TPenStyle Style;
};
const TPenCase kPens[] = {{"1-px", 0, psSolid}, {"1-px dashed", 0, psDash}, {"1-px dotted", 1000, psDot},
                          {"2-px dashed", 2000, psDash},
                          {"3-px", 3000, psSolid}, {"4-px dashed", 4000, psDash}};

TPenProp* PenOf(TVelaControl* c)
{
    if (auto* e = dynamic_cast<TVelaEllipse*>(c))
        return e->Pen();
    if (auto* g = dynamic_cast<TVelaRegularPolygon*>(c))
        return g->Pen();
    if (auto* v = dynamic_cast<TVelaCurve*>(c))
        return v->Pen();
    return nullptr;
}

// Strips across and along the view at every few pixels, and rectangles whose edges cut the outline.
std::vector<TRect> Areas()
{
    std::vector<TRect> areas;
    for (int y = 0; y < kH; y += 7)
        areas.push_back({0, y, kW, std::min(y + 10, kH)});
    for (int x = 0; x < kW; x += 11)
        areas.push_back({x, 0, std::min(x + 10, kW), kH});
    for (int k = 0; k < 40; ++k) {
        const int x = (k * 37) % (kW - 20), y = (k * 53) % (kH - 20);
        areas.push_back({x, y, std::min(kW, x + 9 + (k * 29) % 120), std::min(kH, y + 5 + (k * 17) % 90)});
    }
    return areas;
}

TEST(AreaPaint, OutlinesCutByAnAreaPaintAsInTheWholePaint)
{
    const std::vector<TRect> areas = Areas();
    for (const TShapeCase& shape : kShapes)
        for (const TPenCase& pen : kPens)
            for (const int32_t scale : {100, 137, 250}) {
                SCOPED_TRACE(std::string(shape.Name) + ", " + pen.Name + " pen, scale " + std::to_string(scale));
                TVelaPanel panel;
                panel.SetDocWidth(kW * 1000);
                panel.SetDocHeight(kH * 1000);
                panel.ShowDocFrame = false;
                panel.Grid()->SetVisible(false);
                TVelaControl* c = shape.Make(panel);
                PenOf(c)->SetWidth(pen.Width);
                PenOf(c)->SetStyle(pen.Style);
                PenOf(c)->SetColor(clNavy);
                const std::unique_ptr<TBitmap> whole = PaintArea(panel, {0, 0, kW, kH}, scale);
                int failures = 0;
                for (const TRect& area : areas) {
                    const std::unique_ptr<TBitmap> part = PaintArea(panel, area, scale);
                    const TPoint d = FirstDifference(*part, *whole, area);
                    if (d.X >= 0 && ++failures <= 2)
                        ADD_FAILURE() << "the area " << area.Left << "," << area.Top << " - " << area.Right << ","
                                      << area.Bottom << " differs from the whole paint at " << area.Left + d.X
                                      << "," << area.Top + d.Y;
                }
                if (failures > 2)
                    ADD_FAILURE() << failures << " areas differ";
            }
}

}  // namespace
