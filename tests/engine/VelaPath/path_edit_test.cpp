// Capabilities and execution of the point editing functions.
#include "PathTestUtil.h"

#include "VelaPath/PathEdit.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One flag per point: n zeros, then a 1 at each listed index. The indices have to be below n, as
// nothing here checks them.
TSelectedArray Sel(size_t n, std::initializer_list<int> selected)
{
    TSelectedArray s(n, 0);
    for (int i : selected)
        s[size_t(i)] = 1;
    return s;
}

// Wanted sets go through Include, so they hold the same bits as a set filled by the code under
// test.
TPathEditFuncs Funcs(std::initializer_list<TPathEditFunc> fs)
{
    TPathEditFuncs r;
    for (TPathEditFunc f : fs)
        r.Include(f);
    return r;
}

}  // namespace

// Comparing the whole mask makes a row fail for a function offered too many as well as for one
// missing. The rows pin down when pfJoin and pfClose appear: two selected points that are both
// ends of open figures, whether of the same figure (0 and 2 in "0 0 1") or of neighbouring ones (1
// and 2 in "0 1 0 1"). Two inner nodes or three end nodes do not get them.
TEST(PathEdit, Capabilities)
{
    struct Case {
        const char* name;
        const char* types;
        std::initializer_list<int> sel;
        TPathEditFuncs want;
    } cases[] = {
        {"nothing selected", "0 0 1", {}, {}},
        {"inner node of a polyline", "0 0 1", {1}, Funcs({pfOffset, pfBreak, pfToCurve})},
        {"node before a curve", "0 3 3 1", {0}, Funcs({pfOffset, pfBreak, pfToLine})},
        {"a control point allows moving only", "0 3 3 1", {0, 1}, Funcs({pfOffset})},
        {"start and end of one open figure", "0 0 1", {0, 2},
         Funcs({pfOffset, pfBreak, pfToCurve, pfJoin, pfClose})},
        {"end of one figure and start of the next", "0 1 0 1", {1, 2},
         Funcs({pfOffset, pfBreak, pfToCurve, pfJoin, pfClose})},
        {"two inner nodes", "0 0 0 1", {1, 2}, Funcs({pfOffset, pfBreak, pfToCurve})},
        {"three end nodes", "1 1 1", {0, 1, 2}, Funcs({pfOffset, pfToCurve})},
    };
    for (const Case& c : cases) {
        TTestPath p = PathOfTypes(c.types);
        EXPECT_EQ(CalcPointsFuncCaps(p.P, p.T, Sel(p.T.size(), c.sel)).Bits, c.want.Bits) << c.name;
    }
    TTestPath p = PathOfTypes("0 0 1");
    // Two flags for three points: a selection of the wrong length yields the empty set, not an
    // answer for the points it does cover.
    EXPECT_TRUE(CalcPointsFuncCaps(p.P, p.T, Sel(2, {0})).Empty());
    TPathEditFuncs all;
    // With the low eight bits set, codes 8 and -1 must still be reported as absent, so Contains
    // has to check the range of a code before it looks at the bits.
    all.Bits = 0xFF;
    EXPECT_FALSE(all.Contains(8));
    EXPECT_FALSE(all.Contains(-1));
}

// Each row edits its own path and then checks three things: the returned flag, the points and the
// types. Rows that expect false also spell out the arrays as they were, so an edit that reports no
// change but leaves traces fails.
TEST(PathEdit, Execute)
{
    // The extremes force two cases. Offsetting (kMax, kMin) by (5, -5) has to stop at the limits,
    // which moves nothing and so counts as no change. Turning the line from kMin to kMax into a
    // curve needs a difference of 4294967295, too wide for int32_t; its third, 1431655765, gives
    // the controls -715827883 and 715827882.
    const int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* name;
        TTestPath path;
        std::initializer_list<int> sel;
        // A plain number, so that a row can pass 6 and show that such a code leaves the path
        // alone.
        int32_t func;
        // The offset, then the smart controls flag. Moving node (30,0) by (1,2) takes its control
        // point (20,0) along to (21,2) with the flag set and leaves it in place without. On a
        // closing curve the last control stored belongs to the first node, so there (10,5) follows
        // node 0.
        TPathEditParams params;
        bool changed;
        // Derived coordinates truncate toward zero. From (0,0) to (100,-50) a third is (33,-16);
        // the first control is the start plus that, the second the end minus it, (67,-34). Joining
        // (0,0) and (2,5) meets at (1,2), and one of the two points goes away, whereas pfClose
        // keeps both.
        const char* points;
        // The controls of a closing curve stand after the closing node, so "0 0 2 3 3" is a
        // triangle whose last side, back to point 0, is the curve.
        const char* types;
    } cases[] = {
        {"offset", MakePath({{0, 0, 0}, {10, 0, 3}, {20, 0, 3}, {30, 0, 0}, {40, 0, 1}}), {3}, pfOffset, {{1, 2}, false},
         true, "(0,0) (10,0) (20,0) (31,2) (40,0)", "0 3 3 0 1"},
        {"offset with smart controls: the second control follows its end node",
         MakePath({{0, 0, 0}, {10, 0, 3}, {20, 0, 3}, {30, 0, 0}, {40, 0, 1}}), {3}, pfOffset, {{1, 2}, true},
         true, "(0,0) (10,0) (21,2) (31,2) (40,0)", "0 3 3 0 1"},
        {"smart controls of a closing curve",
         MakePath({{0, 0, 0}, {30, 0, 2}, {20, 5, 3}, {10, 5, 3}}), {0}, pfOffset, {{0, 1}, true},
         true, "(0,1) (30,0) (20,5) (10,6)", "0 2 3 3"},
        {"offset saturates", MakePath({{kMax, kMin, 0}, {0, 0, 1}}), {0}, pfOffset, {{5, -5}, false},
         false, "(2147483647,-2147483648) (0,0)", "0 1"},
        {"function not offered", MakePath({{0, 0, 0}, {10, 0, 1}}), {0}, pfJoin, {}, false, "(0,0) (10,0)", "0 1"},
        {"codes above 5 do nothing", MakePath({{0, 0, 0}, {10, 0, 1}}), {0}, 6, {}, false, "(0,0) (10,0)", "0 1"},

        {"break an open figure", MakePath({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 1}}), {1}, pfBreak, {},
         true, "(0,0) (10,0) (10,0) (20,0) (30,0)", "0 1 0 0 1"},
        {"break a closed figure: it opens from the break around to it",
         MakePath({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 2}}), {1}, pfBreak, {},
         true, "(100,0) (100,100) (0,100) (0,0) (100,0)", "0 0 0 0 1"},
        {"break a closed figure twice, closing curve kept",
         MakePath({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 2}, {30, 9, 3}, {0, 9, 3}}), {1, 2}, pfBreak, {},
         true, "(20,0) (30,0) (30,9) (0,9) (0,0) (10,0) (10,0) (20,0)", "0 0 3 3 0 1 0 1"},
        {"break at an open end splits nothing",
         MakePath({{0, 0, 0}, {10, 0, 0}, {20, 0, 1}}), {0}, pfBreak, {}, false, "(0,0) (10,0) (20,0)", "0 0 1"},

        {"to line", MakePath({{0, 0, 0}, {0, 9, 3}, {9, 9, 3}, {9, 0, 1}}), {0}, pfToLine, {}, true, "(0,0) (9,0)", "0 1"},
        {"to line on a closing curve", MakePath({{0, 0, 0}, {9, 0, 2}, {9, 9, 3}, {0, 9, 3}}), {1}, pfToLine, {},
         true, "(0,0) (9,0)", "0 2"},
        {"to curve: thirds truncated", MakePath({{0, 0, 0}, {100, -50, 1}}), {0}, pfToCurve, {},
         true, "(0,0) (33,-16) (67,-34) (100,-50)", "0 3 3 1"},
        {"to curve on the closing segment", MakePath({{0, 0, 0}, {30, 0, 0}, {30, 30, 2}}), {2}, pfToCurve, {},
         true, "(0,0) (30,0) (30,30) (20,20) (10,10)", "0 0 2 3 3"},
        {"to curve at the end of an open figure", MakePath({{0, 0, 0}, {30, 0, 1}}), {1}, pfToCurve, {},
         false, "(0,0) (30,0)", "0 1"},
        {"to curve over the whole 32-bit range", MakePath({{kMin, 0, 0}, {kMax, 0, 1}}), {0}, pfToCurve, {},
         true, "(-2147483648,0) (-715827883,0) (715827882,0) (2147483647,0)", "0 3 3 1"},

        {"close one figure", MakePath({{0, 0, 0}, {10, 0, 0}, {10, 10, 1}}), {0, 2}, pfClose, {},
         true, "(0,0) (10,0) (10,10)", "0 0 2"},
        {"join one figure: ends meet halfway", MakePath({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {2, 5, 1}}), {0, 3}, pfJoin, {},
         true, "(1,2) (100,0) (100,100)", "0 0 2"},
        {"join one figure whose last segment is a curve",
         MakePath({{0, 0, 0}, {100, 0, 0}, {100, 50, 3}, {0, 50, 3}, {0, 10, 1}}), {0, 4}, pfJoin, {},
         true, "(0,5) (100,0) (100,50) (0,50)", "0 2 3 3"},
        {"close two figures", MakePath({{0, 0, 0}, {10, 0, 1}, {12, 0, 0}, {20, 0, 1}}), {1, 2}, pfClose, {},
         true, "(0,0) (10,0) (12,0) (20,0)", "0 0 0 1"},
        {"join two figures", MakePath({{0, 0, 0}, {10, 0, 1}, {12, 0, 0}, {20, 0, 1}}), {1, 2}, pfJoin, {},
         true, "(0,0) (11,0) (20,0)", "0 0 1"},
        {"join reverses both and moves the second past the one between",
         MakePath({{0, 0, 0}, {10, 0, 1}, {50, 50, 0}, {60, 60, 1}, {20, 0, 0}, {30, 0, 1}}), {0, 5}, pfClose, {},
         true, "(10,0) (0,0) (30,0) (20,0) (50,50) (60,60)", "0 0 0 1 0 1"},
        {"reversing a curve keeps its control points in order",
         MakePath({{0, 0, 0}, {0, 10, 3}, {10, 10, 3}, {10, 0, 1}, {20, 0, 0}, {30, 0, 1}}), {0, 4}, pfClose, {},
         true, "(10,0) (10,10) (0,10) (0,0) (20,0) (30,0)", "0 3 3 0 0 1"},
        {"a closed figure has no end to join",
         MakePath({{0, 0, 0}, {10, 0, 0}, {0, 10, 2}, {20, 0, 0}, {30, 0, 1}}), {0, 3}, pfJoin, {},
         false, "(0,0) (10,0) (0,10) (20,0) (30,0)", "0 0 2 0 1"},
    };
    // Not const: ExecPointsFunc changes the arrays of the row in place.
    for (Case& c : cases) {
        // Taken before the call, because the edit may change the number of points: breaking the
        // open figure of four points leaves five.
        const TSelectedArray sel = Sel(c.path.T.size(), c.sel);
        EXPECT_EQ(ExecPointsFunc(c.path.P, c.path.T, sel, c.params, c.func), c.changed) << c.name;
        EXPECT_EQ(PointsText(c.path.P), c.points) << c.name;
        EXPECT_EQ(TypesText(c.path.T), c.types) << c.name;
    }
}

TEST(PathEdit, MismatchedArraysAreRefused)
{
    TTestPath p = MakePath({{0, 0, 0}, {10, 0, 1}});
    // Two points are left with one type. The selection still has two flags, so the refusals below
    // come from the points and types disagreeing.
    p.T.pop_back();
    EXPECT_TRUE(CalcPointsFuncCaps(p.P, p.T, Sel(2, {0})).Empty());
    EXPECT_FALSE(ExecPointsFunc(p.P, p.T, Sel(2, {0}), {{1, 1}, false}, pfOffset));
    // Point 0 is selected and the offset is (1,1), so an edit made before the length check would
    // show here.
    EXPECT_EQ(p.P[0], (TPoint{0, 0}));
}
