/*
 * Pins down the rounding, clamping and edge behaviour of the unit conversions and of small
 * rectangle and list helpers. Many cases sit on a half, at an int32 limit or on a border, where
 * another rule would give another number. MulDiv and RoundHalfEven treat halves differently, so
 * one cannot stand in for the other.
 */
#include "VelaUtils/Units.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Units, MulDivRoundsHalvesAwayFromZero)
{
    // 2500 * 100 / 100000 is 2.5 and gives 3. A zero divisor or a quotient beyond int32 gives -1,
    // but the product may exceed int32 as long as the quotient fits.
    struct Case { int32_t a, b, c, want; } cases[] = {
        {1500, 100, 100000, 2},   {-1500, 100, 100000, -2}, {1499, 100, 100000, 1},
        {2500, 100, 100000, 3},   {5, 1, 2, 3},             {-5, 1, 2, -3},
        {5, 1, -2, -3},           {7, 0, 3, 0},             {1, 1, 0, -1},
        {std::numeric_limits<int32_t>::max(), 2, 2, std::numeric_limits<int32_t>::max()},
        {std::numeric_limits<int32_t>::max(), 2, 1, -1},  // overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Units, ScaleAndPixelConversions)
{
    EXPECT_EQ(ScaleValue(1500, 100), 2);
    EXPECT_EQ(ScaleValue(-1500, 100), -2);
    EXPECT_EQ(UnscaleValue(3, 250), 1200);
    // One pixel is 1000 document units. -1.5 is cut towards zero; rounding down would give -2.
    EXPECT_EQ(DocToPixel(-1500), -1);
    EXPECT_EQ(PixelToDoc(-7), -7000);
}

TEST(Units, RoundHalfEven)
{
    struct Case { double v; int32_t want; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {62.5, 62}, {187.5, 188},
        {1.49, 1}, {-2.51, -3}, {1e300, std::numeric_limits<int32_t>::max()},
        {-1e300, std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.v), c.want) << c.v;
}

TEST(Units, SaturateToInt32ClampsInsteadOfWrapping)
{
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    struct Case { int64_t v; int32_t want; } cases[] = {
        {0, 0}, {-7, -7}, {hi, int32_t(hi)}, {hi + 1, int32_t(hi)}, {lo, int32_t(lo)}, {lo - 1, int32_t(lo)},
        {std::numeric_limits<int64_t>::max(), int32_t(hi)}, {std::numeric_limits<int64_t>::min(), int32_t(lo)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaturateToInt32(c.v), c.want) << c.v;
}

TEST(Units, RectAndListHelpers)
{
    EXPECT_EQ(NormalizeRect(Rect(10, 20, 0, 5)), Rect(0, 5, 10, 20));
    int32_t v[] = {1, 3, 3, 7};
    // The result is the first position whose value is not less than the one sought, so it is the
    // count, 4, when every item is smaller.
    EXPECT_EQ(FindSorted(3, v, 4), 1);
    EXPECT_EQ(FindSorted(8, v, 4), 4);
    EXPECT_EQ(FindSorted(-1, v, 4), 0);
    EXPECT_EQ(IndexOfItem(3, v, 4), 1);
    EXPECT_EQ(IndexOfItemFrom(3, v, 2, 4), 2);
    EXPECT_EQ(IndexOfItemFrom(3, v, 4, 4), -1);
    TRect r;
    // The rectangles meet at x = 5, which the first one excludes, so they share nothing.
    EXPECT_FALSE(IntersectRect(r, Rect(0, 0, 5, 5), Rect(5, 0, 9, 5)));
    EXPECT_TRUE(UnionRect(r, Rect(0, 0, 0, 0), Rect(1, 1, 2, 2)));
    EXPECT_EQ(r, Rect(1, 1, 2, 2));
}
