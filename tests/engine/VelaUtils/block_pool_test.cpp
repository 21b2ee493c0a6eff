#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/BlockPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VELA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELA_TEST_ASAN 1
#endif
#endif
#ifdef VELA_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

TEST(BlockPool, BlocksOfEverySizeAreDistinctAlignedAndReturned)
{
    const size_t before = BlockPool::BytesInUse();
    std::vector<std::pair<void*, size_t>> blocks;
    std::set<void*> seen;
    for (size_t size : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(255), size_t(256),
                        size_t(257), size_t(1000), size_t(4096), size_t(4097), size_t(100000)})
        for (int i = 0; i < 50; ++i) {
            void* p = BlockPool::Allocate(size);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << size;
            EXPECT_TRUE(seen.insert(p).second) << size;
            std::memset(p, 0xAB, size);  // the whole block is usable (and unpoisoned)
            blocks.push_back({p, size});
        }
    EXPECT_GT(BlockPool::BytesInUse(), before);
    for (auto [p, size] : blocks)
        BlockPool::Free(p, size);
    EXPECT_EQ(BlockPool::BytesInUse(), before);
#ifndef VELA_TEST_ASAN
    // Freed blocks serve the next requests of their size instead of fresh memory (the last freed
    // first; under AddressSanitizer the oldest first).
    void* again = BlockPool::Allocate(1000);
    EXPECT_TRUE(seen.count(again));
    BlockPool::Free(again, 1000);
#endif
}

TEST(BlockPool, EverySizeTakesTheSmallestClassThatHoldsIt)
{
    // The classes step by 8 bytes up to 256, by 16 up to 1 KB, by 64 up to 4 KB: a block never
    // wastes a step or more of itself.
    using namespace BlockPool::Detail;
    for (size_t size = 1; size <= kLargest; ++size) {
        const size_t step = size <= kSmallLimit ? kSmallStep : size <= kMiddleLimit ? kMiddleStep : kLargeStep;
        const size_t cls = ClassOf(size), bytes = BytesOf(cls);
        ASSERT_LT(cls, kClassCount) << size;
        ASSERT_GE(bytes, size) << size;
        ASSERT_LT(bytes - size, step) << size;
        ASSERT_EQ(bytes % 8, 0u) << size;  // blocks cut side by side stay 8-byte aligned
        ASSERT_EQ(ClassOf(bytes), cls) << size;
    }
}

TEST(BlockPool, DocumentsGiveBackEveryBlockTheyTook)
{
    const size_t before = BlockPool::BytesInUse();
    {
        TVelaPanel panel;
        for (int i = 0; i < 200; ++i) {
            auto* c = panel.CreateControl<TVelaControl>(i * 1000, 0, 500, 500);
            c->SetHint("hint " + std::to_string(i));
        }
        EXPECT_GT(BlockPool::BytesInUse(), before);
    }
    EXPECT_EQ(BlockPool::BytesInUse(), before);
}

#ifdef VELA_TEST_ASAN
TEST(BlockPool, WhatIsNotHandedOutIsPoisoned)
{
    // A use after free, or past the end of a block, is reported by AddressSanitizer as it would be
    // for any heap block: freed blocks and the rounding after a block's size are poisoned.
    char* p = static_cast<char*>(BlockPool::Allocate(20));
    EXPECT_FALSE(__asan_address_is_poisoned(p));
    EXPECT_FALSE(__asan_address_is_poisoned(p + 19));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 20));
    BlockPool::Free(p, 20);
    EXPECT_TRUE(__asan_address_is_poisoned(p));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 8));
    // A freed block waits behind the other free blocks of its size before it is handed out again.
    char* q = static_cast<char*>(BlockPool::Allocate(20));
    char* r = static_cast<char*>(BlockPool::Allocate(20));
    BlockPool::Free(q, 20);
    BlockPool::Free(r, 20);
    char* first = static_cast<char*>(BlockPool::Allocate(20));
    EXPECT_NE(first, r);
    BlockPool::Free(first, 20);
}
#endif
