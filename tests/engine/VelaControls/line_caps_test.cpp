// The cap symbols: their boxes, the figures they are built from, and how a path's caps are drawn.
#include "CurveTestUtil.h"

#include "VelaControls/LineCaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace curvetest;

TEST(LineCaps, BoxesOfTheSymbols)
{
    // Size 8: the halves are whole, so only the long double arrows reach beyond the codes' table
    // (their second chevron lies 0.7 sizes back).
    struct Case {
        int code;
        TRect box;
    } cases[] = {
        {-1, {-4, -4, 0, 4}},  {-2, {-8, -4, 0, 4}},  {-3, {0, -4, 4, 4}},   {-4, {-4, -4, 4, 4}},
        {-5, {-8, -4, 0, 4}},  {-6, {-14, -4, 0, 4}}, {-7, {0, -4, 8, 4}},   {-8, {-6, -4, 8, 4}},
        {-9, {-8, -4, 0, 4}},  {-10, {-8, -4, 0, 4}}, {-11, {-8, -4, 0, 4}}, {-12, {-8, -4, 0, 4}},
        {-13, {-8, -4, 0, 4}}, {-14, {-4, -4, 4, 4}}, {-15, {-4, -4, 4, 4}}, {-16, {-2, -2, 2, 2}},
        {-17, {-4, -4, 4, 4}}, {-18, {-8, -4, 0, 4}},
    };
    for (const Case& c : cases) {
        TLineCapData d;
        ASSERT_TRUE(GetLineCapBox(c.code, 8, d)) << c.code;
        EXPECT_EQ(d.CapSize, 8);
        EXPECT_EQ(d.Box, c.box) << c.code;
    }
    for (int code : {0, 1, 7, -19, std::numeric_limits<int>::min()}) {
        TLineCapData d;
        EXPECT_FALSE(GetLineCapBox(code, 8, d)) << code;
        EXPECT_EQ(d.Box, TRect{}) << code;
        EXPECT_FALSE(BuildLineCap(code, {0, 0}, {10, 0}, 8, d)) << code;
    }
}

TEST(LineCaps, TheBoxHoldsEveryPointOfTheSymbol)
{
    // Arriving along the x axis, from near and far (the rounding of the points differs), at every
    // size up to 60: no point of any symbol lies outside its box.
    for (int code = -18; code <= -1; ++code)
        for (int size = 0; size <= 60; ++size)
            for (int from : {1, 7, 1000}) {
                TLineCapData d;
                ASSERT_TRUE(BuildLineCap(code, {100 - from, 50}, {100, 50}, size, d));
                for (const TPoint& p : d.Points) {
                    const int x = p.X - 100, y = p.Y - 50;
                    ASSERT_TRUE(x >= d.Box.Left && x <= d.Box.Right && y >= d.Box.Top && y <= d.Box.Bottom)
                        << "code " << code << " size " << size << " point " << x << "," << y;
                }
            }
}

TEST(LineCaps, TheOpenArrowIsTwoStrokesBackFromTheNode)
{
    TLineCapData d;
    ASSERT_TRUE(BuildLineCap(lcOpenArrow, {0, 100}, {100, 100}, 10, d));
    EXPECT_EQ(d.Points, (TPointArray{{100, 100}, {95, 95}, {100, 100}, {95, 105}}));
    EXPECT_EQ(d.Types, (TPointTypeArray{ptNode, ptEndNode, ptNode, ptEndNode}));
    // Drawn with the canvas's pen: both strokes, their ends included.
    auto bmp = WhiteBitmap(120, 120);
    DrawLineCap(bmp->Canvas(), lcOpenArrow, {0, 100}, 10, {100, 100});
    for (TPoint p : {TPoint{100, 100}, TPoint{97, 97}, TPoint{95, 95}, TPoint{97, 103}, TPoint{95, 105}})
        EXPECT_FALSE(IsWhite(bmp->Pixel(p.X, p.Y))) << p.X << "," << p.Y;
    EXPECT_EQ(InkBox(*bmp), (TRect{95, 95, 101, 106}));
}

TEST(LineCaps, WithoutADirectionTheSymbolsCollapseButCirclesDoNot)
{
    for (int code = -18; code <= -1; ++code) {
        TLineCapData d;
        ASSERT_TRUE(BuildLineCap(code, {40, 40}, {40, 40}, 12, d));
        for (const TPoint& p : d.Points)
            EXPECT_EQ(p, (TPoint{40, 40})) << code;
    }
    auto bmp = WhiteBitmap(80, 80);
    bmp->Canvas().Brush.Color = clBlack;
    DrawLineCap(bmp->Canvas(), lcCircle, {40, 40}, 12, {40, 40});
    EXPECT_EQ(InkBox(*bmp), (TRect{34, 34, 47, 47}));  // radius 6 about the node, both edges inked
}

TEST(LineCaps, APathHasCapsOnlyAtTheEndsOfItsOpenFigures)
{
    // An open line, a closed triangle, and a figure of one node.
    const TPointArray p{{10, 10}, {60, 10}, {10, 30}, {60, 30}, {35, 50}, {90, 90}};
    const TPointTypeArray t{ptNode, ptEndNode, ptNode, ptNode, ptEndNodeClose, ptEndNode};
    TLineCapPaint cap;
    cap.Style = lcSquare;
    cap.OutlineColor = clBlack;
    cap.FillColor = clRed;
    cap.Size = 6;
    auto bmp = WhiteBitmap(100, 100);
    DrawPathCaps(bmp->Canvas(), 1, cap, cap, p, t, nullptr);
    EXPECT_EQ(bmp->Pixel(10, 10) & 0xFFFFFF, clRed);
    EXPECT_EQ(bmp->Pixel(60, 10) & 0xFFFFFF, clRed);
    EXPECT_EQ(InkBox(*bmp), (TRect{7, 7, 64, 14}));
}

TEST(LineCaps, TheSymbolFollowsTheCurveIntoItsEnd)
{
    // The end segment arrives from its last control point, straight above the end node, though
    // its chord comes from the left.
    const TPointArray p{{0, 50}, {0, 0}, {50, 0}, {50, 50}};
    const TPointTypeArray t{ptNode, ptControl, ptControl, ptEndNode};
    TLineCapPaint end;
    end.Style = lcLongFilledArrow;
    end.OutlineColor = clBlack;
    end.FillColor = clBlack;
    end.Size = 16;
    auto bmp = WhiteBitmap(100, 100);
    DrawPathCaps(bmp->Canvas(), 1, {}, end, p, t, nullptr);
    EXPECT_EQ(InkBox(*bmp), (TRect{42, 34, 59, 51}));
}

TEST(LineCaps, NoColourLeavesOutTheOutlineOrTheFill)
{
    TLineCapPaint cap;
    cap.Style = lcSquare;
    cap.Size = 10;
    const TPointArray p{{20, 20}, {20, 80}};
    const TPointTypeArray t{ptNode, ptEndNode};
    cap.OutlineColor = clBlue;
    cap.FillColor = clNone;
    auto outline = WhiteBitmap(100, 100);
    DrawPathCaps(outline->Canvas(), 1, cap, {}, p, t, nullptr);
    EXPECT_TRUE(IsWhite(outline->Pixel(20, 20)));
    EXPECT_EQ(outline->Pixel(15, 20) & 0xFFFFFF, clBlue);
    cap.OutlineColor = clNone;
    cap.FillColor = clRed;
    auto fill = WhiteBitmap(100, 100);
    DrawPathCaps(fill->Canvas(), 1, cap, {}, p, t, nullptr);
    EXPECT_EQ(fill->Pixel(20, 20) & 0xFFFFFF, clRed);
    EXPECT_EQ(InkBox(*fill), (TRect{15, 15, 25, 25}));  // a fill leaves out the right and bottom edges
}

TEST(LineCaps, DrawingTheCapsGivesTheCanvasBackItsPenBrushAndRasterOperation)
{
    auto bmp = WhiteBitmap(60, 60);
    TCanvas& cv = bmp->Canvas();
    cv.Pen.Mode = pmXor;
    cv.Pen.Width = 5;
    cv.Pen.Color = clGreen;
    cv.Brush = {clYellow, bsDiagCross, nullptr};
    const TPen pen = cv.Pen;
    const TBrush brush = cv.Brush;
    TLineCapPaint cap;
    cap.Style = lcDiamond;
    cap.OutlineColor = clBlack;
    cap.FillColor = clRed;
    cap.Size = 10;
    DrawPathCaps(cv, 2, cap, cap, {{10, 10}, {50, 50}}, {ptNode, ptEndNode}, nullptr);
    EXPECT_EQ(cv.Pen, pen);
    EXPECT_EQ(cv.Brush, brush);
    EXPECT_EQ(cv.GetROP2(), R2_XORPEN);
    // The symbols themselves were copied, not combined with the raster operation of the canvas.
    EXPECT_EQ(bmp->Pixel(10, 10) & 0xFFFFFF, clRed);
}

TEST(LineCaps, AStalePathRecordIsRebuilt)
{
    const TPointArray p{{10, 10}, {60, 10}};
    const TPointTypeArray t{ptNode, ptEndNode};
    // A record of another path, with more entries and a figure beyond these arrays.
    TPathInfo stale;
    BuildPathInfo({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {ptNode, ptNode, ptNode, ptEndNode}, stale);
    TLineCapPaint cap;
    cap.Style = lcCircle;
    cap.OutlineColor = clBlack;
    cap.FillColor = clBlack;
    cap.Size = 6;
    auto bmp = WhiteBitmap(80, 30);
    DrawPathCaps(bmp->Canvas(), 1, cap, cap, p, t, &stale);
    EXPECT_EQ(InkBox(*bmp), (TRect{7, 7, 64, 14}));
    // Arrays of different lengths are no path: nothing is drawn.
    auto none = WhiteBitmap(80, 30);
    DrawPathCaps(none->Canvas(), 1, cap, cap, p, {ptNode}, nullptr);
    EXPECT_EQ(InkBox(*none), TRect{});
}
