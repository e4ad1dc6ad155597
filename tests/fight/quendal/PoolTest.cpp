#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "fight/quendal/ObjectPool.h"

using Quendal::Physics2D::Common::ObjectPool;

namespace {
struct Item {
    int value = 0;
};
}  // namespace

TEST(ObjectPool, CreatesUntilReturnedAndHonoursDestroyAndMaximum) {
    int created = 0, destroyed = 0;
    bool keep = true;
    ObjectPool<Item> pool([&] { ++created; return std::make_shared<Item>(); },
                          [&](const std::shared_ptr<Item>& i) { ++destroyed; i->value = 0; return keep; }, 2);
    auto a = pool.Get(), b = pool.Get(), c = pool.Get();
    EXPECT_EQ(created, 3);
    a->value = 7;
    pool.Return(a);
    pool.Return(b);
    pool.Return(c);  // over the maximum: reset, then dropped
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(pool.Count(), 2);
    a.reset(), b.reset(), c.reset();
    auto again = pool.Get();
    EXPECT_EQ(again->value, 0);
    EXPECT_EQ(created, 3);
    keep = false;
    pool.Return(again);
    EXPECT_EQ(pool.Count(), 1);
}

TEST(ObjectPool, ObjectReturnedTwiceIsKeptOnce) {
    ObjectPool<Item> pool([] { return std::make_shared<Item>(); }, [](const std::shared_ptr<Item>&) { return true; });
    auto a = pool.Get();
    pool.Return(a);
    pool.Return(a);
    EXPECT_EQ(pool.Count(), 1);
    auto x = pool.Get(), y = pool.Get();
    EXPECT_NE(x, y);
}

TEST(ObjectPool, AStrayReturnAfterTheObjectServesAgainCannotTakeItAway) {
    int resets = 0;
    ObjectPool<Item> pool([] { return std::make_shared<Item>(); }, [&](const std::shared_ptr<Item>& i) {
        ++resets;
        i->value = 0;
        return true;
    });
    // A returns its record and keeps the reference; B's Get does not hand that record out
    // while A still holds it, so A's stray second return cannot take B's record away.
    auto a = pool.Get();
    pool.Return(a);
    auto b = pool.Get();
    EXPECT_NE(a, b);
    b->value = 5;
    pool.Return(a);  // stray: a is not out
    EXPECT_EQ(b->value, 5);
    EXPECT_NE(pool.Get(), b);
    EXPECT_EQ(resets, 1);  // the stray return found the record kept: no second reset
    // Once A lets go, its record serves again.
    Item* kept = a.get();
    a.reset();
    EXPECT_EQ(pool.Get().get(), kept);
}

TEST(ObjectPool, MissingCreateIsRefused) {
    try {
        ObjectPool<Item> pool(nullptr, nullptr);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "create");
    }
}

TEST(ObjectPool, ConcurrentGetAndReturnNeverShareAnObject) {
    ObjectPool<Item> pool([] { return std::make_shared<Item>(); }, [](const std::shared_ptr<Item>&) { return true; }, 64);
    std::atomic<bool> shared{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                auto a = pool.Get();
                if (a->value != 0) shared = true;
                a->value = t + 1;
                a->value = 0;
                pool.Return(a);
                if (i % 7 == 0) pool.Return(a);  // a stray second return
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_FALSE(shared.load());
    EXPECT_LE(pool.Count(), 64 + 4);
}
