// The map sorters: the depth rules, the change test, the hierarchy sorter's groups and the
// sorting worker (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battlefield/map/MapAsyncSort.h"
#include "battlefield/map/MapAutoSortInHierarchyComponent.h"
#include "battlefield/map/MapSorting.h"
#include "battlefield/map/MapSorting2.h"
#include "platform/engine/Loop.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SortingGroup.h"
#include "platform/engine/Time.h"
#include "platform/tasks/JavaVM.h"

using namespace Engine;
using Vantor::MapAsyncSort;
using Vantor::MapSorting;
using Vantor::MapSorting2;

namespace {

// Children are created in the order of the calls, and the tests rely on that order wherever depths
// tie or hierarchy order decides.
std::shared_ptr<SceneObject> Child(const std::shared_ptr<SceneObject>& parent, const std::string& name) {
    auto o = SceneObject::New(name);
    o->transform()->SetParent(parent->transform(), false);
    return o;
}

// The local z is the depth the sorters read: a larger z gets a lower sorting order.
std::shared_ptr<SpriteRenderer> Sprite(const std::shared_ptr<SceneObject>& parent, const std::string& name, float z) {
    auto o = Child(parent, name);
    o->transform()->SetLocalPosition({0, 0, z});
    return o->AddComponent<SpriteRenderer>();
}

class MapSortingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh hand-driven clock for each test keeps time independent of the machine's.
        Time::SetClock(std::make_shared<ManualClock>());
        root = SceneObject::New("Map");
        // Layers are recognised by object name, so these names are part of what is tested.
        living = Child(root, "Living");
        effects = Child(root, "TopObjectEffectLayer");
        Child(root, "Other")->AddComponent<SpriteRenderer>();  // not a layer: never sorted
    }
    std::shared_ptr<SceneObject> root, living, effects;
};

TEST_F(MapSortingTest, OrdersByDepthThenHierarchyAndMovesDefaultLayerObjects) {
    auto far = Sprite(living, "far", 5);
    auto tieA = Sprite(living, "tieA", 1);
    auto tieB = Sprite(effects, "tieB", 1);
    auto near = Sprite(effects, "near", -2);
    // Layer 5 is not the default, so near must keep it, while far is on the default layer and
    // takes the sorter's layer 3.
    near->sceneObject()->SetLayer(5);
    auto sorterObj = SceneObject::New("sorter");
    sorterObj->SetLayer(3);
    auto sorter = sorterObj->AddComponent<MapSorting>();
    sorter->AddMap(root);
    sorter->SortRender();
    // Orders start at 1000 and rise as z falls: depths 5, 1, 1, -2 give 1000, 1001, 1002, 1003.
    EXPECT_EQ(far->sortingOrder(), 1000);
    EXPECT_EQ(tieA->sortingOrder(), 1001);  // gathered first among equals
    EXPECT_EQ(tieB->sortingOrder(), 1002);
    EXPECT_EQ(near->sortingOrder(), 1003);
    EXPECT_EQ(far->sortingLayerName(), "Map");
    EXPECT_EQ(far->sceneObject()->layer(), 3);
    EXPECT_EQ(near->sceneObject()->layer(), 5);
    EXPECT_EQ(sorter->GetRenderers().size(), 2u);  // the last kept layer's renderers
}

TEST_F(MapSortingTest, ChangeTestSkipsSmallMovesAndCatchesLargeOnes) {
    auto a = Sprite(living, "a", 1);
    auto b = Sprite(living, "b", 2);
    auto sorter = SceneObject::New("sorter")->AddComponent<MapSorting>();
    sorter->AddMap(root);
    sorter->SortRender();
    // assignmentCount tells a pass that wrote orders from one that found nothing changed.
    ASSERT_EQ(sorter->assignmentCount(), 1);
    ASSERT_EQ(b->sortingOrder(), 1000);

    struct Case {
        float dz;
        bool assigns;
    };
    // The moves add up, taking a from 1 to 1.00005 and then to 1.00105. It stays in front of b at
    // 2 both times, so only the count can show whether orders were written.
    for (Case c : {Case{0.00005f, false}, Case{0.001f, true}}) {
        SCOPED_TRACE(c.dz);
        int before = sorter->assignmentCount();
        auto p = a->transform()->localPosition();
        a->transform()->SetLocalPosition({p.x, p.y, p.z + c.dz});
        sorter->SortRender();
        EXPECT_EQ(sorter->assignmentCount() - before, c.assigns ? 1 : 0);
    }
    // Swapping depths reorders; an unchanged pass writes nothing (orders set by hand stay).
    a->transform()->SetLocalPosition({0, 0, 3});
    sorter->SortRender();
    EXPECT_EQ(a->sortingOrder(), 1000);
    EXPECT_EQ(b->sortingOrder(), 1001);
    // 7 is a marker that the sorter would not give. While it stays, no orders were written; once
    // it turns back into 1000, a full assignment has run.
    a->SetSortingOrder(7);
    sorter->SortRender();
    EXPECT_EQ(a->sortingOrder(), 7);
    // A new renderer, the same map again, or MarkDirty each give a full assignment.
    Sprite(effects, "c", 0);
    sorter->SortRender();
    EXPECT_EQ(a->sortingOrder(), 1000);
    a->SetSortingOrder(7);
    sorter->AddMap(root);
    sorter->SortRender();
    EXPECT_EQ(a->sortingOrder(), 1000);
    a->SetSortingOrder(7);
    sorter->MarkDirty();
    sorter->SortRender();
    EXPECT_EQ(a->sortingOrder(), 1000);
}

TEST_F(MapSortingTest, RootWithoutNamedLayersLeavesEverySorterInert) {
    auto bare = SceneObject::New("Bare");
    // Layer names are matched exactly, so "living" is not taken for "Living" and the root has
    // nothing to sort.
    auto r = Sprite(Child(bare, "living"), "x", 1);  // letter case differs
    auto obj = SceneObject::New("sorters");
    auto s1 = obj->AddComponent<MapSorting>();
    auto s2 = obj->AddComponent<MapSorting2>();
    auto s3 = obj->AddComponent<MapAsyncSort>();
    s1->AddMap(bare);
    s2->AddMap(bare);
    s3->AddMap(bare);
    // Any six frames in a row include two whose count is divisible by 3, so the async sorter gets
    // its turn and its sort count of 0 means something.
    for (int i = 0; i < 6; ++i) Loop::RunFrame(0.02f);
    EXPECT_EQ(r->sortingOrder(), 0);
    EXPECT_EQ(r->sortingLayerName(), "Default");
    EXPECT_EQ(s3->sortCount(), 0u);
}

TEST_F(MapSortingTest, HierarchySorterGivesGroupsAndLiftsTheNotedChildren) {
    auto r2 = SceneObject::New("Map2");
    auto bottom = Child(r2, "BottomObjectEffectLayer");
    auto liv = Child(r2, "Living");
    auto npc = Child(liv, "npc");
    auto bomb = Child(liv, "Bomb");
    // The local position (1, 2, 3) under a parent at x = 10 puts Bomb at world x = 11. Lifting it
    // to the map root must keep that world position.
    bomb->transform()->SetLocalPosition({1, 2, 3});
    liv->transform()->SetLocalPosition({10, 0, 0});
    Child(liv, "UnderNpc");
    auto crumb = Child(r2, "Crumb1");
    auto ui = Child(r2, "MapUILayer");
    auto uiSprite = Sprite(ui, "label", 0);
    ui->SetActive(false);
    auto sorter = SceneObject::New("s")->AddComponent<MapSorting2>();
    sorter->AddMap(r2);
    // Numbers follow the hierarchy: bottom 1000, npc 1002, Bomb 1003, Crumb1 1005. Living comes
    // between bottom and npc and gets no group of its own.
    EXPECT_EQ(bottom->FindComponent<SortingGroup>()->sortingOrder(), 1000);
    EXPECT_EQ(npc->FindComponent<SortingGroup>()->sortingOrder(), 1002);
    EXPECT_EQ(bomb->FindComponent<SortingGroup>()->sortingOrder(), 1003);
    EXPECT_EQ(crumb->FindComponent<SortingGroup>()->sortingOrder(), 1005);
    EXPECT_EQ(liv->FindComponent<SortingGroup>(), nullptr);
    EXPECT_EQ(bomb->transform()->parent(), r2->transform());
    EXPECT_FLOAT_EQ(bomb->transform()->position().x, 11);
    EXPECT_EQ(sorter->LivingLayer, liv);
    EXPECT_EQ(sorter->MapUILayer, ui);
    sorter->SortMapUILayer();
    // UI sprites are numbered from 1500, above the map's range used here.
    EXPECT_EQ(uiSprite->sortingOrder(), 1500);  // inactive included

    auto a = Sprite(npc, "a", 9);
    auto b = Sprite(liv, "b", -9);
    // Both sprites were added after AddMap, so this pass has to gather renderers afresh to find
    // them.
    sorter->LateUpdate();
    EXPECT_EQ(a->sortingOrder(), 1000);  // hierarchy order, no depth sort
    EXPECT_EQ(b->sortingOrder(), 1001);
}

TEST_F(MapSortingTest, AutoSortStartsAtItsStartOrder) {
    auto holder = SceneObject::New("holder");
    auto a = Sprite(holder, "a", 0);
    auto b = Sprite(holder, "b", 4);
    auto c = holder->AddComponent<MapAutoSortInHierarchyComponent>();
    c->SortRender();
    // The component sorts the sprites below its own object and starts at 1 here. b has the larger
    // z, 4 against 0, and comes first.
    EXPECT_EQ(b->sortingOrder(), 1);
    EXPECT_EQ(a->sortingOrder(), 2);
}

// Runs frames until the worker's result has been written back.
void RunUntilWritten(MapAsyncSort& s, std::uint64_t sortsBefore) {
    // Sorts do not begin on every frame, so up to 12 are tried. WaitForSort comes before the count
    // is read again, so a sort begun in that frame has finished by then. A failed assertion here
    // leaves only this helper, not the calling test.
    for (int i = 0; i < 12 && s.sortCount() == sortsBefore; ++i) {
        Loop::RunFrame(0.02f);
        ASSERT_TRUE(s.WaitForSort(5000));
    }
    Loop::RunFrame(0.02f);  // the late update after the sort writes back
}

TEST_F(MapSortingTest, WorkerSortsASnapshotAndWritesBackOnTheMainThread) {
    auto a = Sprite(living, "a", 1);
    auto b = Sprite(living, "b", 2);
    auto hidden = Sprite(effects, "hidden", 9);
    // At depth 9 this sprite would take 1000 and push b and a to 1001 and 1002 if it were
    // gathered.
    hidden->sceneObject()->SetActive(false);
    // The attach count is static and includes workers from other tests, so only the difference is
    // checked.
    int attachedBefore = Tasks::JavaVM::attachCount();
    auto obj = SceneObject::New("async");
    auto s = obj->AddComponent<MapAsyncSort>();
    s->AddMap(root);
    RunUntilWritten(*s, 0);
    EXPECT_EQ(b->sortingOrder(), 1000);
    EXPECT_EQ(a->sortingOrder(), 1001);
    EXPECT_EQ(hidden->sortingOrder(), 0);  // only active renderers are gathered
    EXPECT_FALSE(s->isDirty);
    Object::DestroyNow(obj);
    // One sorter attaches its worker thread once, however many sorts it runs. Equal totals in the
    // next check show that no thread is still attached.
    EXPECT_EQ(Tasks::JavaVM::attachCount() - attachedBefore, 1);
    EXPECT_EQ(Tasks::JavaVM::detachCount(), Tasks::JavaVM::attachCount());
}

TEST_F(MapSortingTest, RendererDestroyedBeforeTheWriteBackLeavesAGap) {
    auto a = Sprite(living, "a", 3);
    auto b = Sprite(living, "b", 2);
    auto c = Sprite(living, "c", 1);
    auto s = SceneObject::New("async")->AddComponent<MapAsyncSort>();
    s->AddMap(root);
    // Driven by hand: gather, let the worker finish, then destroy before the late update.
    s->SetEnabled(false);
    while (Time::frameCount() % 3 != 0) Loop::RunFrame(0.02f);
    // The loop above stops at a frame count divisible by 3, the kind of frame on which Update
    // gathers. The component is disabled, so those frames did not start a sort and this call
    // accounts for the single one.
    s->Update();
    ASSERT_TRUE(s->WaitForSort(5000));
    ASSERT_EQ(s->sortCount(), 1u);
    Object::DestroyNow(a);
    s->LateUpdate();
    // The worker's result was a, b, c with 1000, 1001, 1002. The dead a still uses up its number,
    // so b and c do not move down.
    EXPECT_EQ(b->sortingOrder(), 1001);
    EXPECT_EQ(c->sortingOrder(), 1002);
}

TEST_F(MapSortingTest, WorkerSortPassAndFailureLeaveNothingPending) {
    MapAsyncSort::SortState st;
    // Each key is a depth and the renderer's index. Larger depths come first and equal ones keep
    // index order, so depths 1, 5, 1 give indices 1, 0, 2. No thread or renderer is needed for
    // this.
    st.keys = {{1, 0}, {5, 1}, {1, 2}};
    st.pending = true;
    MapAsyncSort::SortPending(st);
    EXPECT_FALSE(st.pending);
    ASSERT_EQ(st.keys.size(), 3u);
    EXPECT_EQ(st.keys[0].index, 1);
    EXPECT_EQ(st.keys[1].index, 0);
    EXPECT_EQ(st.keys[2].index, 2);
}

// Main thread moves and destroys renderers while the worker sorts; destroying the sorter mid-sort
// returns at once and the worker never touches the renderers (ThreadSanitizer checks it).
TEST_F(MapSortingTest, WorkerRacesWithKeyChangesAndDestruction) {
    std::vector<std::shared_ptr<SpriteRenderer>> rs;
    // The depths repeat after 37 values, so 2000 sprites give many ties, spread over both layers.
    for (int i = 0; i < 2000; ++i) rs.push_back(Sprite(i % 2 ? living : effects, "r", static_cast<float>(i % 37)));
    for (int round = 0; round < 3; ++round) {
        auto obj = SceneObject::New("async");
        auto s = obj->AddComponent<MapAsyncSort>();
        s->AddMap(root);
        for (int f = 0; f < 20; ++f) {
            Loop::RunFrame(0.02f);
            for (int k = 0; k < 50; ++k) {
                // The stride of 7 scatters the 50 moves of a frame over the list. Dead renderers
                // are skipped because a transform may be changed only while its object lives.
                auto& r = rs[(f * 50 + k * 7 + round) % rs.size()];
                if (r->IsAlive()) r->transform()->SetLocalPosition({0, 0, static_cast<float>((f + k) % 11)});
            }
            // This hits indices 0, 5, 10 and 15 in the first round; later rounds find them dead
            // already.
            if (f % 5 == 0 && rs[f]->IsAlive()) Object::DestroyNow(rs[f]->sceneObject());
        }
        Object::DestroyNow(obj);  // possibly mid-sort
    }
    // Three workers were started and dropped, and each must have detached by now.
    EXPECT_EQ(Tasks::JavaVM::detachCount(), Tasks::JavaVM::attachCount());
}

}  // namespace
