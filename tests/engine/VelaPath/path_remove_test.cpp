// Removing a node: which entries go, which node becomes the end, and how two curves merge.
#include "PathTestUtil.h"

#include "VelaPath/PathRemove.h"

#include <gtest/gtest.h>

// In the type texts 0 is a node, 1 an open end, 2 a closing end and 3 a control point. Control
// points after a closing end belong to the curve back to the figure's first node.
TEST(PathRemove, TheNodeAndWhatBelongsToIt)
{
    // Points are at (10 i, 0) for the entry i of the original, so that the survivors name themselves.
    struct Case {
        const char* what;
        const char* types;
        int index;
        const char* wantTypes;  // nullptr: refused
        // An x divided by 10 is the old index. Removing the first node of "0 3 3 0 2 3 3" drops
        // the entries 0, 10 and 60: the node at 30 now starts the figure, and the closing curve
        // from 40 keeps the outer handles, 50 and 20.
        const char* wantPoints;
    } cases[] = {
        {"inner node of a polyline", "0 0 0 1", 1, "0 0 1", "(0,0) (20,0) (30,0)"},
        {"end node of an open polyline", "0 0 1", 2, "0 1", "(0,0) (10,0)"},
        {"first node of an open polyline", "0 0 1", 0, "0 1", "(10,0) (20,0)"},
        {"end node after a curve takes the curve's handles", "0 0 3 3 1", 4, "0 1", "(0,0) (10,0)"},
        {"node before a curve takes its handles", "0 0 3 3 1", 1, "0 1", "(0,0) (40,0)"},
        {"node after a curve keeps the curve", "0 3 3 0 1", 3, "0 3 3 1", "(0,0) (10,0) (20,0) (40,0)"},
        {"between two curves the handles merge", "0 3 3 0 3 3 1", 3, "0 3 3 1", "(0,0) (10,0) (50,0) (60,0)"},
        {"end node of a closed figure", "0 0 0 2", 3, "0 0 2", "(0,0) (10,0) (20,0)"},
        {"end node with a closing curve", "0 0 2 3 3", 2, "0 2", "(0,0) (10,0)"},
        {"first node of a closed figure with curves on both sides", "0 3 3 0 2 3 3", 0, "0 2 3 3",
         "(30,0) (40,0) (50,0) (20,0)"},
        {"in the second figure", "0 1 0 0 1", 3, "0 1 0 1", "(0,0) (10,0) (20,0) (40,0)"},
        {"the only node of a figure", "0 1 1", 2, "0 1", "(0,0) (10,0)"},
        {"a control point", "0 3 3 1", 1, nullptr, nullptr},
        {"beyond the arrays", "0 1", 2, nullptr, nullptr},
        {"before them", "0 1", -1, nullptr, nullptr},
        {"in a figure without an end", "0 1 0 0", 3, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        TTestPath p = PathOfTypes(c.types);
        // Kept for the refused rows, where both arrays must come back unchanged.
        const TTestPath before = p;
        const bool removed = RemovePathNode(p.P, p.T, nullptr, c.index);
        // Both wanted texts are null in a refused row, so it has to leave the loop before the text
        // comparisons below.
        if (!c.wantTypes) {
            EXPECT_FALSE(removed) << c.what;
            EXPECT_EQ(p.P, before.P) << c.what;
            EXPECT_EQ(p.T, before.T) << c.what;
            continue;
        }
        ASSERT_TRUE(removed) << c.what;
        EXPECT_EQ(TypesText(p.T), c.wantTypes) << c.what;
        EXPECT_EQ(PointsText(p.P), c.wantPoints) << c.what;
    }
}
