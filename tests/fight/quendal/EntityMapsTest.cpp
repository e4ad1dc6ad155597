// The maps behind the fight's results iterate in insertion order whatever their hash index does:
// after removals (which move index slots and compact the entries) and re-registrations.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "fight/quendal/IdMap.h"
#include "fight/quendal/OrderedMap.h"
#include "fight/quendal/PairIndex.h"
#include "fight/quendal/Physics2DWorldManager.h"

using namespace Quendal;

namespace {

struct Thing {
    int n;
};

// Random adds, replacements and removals against a plain list of the entries in insertion order.
TEST(EntityMaps, OrderedMapKeepsInsertionOrderThroughRemovalsAndReAdds) {
    std::vector<std::shared_ptr<Thing>> things;
    for (int i = 0; i < 300; ++i) things.push_back(std::make_shared<Thing>(Thing{i}));
    OrderedMap<std::shared_ptr<Thing>, int> map;
    std::vector<std::pair<std::shared_ptr<Thing>, int>> model;
    std::map<const Thing*, const int*> addresses;  // of the values seen since their entry was added
    std::mt19937 rng(20240305);
    for (int round = 0; round < 20000; ++round) {
        auto& key = things[rng() % things.size()];
        int value = static_cast<int>(rng() % 1000);
        auto in = std::find_if(model.begin(), model.end(), [&](auto& e) { return e.first == key; });
        switch (rng() % 3) {
            case 0:
                map.Set(key, value);
                if (in == model.end()) model.emplace_back(key, value);
                else in->second = value;
                break;
            case 1:
                EXPECT_EQ(map.TryAdd(key, value).second, in == model.end());
                if (in == model.end()) model.emplace_back(key, value);
                break;
            default:
                EXPECT_EQ(map.Remove(key), in != model.end());
                if (in != model.end()) model.erase(in);
                addresses.erase(key.get());
                break;
        }
        if (round % 500 == 0 || round == 19999) {
            std::vector<std::pair<std::shared_ptr<Thing>, int>> seen;
            map.ForEach([&](const std::shared_ptr<Thing>& k, int v) { seen.emplace_back(k, v); });
            ASSERT_EQ(seen, model) << "round " << round;
            ASSERT_EQ(map.Count(), model.size());
            for (auto& t : things) {
                auto it = std::find_if(model.begin(), model.end(), [&](auto& e) { return e.first == t; });
                const int* found = map.Find(t.get());  // by address, as the contact path looks up
                ASSERT_EQ(found != nullptr, it != model.end()) << "round " << round << " key " << t->n;
                if (found) {
                    ASSERT_EQ(*found, it->second);
                    // A value keeps its address while its entry lives (the contact path holds it).
                    auto [at, fresh] = addresses.try_emplace(t.get(), found);
                    ASSERT_TRUE(fresh || at->second == found) << "round " << round << " key " << t->n;
                }
            }
        }
    }
}

TEST(EntityMaps, IdMapReplacesInPlaceAndClearKeepsWorking) {
    IdMap<int> map;
    for (int id = 0; id < 1000; ++id) map.Set(id * 7919 - 3000, id);
    map.Set(7919 - 3000, -1);  // replaced: keeps its place
    std::vector<int> order;
    map.ForEach([&](int, int v) { order.push_back(v); });
    ASSERT_EQ(order.size(), 1000u);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], -1);
    EXPECT_EQ(order[999], 999);
    EXPECT_EQ(*map.Find(999 * 7919 - 3000), 999);
    EXPECT_EQ(map.Find(12345), nullptr);
    EXPECT_FALSE(map.TryAdd(-3000, 5).second);
    map.Clear();
    EXPECT_EQ(map.Find(-3000), nullptr);
    map.Set(4, 40);
    EXPECT_EQ(*map.Find(4), 40);
    EXPECT_EQ(map.Count(), 1u);
}

TEST(EntityMaps, PairIndexFindsOrderedPairsThroughRemovals) {
    std::vector<int> items(64);
    PairIndex<int> index;
    std::vector<std::pair<int, int>> present;
    std::mt19937 rng(7);
    for (int round = 0; round < 5000; ++round) {
        int a = static_cast<int>(rng() % 64), b = static_cast<int>(rng() % 64);
        auto it = std::find(present.begin(), present.end(), std::make_pair(a, b));
        if (it == present.end()) {
            index.Add(&items[a], &items[b], a * 64 + b + 1);
            present.emplace_back(a, b);
        } else {
            index.Remove(&items[a], &items[b]);
            present.erase(it);
        }
    }
    ASSERT_EQ(index.Count(), present.size());
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            bool in = std::find(present.begin(), present.end(), std::make_pair(a, b)) != present.end();
            ASSERT_EQ(index.Find(&items[a], &items[b]), in ? a * 64 + b + 1 : 0) << a << " " << b;
        }
}

// The manager's maps: ids follow the registrations, GetEntity finds the first body registered
// under an id, and removals and re-registrations leave the others in their order.
TEST(EntityMaps, ManagerMapsAfterRemovalsAndReRegistrations) {
    auto m = std::make_shared<Physics2DWorldManager>();
    m->Init();
    std::vector<std::shared_ptr<Body>> bodies;
    for (int i = 0; i < 100; ++i) {
        bodies.push_back(m->GetWorld()->CreateBody());
        m->AddBody(bodies.back(), 1000 + i);
        m->AddNpc(bodies.back(), 1000 + i, 1 + i % 2);
    }
    for (int i = 0; i < 100; i += 3) m->RemoveEntityByBody(bodies[static_cast<size_t>(i)]);
    for (int i = 0; i < 100; i += 6) m->AddBody(bodies[static_cast<size_t>(i)], 2000 + i);  // back, at the end
    m->ReuseBody(bodies[1], 7);  // a new id in place
    m->AddBody(bodies[4], 1001);  // already registered: ignored

    std::vector<std::pair<Body*, int>> want;
    for (int i = 0; i < 100; ++i)
        if (i % 3 != 0) want.emplace_back(bodies[static_cast<size_t>(i)].get(), i == 1 ? 7 : 1000 + i);
    for (int i = 0; i < 100; i += 6) want.emplace_back(bodies[static_cast<size_t>(i)].get(), 2000 + i);
    std::vector<std::pair<Body*, int>> seen;
    m->entityMap.ForEach([&](const std::shared_ptr<Body>& b, int id) { seen.emplace_back(b.get(), id); });
    EXPECT_EQ(seen, want);

    std::vector<Body*> npcs;
    m->npcMap.ForEach([&](const std::shared_ptr<Body>& b, int) { npcs.push_back(b.get()); });
    std::vector<Body*> wantNpcs;
    for (int i = 0; i < 100; i += 2)
        if (i % 3 != 0) wantNpcs.push_back(bodies[static_cast<size_t>(i)].get());
    EXPECT_EQ(npcs, wantNpcs);

    EXPECT_EQ(m->GetEntityId(bodies[3]), 0);
    EXPECT_EQ(m->GetEntityId(bodies[6]), 2006);
    EXPECT_EQ(m->GetEntity(1002), bodies[2]);
    EXPECT_EQ(m->GetEntity(1003), nullptr);
    m->ReuseBody(bodies[2], 1005);  // two bodies under one id: the first registered is found
    EXPECT_EQ(m->GetEntity(1005), bodies[2]);
    EXPECT_EQ(m->GetBody(1005), bodies[2]);  // the id's last registration
    EXPECT_EQ(m->GetBody(1003), bodies[3]);  // bodyMap keeps removed entities
    EXPECT_EQ(m->GetBody(1001), bodies[1]);  // and ids re-registered elsewhere
}

}  // namespace
