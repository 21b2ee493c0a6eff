// The byte forms of a path: the path form with its count and types, and the legacy point list.
#include "PathTestUtil.h"

#include "VelaPath/PathData.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Takes ints so that values such as 0xFE can be listed without casts; each is cut to its low eight
// bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> v)
{
    std::vector<uint8_t> r;
    for (int b : v)
        r.push_back(uint8_t(b));
    return r;
}

}  // namespace

TEST(PathData, ThePathFormIsACountPointsAndTypes)
{
    // The values make the byte order visible: 0x01020304 has four different bytes and must come
    // out as 4, 3, 2, 1, and -2 must come out in two's complement, low byte first.
    const TPointArray p{{1, -2}, {std::numeric_limits<int32_t>::min(), 0x01020304}};
    const TPointTypeArray t{ptNode, ptEndNodeClose};
    const std::vector<uint8_t> bytes = EncodePathPoints(p, t);
    EXPECT_EQ(bytes, Bytes({2, 0, 0, 0,                                       // count
                            1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,               // (1, -2)
                            0, 0, 0, 0x80, 4, 3, 2, 1,                        // (min, 0x01020304)
                            0, 2}));                                          // types
    TPointArray p2;
    TPointTypeArray t2;
    ASSERT_TRUE(DecodePathPoints(bytes.data(), bytes.size(), p2, t2));
    EXPECT_EQ(p2, p);
    EXPECT_EQ(t2, t);
    // No points: four bytes of count.
    EXPECT_EQ(EncodePathPoints({}, {}), Bytes({0, 0, 0, 0}));
    // p2 and t2 still hold the two points decoded above, so finding them empty shows that decoding
    // replaces the old contents and does not append.
    ASSERT_TRUE(DecodePathPoints(Bytes({0, 0, 0, 0}).data(), 4, p2, t2));
    EXPECT_TRUE(p2.empty() && t2.empty());
}

TEST(PathData, AValueOfTheWrongLengthOrTypeIsRefused)
{
    // Two points take 4 + 2 * 8 + 2 = 22 bytes. The types come last, so back() in the cases below
    // is the type of the last point.
    const std::vector<uint8_t> good = EncodePathPoints({{5, 5}, {6, 6}}, {ptNode, ptEndNode});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"shorter than a count", Bytes({1, 0})},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"one byte more", [&] { auto b = good; b.push_back(0); return b; }()},
        {"negative count", [&] { auto b = good; b[3] = 0xFF; return b; }()},
        // 4 + 9 N wraps round in 32 bits to the 9 bytes given (9 N = 2^32 + 5): only 64 bits tell.
        {"count whose size wraps", [] {
             // The five bytes after the count stay zero, and the count is positive even as a
             // signed number, so neither a bad type nor a negative count can be the reason for the
             // refusal.
             std::vector<uint8_t> b(9);
             const uint32_t n = 0x1C71C71D;
             for (int i = 0; i < 4; ++i)
                 b[size_t(i)] = uint8_t(n >> (8 * i));
             return b;
         }()},
        {"type above the control point", [&] { auto b = good; b.back() = 4; return b; }()},
    };
    for (const Case& c : cases) {
        // Filled anew for each case with values no case contains, so that a decoder which clears
        // or partly fills its results before it fails is noticed.
        TPointArray p{{9, 9}};
        TPointTypeArray t{ptEndNode};
        EXPECT_FALSE(DecodePathPoints(c.bytes.data(), c.bytes.size(), p, t)) << c.what;
        EXPECT_EQ(p, (TPointArray{{9, 9}})) << c.what << ": left as it was";
        EXPECT_EQ(t, (TPointTypeArray{ptEndNode})) << c.what;
    }
}

TEST(PathData, LegacyPointsEndInAnOpenOrClosedNode)
{
    // Eight bytes a point, with neither count nor types: the number of points follows from the
    // length, and the end type from the closed argument.
    const std::vector<uint8_t> two = Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0});
    TPointArray p;
    TPointTypeArray t;
    ASSERT_TRUE(DecodeLegacyPoints(two.data(), two.size(), false, p, t));
    EXPECT_EQ(p, (TPointArray{{1, 2}, {3, 4}}));
    EXPECT_EQ(TypesText(t), "0 1");
    ASSERT_TRUE(DecodeLegacyPoints(two.data(), two.size(), true, p, t));
    EXPECT_EQ(TypesText(t), "0 2");
    // No bytes: no points, and no end type written anywhere.
    ASSERT_TRUE(DecodeLegacyPoints(nullptr, 0, true, p, t));
    EXPECT_TRUE(p.empty() && t.empty());
    p = {{7, 7}};
    // Twelve bytes are one point and a half; the value is refused as a whole, not cut down to one
    // point.
    EXPECT_FALSE(DecodeLegacyPoints(two.data(), 12, false, p, t));
    EXPECT_EQ(p, (TPointArray{{7, 7}}));
}
