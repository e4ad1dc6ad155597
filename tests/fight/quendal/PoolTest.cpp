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
