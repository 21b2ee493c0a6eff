#include "VelaUtils/BlockPool.h"
#include "VelaUtils/CompactString.h"

#include <gtest/gtest.h>

#include <string>

// The lengths around the inline limit, each set, copied, reassigned and freed without a leak
// (the pool's count of bytes in use comes back).
TEST(CompactString, HoldsEveryLengthAndFreesItsBlock)
{
    const size_t before = BlockPool::BytesInUse();
    for (size_t n : {0u, 1u, 14u, 15u, 16u, 17u, 300u, 5000u}) {
        const std::string text(n, 'a');
        TCompactString s(text);
        EXPECT_EQ(s.View(), text) << n;
        EXPECT_EQ(s.size(), n);
        EXPECT_EQ(s.empty(), n == 0);
        TCompactString copy(s);
        EXPECT_TRUE(copy == text);
        copy = std::string(n + 1, 'b');
        EXPECT_EQ(copy.Str(), std::string(n + 1, 'b'));
        EXPECT_EQ(s.View(), text);  // the copy owns its own block
        copy = s;
        EXPECT_EQ(copy.View(), text);
        copy = "";
        EXPECT_TRUE(copy.empty());
    }
    EXPECT_EQ(BlockPool::BytesInUse(), before);
}

// A string assigned a part of itself, inline and long.
TEST(CompactString, TakesAPartOfItself)
{
    for (const std::string& text : {std::string("short text"), std::string(40, 'x') + "tail"}) {
        TCompactString s(text);
        s = s.View().substr(2);
        EXPECT_EQ(s.View(), text.substr(2));
        s = s;
        EXPECT_EQ(s.View(), text.substr(2));
    }
}
