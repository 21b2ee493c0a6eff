// The precise formatter on pixels: alignment, justification, vertical layout, rotation and the
// same line breaks at every scale.
#include "TextTestUtil.h"
#include "VelaControls/TextFormator.h"
#include "VelaUtils/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace texttest;

namespace {

const std::string kPara = "Velart lays out every line from the design widths of its font";

struct TBlockRig {
    std::unique_ptr<TBitmap> Bmp;
    TTextFormator F;

    TBlockRig(int w, int h, int emPx, const std::string& face = "Arial")
    {
        Bmp = NewWhiteBitmap(w, h);
        TCanvas& c = Bmp->Canvas();
        c.Font.Name = face;
        c.Font.Height = -emPx;
        c.Font.Color = clBlack;
        c.Brush.Style = bsClear;
        EXPECT_TRUE(F.Prepare(&c, emPx, true, true));
    }
    void Draw(const TRect& r, const std::string& text, int angle, bool justify, TTextLayout layout,
              TTextAlignment align, bool wrap)
    {
        Bmp->Canvas().Font.Escapement = angle * 10;
        F.DrawBlock(r, text, angle, 0, justify, layout, align, wrap);
        Bmp->Canvas().Font.Escapement = 0;
    }
    int LinePx() const { return int(std::lround(F.LineStep() * F.Scale())); }
    // Ink of line i of a block whose top is at top.
    TRect LineInk(const TRect& r, int top, int i) const
    {
        return InkBounds(*Bmp, {r.Left - 20, top + i * LinePx(), r.Right + 20, top + (i + 1) * LinePx()});
    }
};

TEST(TextBlockDraw, AlignmentAndJustification)
{
    // Four boxes side by side: left, centre, right, justified.
    const int bw = 160, bh = 200, em = 16;
    TBlockRig rig(4 * (bw + 20) + 20, bh + 40, em);
    const TTextAlignment aligns[] = {taLeftJustify, taCenter, taRightJustify, taLeftJustify};
    TRect boxes[4];
    for (int k = 0; k < 4; ++k) {
        boxes[k] = {20 + k * (bw + 20), 20, 20 + k * (bw + 20) + bw, 20 + bh};
        rig.Draw(boxes[k], kPara + "\r\nend", 0, k == 3, tlTop, aligns[k], true);
    }
    SaveOut(*rig.Bmp, "text_alignment");

    // The lines and their word counts, as the formatter breaks them.
    const std::string text = kPara + "\r\nend";
    const int32_t maxWidth = RoundHalfEven(bw / rig.F.Scale());
    std::vector<int32_t> words;
    TTextCursor cur{text.data(), int32_t(text.size()), 0};
    int32_t ls, le;
    while (rig.F.NextLine(cur, maxWidth, true, ls, le)) {
        TTextWordInfoArray info;
        int32_t total = 0, count = 0;
        rig.F.SplitWords(text.data() + ls, le - ls, total, count, info);
        words.push_back(count);
    }
    ASSERT_GE(words.size(), 4u);
    for (size_t i = 0; i < words.size(); ++i) {
        const TRect l = rig.LineInk(boxes[0], 20, int(i)), c = rig.LineInk(boxes[1], 20, int(i));
        const TRect r = rig.LineInk(boxes[2], 20, int(i)), j = rig.LineInk(boxes[3], 20, int(i));
        ASSERT_FALSE(IsRectEmpty(l)) << "line " << i;
        EXPECT_NEAR(l.Left, boxes[0].Left, 2) << "left, line " << i;
        EXPECT_NEAR(r.Right, boxes[2].Right, 2) << "right, line " << i;
        EXPECT_NEAR(c.Left - boxes[1].Left, boxes[1].Right - c.Right, 3) << "centre, line " << i;
        // Same line, same width, wherever it is placed.
        EXPECT_NEAR(RectWidth(l), RectWidth(r), 1);
        EXPECT_NEAR(RectWidth(l), RectWidth(c), 1);
        EXPECT_NEAR(j.Left, boxes[3].Left, 2) << "justified, line " << i;
        if (words[i] > 1)  // every line of several words reaches the right edge
            EXPECT_NEAR(j.Right, boxes[3].Right, 2) << "justified, line " << i;
        else  // one word stays at the left, as wide as unjustified
            EXPECT_NEAR(RectWidth(j), RectWidth(l), 1) << "justified, line " << i;
    }
    EXPECT_EQ(words.back(), 1);
}

TEST(TextBlockDraw, JustifiedLastLineOfAParagraphIsSpreadToo)
{
    TBlockRig rig(400, 80, 16);
    const TRect box{10, 10, 390, 70};
    rig.Draw(box, "two words", 0, true, tlTop, taCenter, true);
    const TRect ink = rig.LineInk(box, 10, 0);
    EXPECT_NEAR(ink.Left, box.Left, 2);
    EXPECT_NEAR(ink.Right, box.Right, 2);
}

TEST(TextBlockDraw, VerticalLayout)
{
    const int em = 16;
    TBlockRig rig(420, 220, em);
    const TRect top{10, 10, 130, 210}, mid{150, 10, 270, 210}, bottom{290, 10, 410, 210};
    rig.Draw(top, "one\r\ntwo", 0, false, tlTop, taLeftJustify, false);
    rig.Draw(mid, "one\r\ntwo", 0, false, tlCenter, taLeftJustify, false);
    rig.Draw(bottom, "one\r\ntwo", 0, false, tlBottom, taLeftJustify, false);
    SaveOut(*rig.Bmp, "text_layout");
    const TRect t = InkBounds(*rig.Bmp, top), m = InkBounds(*rig.Bmp, mid), b = InkBounds(*rig.Bmp, bottom);
    const int block = 2 * rig.LinePx();
    EXPECT_LT(t.Top - top.Top, rig.LinePx() / 2);
    EXPECT_NEAR(m.Top - mid.Top, t.Top - top.Top + (RectHeight(mid) - block) / 2, 1);
    EXPECT_NEAR(b.Top - bottom.Top, t.Top - top.Top + RectHeight(bottom) - block, 1);
    EXPECT_EQ(RectHeight(t), RectHeight(m));
    EXPECT_EQ(RectHeight(t), RectHeight(b));
}

TEST(TextBlockDraw, RotatedBlocksFitTheirBoxes)
{
    const int em = 14;
    TBlockRig rig(660, 240, em);
    const TRect r0{10, 10, 210, 230}, r90{230, 10, 430, 230}, r30{450, 10, 650, 230};
    const std::string text = "Rotated text\r\nsecond line";
    rig.Draw(r0, text, 0, false, tlTop, taLeftJustify, true);
    rig.Draw(r90, text, 90, false, tlTop, taLeftJustify, true);
    rig.Draw(r30, text, 30, false, tlTop, taLeftJustify, true);
    SaveOut(*rig.Bmp, "text_rotated");

    const TRect i0 = InkBounds(*rig.Bmp, r0), i90 = InkBounds(*rig.Bmp, r90), i30 = InkBounds(*rig.Bmp, r30);
    // Rotated by 90: reads upwards, so the ink is taller than wide, and the first line runs along
    // the box's left edge.
    EXPECT_GT(RectHeight(i90), RectWidth(i90));
    EXPECT_GT(RectWidth(i0), RectHeight(i0));
    EXPECT_NEAR(i90.Left, r90.Left, 3);
    EXPECT_GE(i90.Top, r90.Top);
    EXPECT_LE(i90.Bottom, r90.Bottom);
    // The lines of the 90 degree block lie side by side: two bands of columns.
    auto columnsWithInk = [&](const TRect& area) {
        int bands = 0;
        bool in = false;
        for (int x = area.Left; x <= area.Right; ++x) {
            const bool ink = x < area.Right && InkCount(*rig.Bmp, {x, area.Top, x + 1, area.Bottom}) > 0;
            bands += ink && !in;
            in = ink;
        }
        return bands;
    };
    EXPECT_EQ(columnsWithInk(r90), 2);
    // Rotated by 30 counter-clockwise: the first line climbs to the right.
    ASSERT_FALSE(IsRectEmpty(i30));
    EXPECT_TRUE(i30.Left >= r30.Left && i30.Right <= r30.Right && i30.Top >= r30.Top && i30.Bottom <= r30.Bottom);
    const int third = RectWidth(i30) / 3;
    const TRect leftPart = InkBounds(*rig.Bmp, {i30.Left, i30.Top, i30.Left + third, i30.Bottom});
    const TRect rightPart = InkBounds(*rig.Bmp, {i30.Right - third, i30.Top, i30.Right, i30.Bottom});
    EXPECT_GT(leftPart.Bottom, rightPart.Bottom + 10);
}

TEST(TextBlockDraw, SameLineBreaksAtEveryScale)
{
    // The same block at 50, 100 and 400 %: same number of lines, each ending at the same place
    // relative to the box, within the rounding of one pixel at that scale.
    const int base = 16, boxW = 150;
    std::vector<std::vector<double>> rights;  // per scale: line ends divided by the scale
    int lineCount = -1;
    for (int pct : {50, 100, 400}) {
        const int em = base * pct / 100;
        const int w = boxW * pct / 100;
        TBlockRig rig(w + 40, 12 * base * pct / 100 + 40, em);
        // The scale comes from the font's height at this scale, not from the pixel font.
        ASSERT_TRUE(rig.F.Prepare(&rig.Bmp->Canvas(), base * pct / 100.0, true, true));
        const TRect box{20, 20, 20 + w, rig.Bmp->Height() - 20};
        rig.F.DrawBlock(box, kPara, 0, RoundHalfEven(boxW * double(rig.F.EmSquare()) / base), false, tlTop, taLeftJustify, true);
        SaveOut(*rig.Bmp, "text_scale_" + std::to_string(pct));
        TPoint size;
        int32_t lines = 0;
        rig.F.MeasureText(kPara, size, &lines, true, RoundHalfEven(boxW * double(rig.F.EmSquare()) / base), true, true);
        if (lineCount < 0)
            lineCount = lines;
        EXPECT_EQ(lines, lineCount) << pct << " %";
        std::vector<double> r;
        for (int i = 0; i < lines; ++i) {
            const TRect ink = rig.LineInk(box, 20, i);
            r.push_back((ink.Right - box.Left) * 100.0 / pct);
        }
        rights.push_back(r);
    }
    ASSERT_GE(lineCount, 3);
    for (size_t i = 0; i < rights[0].size(); ++i) {
        EXPECT_NEAR(rights[0][i], rights[2][i], 4.5) << "line " << i;  // 2 px at 50 %, plus glyph sizes
        EXPECT_NEAR(rights[1][i], rights[2][i], 2.5) << "line " << i;
    }
}

}  // namespace
