// Text shapes painted by the view: precise text at three scales, and the plain and precise
// variants side by side (alignment, rotation, wrap, auto-size, empty text, tabs, grayed).
#include "TextTestUtil.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Text.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/FontProp.h"
#include "VelaProps/PenProp.h"
#include "VelaUtils/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace texttest;

namespace {

std::unique_ptr<TBitmap> PaintPanel(TVelaPanel& panel, int w, int h)
{
    auto bmp = NewWhiteBitmap(w, h);
    TVelaPaintContext area = panel.View().GetPaintContext();
    area.PaintRect = {0, 0, w, h};
    panel.View().SetPaintContext(area);
    panel.ActiveScheme()->PaintTree(&bmp->Canvas(), 0, 0);
    return bmp;
}

TVelaText* AddText(TVelaPanel& panel, TRect px, const std::string& text, int fontPx = 14)
{
    auto* t = panel.CreateControl<TVelaText>(px.Left * 1000, px.Top * 1000, RectWidth(px) * 1000, RectHeight(px) * 1000);
    t->SetText(text);
    t->Font()->SetHeight(-fontPx * 1000);
    return t;
}

TRect ClientRectOf(TVelaPanel& panel, TVelaControl* c) { return panel.DocToClientRect(c->DocRect()); }

const char* kText = "Precise text keeps its line breaks at every scale of the view";

TEST(TextShapePaint, PreciseTextKeepsItsLineBreaksAt50And100And400Percent)
{
    int lines = -1;
    std::vector<double> ends100;
    for (int scale : {100, 50, 400}) {
        TVelaPanel panel;
        auto* t = AddText(panel, {5, 5, 165, 125}, kText, 16);
        t->SetPrecise(true);
        t->SetWordWrap(true);
        panel.SetScale(scale);
        const TRect box = ClientRectOf(panel, t);
        auto bmp = PaintPanel(panel, box.Right + 10, box.Bottom + 10);
        SaveOut(*bmp, "text_shape_precise_" + std::to_string(scale));
        ASSERT_NE(t->Formator(), nullptr);
        const int linePx = int(std::lround(t->Formator()->LineStep() * t->Formator()->Scale()));
        int n = 0;
        std::vector<double> ends;
        for (int i = 0;; ++i) {
            const TRect band{box.Left, box.Top + i * linePx, box.Right, box.Top + (i + 1) * linePx};
            if (band.Top >= box.Bottom)
                break;
            const TRect ink = InkBounds(*bmp, band);
            if (IsRectEmpty(ink))
                break;
            ++n;
            ends.push_back((ink.Right - box.Left) * 100.0 / scale);
        }
        EXPECT_TRUE(IsRectEmpty(InkBounds(*bmp, {box.Right, 0, bmp->Width(), bmp->Height()}))) << scale;
        if (lines < 0) {
            lines = n;
            ends100 = ends;
            continue;
        }
        EXPECT_EQ(n, lines) << scale << " %";
        for (size_t i = 0; i < ends.size() && i < ends100.size(); ++i)
            EXPECT_NEAR(ends[i], ends100[i], scale == 50 ? 4.5 : 2.0) << scale << " %, line " << i;
    }
    EXPECT_GE(lines, 3);
}

TEST(TextShapePaint, Gallery)
{
    TVelaPanel panel;
    const std::string para = "Left, centre and right aligned text in a box";
    auto* left = AddText(panel, {10, 10, 170, 90}, para);
    auto* centre = AddText(panel, {180, 10, 340, 90}, para);
    auto* right = AddText(panel, {350, 10, 510, 90}, para);
    auto* justified = AddText(panel, {520, 10, 680, 90}, para);
    for (auto* t : {left, centre, right, justified})
        t->SetWordWrap(true);
    centre->SetAlignment(taCenter);
    right->SetAlignment(taRightJustify);
    justified->SetPrecise(true);
    justified->SetPreciseJustify(true);

    auto* up = AddText(panel, {10, 100, 60, 260}, "Ninety degrees");
    up->SetAngle(90);
    auto* upPrecise = AddText(panel, {70, 100, 190, 220}, "Ninety, precise");
    upPrecise->SetAngle(90);
    upPrecise->SetPrecise(true);
    auto* slope = AddText(panel, {200, 100, 330, 260}, "Thirty degrees");
    slope->SetAngle(30);
    auto* slopePrecise = AddText(panel, {340, 100, 540, 260}, "Thirty degrees, precise\r\nsecond line");
    slopePrecise->SetAngle(30);
    slopePrecise->SetPrecise(true);

    auto* bottom = AddText(panel, {550, 100, 680, 260}, "At the bottom");
    bottom->SetLayout(tlBottom);
    bottom->Pen()->SetStyle(psSolid);
    auto* empty = AddText(panel, {10, 270, 110, 320}, "");
    empty->Brush()->SetColor(clYellow);
    auto* longWord = AddText(panel, {120, 270, 200, 320}, "Antidisestablishmentarianism follows");
    longWord->SetWordWrap(true);
    longWord->SetPrecise(true);
    auto* tabs = AddText(panel, {210, 270, 400, 320}, "col1\tcol2\tcol3");
    auto* grayed = AddText(panel, {410, 270, 520, 320}, "Grayed", 20);
    grayed->SetGrayed(true);
    auto* sized = AddText(panel, {530, 270, 540, 280}, "Auto-sized");
    sized->Pen()->SetStyle(psSolid);
    sized->SetAutoSize(true);

    auto bmp = PaintPanel(panel, 690, 330);
    SaveOut(*bmp, "text_shape_gallery");

    auto ink = [&](TVelaControl* c) { return InkBounds(*bmp, ClientRectOf(panel, c)); };
    // Alignment: the same first line sits left, in the middle, right, and spread out.
    const TRect lb = ClientRectOf(panel, left), rb = ClientRectOf(panel, right), cb = ClientRectOf(panel, centre);
    const TRect jb = ClientRectOf(panel, justified);
    const TRect l0 = InkBounds(*bmp, {lb.Left, lb.Top, lb.Right, lb.Top + 16});
    const TRect r0 = InkBounds(*bmp, {rb.Left, rb.Top, rb.Right, rb.Top + 16});
    const TRect c0 = InkBounds(*bmp, {cb.Left, cb.Top, cb.Right, cb.Top + 16});
    const TRect j0 = InkBounds(*bmp, {jb.Left, jb.Top, jb.Right, jb.Top + 16});
    EXPECT_LE(l0.Left - lb.Left, 2);
    EXPECT_LE(rb.Right - r0.Right, 3);
    EXPECT_NEAR(c0.Left - cb.Left, cb.Right - c0.Right, 3);
    EXPECT_LE(j0.Left - jb.Left, 2);
    EXPECT_LE(jb.Right - j0.Right, 3);

    // Rotated by 90: upright ink (precise text in a square box, whose turned text box fits it
    // whole); by 30: the line climbs to the right.
    for (auto* t : {up, upPrecise}) {
        const TRect i = ink(t);
        EXPECT_GT(RectHeight(i), 3 * RectWidth(i)) << t->Text();
    }
    for (auto* t : {slope, slopePrecise}) {
        const TRect i = ink(t);
        const TRect l = InkBounds(*bmp, {i.Left, i.Top, i.Left + 20, i.Bottom});
        const TRect r = InkBounds(*bmp, {i.Right - 20, i.Top, i.Right, i.Bottom});
        EXPECT_GT(l.Bottom, r.Bottom + 20) << t->Text();
    }
    // Layout "Bottom": the ink ends near the frame's bottom.
    const TRect bb = ClientRectOf(panel, bottom);
    EXPECT_GT(ink(bottom).Bottom, bb.Bottom - 8);
    EXPECT_GT(InkBounds(*bmp, InflateRect(bb, -2, -2)).Top, bb.Top + RectHeight(bb) / 2);
    // Empty text: the box is painted, nothing is written.
    const TRect eb = ClientRectOf(panel, empty);
    EXPECT_EQ(bmp->Pixel(eb.Left + 5, eb.Top + 5), clYellow);
    EXPECT_EQ(InkCount(*bmp, eb), 0);
    // A word longer than the box stays whole on its first line and is clipped at the frame.
    const TRect wb = ClientRectOf(panel, longWord);
    const TRect wi = ink(longWord);
    EXPECT_GE(wi.Right, wb.Right - 2);
    EXPECT_TRUE(IsRectEmpty(InkBounds(*bmp, {wb.Right, wb.Top, wb.Right + 8, wb.Bottom})));
    EXPECT_GT(InkCount(*bmp, {wb.Left, wb.Top + 17, wb.Right, wb.Top + 34}), 0);  // "follows" on line two
    // Tabs open wide gaps: three columns of ink.
    const TRect tb = ink(tabs);
    int gaps = 0, run = 0;
    for (int x = tb.Left; x < tb.Right; ++x) {
        run = InkCount(*bmp, {x, tb.Top, x + 1, tb.Bottom}) == 0 ? run + 1 : 0;
        gaps += run == 15;  // a gap wider than any space between letters
    }
    EXPECT_EQ(gaps, 2);
    // Grayed: the shadow colour writes the text.
    EXPECT_GT(CountColor(*bmp, ColorToRGB(clBtnShadow)), 20);
    // Auto-size: the box fits its text (with its one-pixel frame).
    const TRect sb = ClientRectOf(panel, sized);
    EXPECT_GT(RectWidth(sb), 40);
    const TRect si = InkBounds(*bmp, InflateRect(sb, -1, -1));
    EXPECT_LE(si.Left - sb.Left, 3);
    EXPECT_LE(sb.Right - si.Right, 4);
}

}  // namespace
