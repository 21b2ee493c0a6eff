/*
 * Checks two helpers: a pool that hands out integer IDs and keeps the used ones as merged ranges,
 * and links that pass notifications to their subscribers. The pool tests follow the range list
 * through takes and releases, where a wrong split or merge shows at once. The link tests let
 * handlers write to local counters by reference and read them after notifying or destroying a
 * link. A handler that can run during destruction must be cleared or return early, since the
 * counters go before the links.
 */
#include "VelaUtils/IdPool.h"
#include "VelaUtils/NotifyLink.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>

using R = TIdPool::TRange;
using Ranges = std::vector<R>;

TEST(IdPool, HandsOutTheLowestFreeValueAndKeepsRangesMerged)
{
    TIdPool p;
    EXPECT_EQ(p.GetFree(), 1);
    EXPECT_EQ(p.GetFree(), 2);
    EXPECT_EQ(p.GetFree(), 3);
    // Releasing 2 out of {1, 3} splits the range in two; taking 2 again fills the gap and joins
    // both neighbours.
    EXPECT_TRUE(p.Release(2));
    EXPECT_EQ(p.Ranges(), (Ranges{{1, 1}, {3, 3}}));
    EXPECT_EQ(p.GetFree(), 2);
    EXPECT_EQ(p.Ranges(), (Ranges{{1, 3}}));

    EXPECT_TRUE(p.Use(5));
    EXPECT_EQ(p.Ranges(), (Ranges{{1, 3}, {5, 5}}));
    EXPECT_TRUE(p.Use(4));
    EXPECT_EQ(p.Ranges(), (Ranges{{1, 5}}));
    // 4 is already used and 0 is not accepted as an ID, so both calls fail and leave the ranges
    // alone.
    EXPECT_FALSE(p.Use(4));
    EXPECT_FALSE(p.Use(0));
    EXPECT_FALSE(p.Used(0));
    // Above every used value: the highest range grows, or a new one follows it.
    EXPECT_TRUE(p.Use(6));
    EXPECT_TRUE(p.Use(9));
    EXPECT_EQ(p.Ranges(), (Ranges{{1, 6}, {9, 9}}));
    EXPECT_FALSE(p.Use(9));
    EXPECT_TRUE(p.Release(9));
    EXPECT_TRUE(p.Release(6));

    EXPECT_TRUE(p.Release(3));
    EXPECT_EQ(p.Ranges(), (Ranges{{1, 2}, {4, 5}}));
    EXPECT_FALSE(p.Release(3));
    // This leaves {2, 2} and {4, 5}: the lowest free value now lies before the first range, not
    // after it.
    EXPECT_TRUE(p.Release(1));
    EXPECT_EQ(p.GetFree(), 1);  // first range started at 2
}

TEST(IdPool, ExtremesAndNegativeValuesStayOrdered)
{
    TIdPool p;
    EXPECT_TRUE(p.Use(2147483647));
    EXPECT_TRUE(p.Use(-1));  // an ID of 4294967295 read as signed
    EXPECT_TRUE(p.Use(-2147483647 - 1));
    // Negative IDs do not pull the search below 1. The ranges at -1 and 1 stay apart because 0
    // lies between them.
    EXPECT_EQ(p.GetFree(), 1);
    EXPECT_EQ(p.GetFree(), 2);
    EXPECT_EQ(p.Ranges(), (Ranges{{-2147483647 - 1, -2147483647 - 1}, {-1, -1}, {1, 2}, {2147483647, 2147483647}}));
    EXPECT_TRUE(p.Use(2147483646));
    EXPECT_EQ(p.Ranges().back(), R(2147483646, 2147483647));
    EXPECT_TRUE(p.Release(2147483647));
    EXPECT_TRUE(p.Used(-1));
}

namespace {
struct Owner { int dummy = 0; };
}

TEST(NotifyLink, SubscriptionsAreCountedOnBothSides)
{
    Owner o1, o2;
    TNotifyLink source(&o1), listener(&o2);
    EXPECT_THROW(TNotifyLink(nullptr), Exception);
    int calls = 0;
    listener.OnNotify = [&](TNotifyLink* sender, TNotifyLink* src, const TNotifyLinkInfo& info) {
        // The first argument is the link whose handler runs, not the origin; the origin comes
        // second.
        EXPECT_EQ(sender, &listener);
        EXPECT_EQ(src, &source);
        EXPECT_EQ(info.Code, ncControlNotify);
        EXPECT_EQ(info.Notify, nkBoundsChanged);
        ++calls;
    };
    EXPECT_EQ(source.Subscribe(&listener), 1);
    EXPECT_EQ(source.Subscribe(&listener), 2);
    // Two subscriptions by one listener raise its count, not the number of calls: the handler runs
    // once.
    EXPECT_EQ(source.NotifyControl(nullptr, nkBoundsChanged), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(listener.Unsubscribe(&source), -1);  // a back-reference: nothing changes
    EXPECT_EQ(source.Unsubscribe(&listener), 1);
    EXPECT_EQ(source.Unsubscribe(&listener), 0);
    EXPECT_TRUE(source.Links().empty());
    EXPECT_TRUE(listener.Links().empty());
    EXPECT_EQ(source.Subscribe(nullptr), -1);
}

TEST(NotifyLink, DestructionTellsEveryPartnerOnceAndUnlinks)
{
    Owner o;
    auto source = std::make_unique<TNotifyLink>(&o);
    TNotifyLink* sourceRaw = source.get();
    TNotifyLink a(&o), b(&o);
    int freedA = 0, freedB = 0, selfFreed = 0;
    a.OnFreeNotify = [&](TNotifyLink*, TNotifyLink* src, const TNotifyLinkInfo& info) {
        EXPECT_EQ(src, sourceRaw);
        EXPECT_EQ(info.Code, ncDestroy);
        ++freedA;
    };
    b.OnFreeNotify = [&](TNotifyLink* self, TNotifyLink* src, const TNotifyLinkInfo&) {
        if (!src)
            return;  // b itself going at the end of the test
        ++freedB;
        src->Unsubscribe(self);  // a handler may change the lists while the link goes
        throw Exception("handler failure stays with the handler");
    };
    source->OnFreeNotify = [&](TNotifyLink*, TNotifyLink* src, const TNotifyLinkInfo&) {
        EXPECT_EQ(src, nullptr);
        ++selfFreed;
    };
    source->Subscribe(&a);
    // Subscribing twice, or in both directions as b does, must still end in one call per partner.
    source->Subscribe(&a);
    source->Subscribe(&b);
    b.Subscribe(source.get());  // two-way
    std::string handled;
    SetApplicationExceptionHandler([&](const std::exception& e) { handled = e.what(); });
    source.reset();
    // handled is a local captured by reference, so the handler is taken out before it goes out of
    // scope.
    SetApplicationExceptionHandler(nullptr);
    EXPECT_EQ(freedA, 1);
    EXPECT_EQ(freedB, 1);
    EXPECT_EQ(selfFreed, 1);
    EXPECT_EQ(handled, "handler failure stays with the handler");
    EXPECT_TRUE(a.Links().empty());
    EXPECT_TRUE(b.Links().empty());
    a.OnFreeNotify = b.OnFreeNotify = nullptr;
}

TEST(NotifyLink, HandlerErrorsDoNotStopTheWalk)
{
    Owner o;
    TNotifyLink source(&o), a(&o), b(&o);
    int got = 0;
    a.OnNotify = [&](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) { throw Exception("boom"); };
    b.OnNotify = [&](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo&) { ++got; };
    source.Subscribe(&a);
    source.Subscribe(&b);
    // The result counts a as well, although its handler threw.
    EXPECT_EQ(source.NotifyProp(nullptr, true), 2);
    EXPECT_EQ(got, 1);
}
