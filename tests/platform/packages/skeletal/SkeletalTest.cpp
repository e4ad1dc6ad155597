// The skeletal run time stand-in: data from our JSON form (and its errors), world transforms,
// tracks played and queued, and the component's update order.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/EngineTestSupport.h"
#include "platform/engine/SceneObject.h"
#include "platform/packages/skeletal/SkeletonAnimationComponent.h"

using namespace Engine::Skeletal;

namespace {

// Shared by the tests below. The arm is set up at 90 degrees and idle turns it back by up to 90;
// walk carries the one event; the sword exists in the red skin alone.
const char* kHero = R"({
  "name": "hero",
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 2, "rotation": 90},
    {"name": "hand", "parent": "arm", "x": 1}
  ],
  "slots": [
    {"name": "arm", "bone": "arm", "attachment": "arm"},
    {"name": "weapon", "bone": "hand"}
  ],
  "skins": [
    {"name": "default", "attachments": {"arm": {"arm": {"x": 0.5, "rotation": 10}}}},
    {"name": "red", "attachments": {"weapon": {"sword": {"x": 1, "scaleX": 2}}}}
  ],
  "animations": [
    {"name": "idle", "duration": 1, "bones": {"arm": {"rotate": [[0, 0], [1, -90]]}}},
    {"name": "walk", "duration": 0.5, "bones": {"root": {"x": [[0, 0], [0.5, 1]]}}, "events": [[0.25, "step"]]},
    {"name": "turn", "duration": 0.2}
  ]
})";

TEST(SkeletonData, ReadsOurFormAndComputesWorldTransforms) {
    auto data = SkeletonData::FromJson(kHero);
    ASSERT_EQ(data->bones.size(), 3u);
    // Parents are stored as indices into the bone list: arm is bone 1.
    EXPECT_EQ(data->bones[2].parent, 1);
    Skeleton s(data);
    s.ComputeWorld();
    Bone* hand = s.FindBone("hand");
    // arm at (2, 0) turned 90 degrees: the hand one unit along the arm, at (2, 1)
    EXPECT_NEAR(hand->worldX, 2, 1e-5);
    EXPECT_NEAR(hand->worldY, 1, 1e-5);
    s.scaleX = -1;
    s.ComputeWorld();
    // The pointer from the first lookup still serves, since computing again updates the bones in
    // place. The change of scale shows after ComputeWorld, which mirrors x from 2 to -2.
    EXPECT_NEAR(hand->worldX, -2, 1e-5);
    EXPECT_EQ(s.worldUpdates(), 2);

    // attachments: the current skin first, then the default skin
    EXPECT_EQ(s.FindSlot("arm")->attachment->name, "arm");
    // Slot 1 is weapon. The default skin has no sword, so there is nothing to find until red is
    // set.
    EXPECT_EQ(s.GetAttachment(1, "sword"), nullptr);
    s.SetSkin("red");
    EXPECT_EQ(s.GetAttachment(1, "sword")->scaleX, 2);
    // Red has nothing for the arm slot, so the lookup falls back to the default skin.
    EXPECT_EQ(s.GetAttachment(0, "arm")->x, 0.5f);
    EXPECT_THROW(s.SetSkin("blue"), std::invalid_argument);
}

TEST(SkeletonData, BadTextsAreClearErrors) {
    // A text that must be refused, and a fragment its message must contain.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[]", "the top level must be an object"},
        {R"({"bones": [{"name": "a"}, {"name": "b"}]})", "bone 'b' has no parent"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})", "the parent 'c' of bone 'b' must come before it"},
        {R"({"bones": [{"name": "a", "x": "1"}]})", "bone 0.x must be a number"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "z"}]})", "slot 's' names no bone 'z'"},
        {R"({"animations": [{"name": "a"}, {"name": "a"}]})", "two animations are named 'a'"},
        {R"({"bones": [{"name": "a"}], "animations": [{"name": "x", "bones": {"a": {"rotate": [[1, 0], [0, 1]]}}}]})",
         "keys must be in time order"},
        {R"({"bones": [{"name": "a", "x": 1e300}]})", "bone 0.x is out of range"},
    };
    // A text that loads without an error is recorded as a failure and the loop goes on, so one run
    // reports all such cases.
    for (const auto& c : cases) {
        try {
            SkeletonData::FromJson(c.text);
            ADD_FAILURE() << c.text;
        } catch (const SkeletonDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    std::string many = R"({"bones": [{"name": "b0"})";
    // With b0 this makes 1025 bones, all correctly parented, so the number of them is what gets
    // refused.
    for (int i = 1; i <= 1024; ++i) many += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b0"})";
    EXPECT_THROW(SkeletonData::FromJson(many + "]}"), SkeletonDataError);
}

TEST(AnimationState, PlayQueueAndAdvance) {
    auto data = SkeletonData::FromJson(kHero);
    AnimationState st;
    std::vector<std::string> events;
    st.onEvent = [&](int, const std::string& e) { events.push_back(e); };
    // Turn plays once for 0.2 s. Walk waits behind it with no delay of its own, so it starts the
    // moment turn ends.
    st.Play(0, data->FindAnimation("turn"), false);
    st.Queue(0, data->FindAnimation("walk"), true, 0);
    ASSERT_EQ(st.GetQueue(0).size(), 1u);
    st.Update(0.1f);
    EXPECT_EQ(st.GetCurrent(0)->animation->name, "turn");
    // The total is now 0.3: the time left over after turn's end is carried into walk, not dropped.
    st.Update(0.2f);  // turn ends at 0.2; walk has played 0.1
    EXPECT_EQ(st.GetCurrent(0)->animation->name, "walk");
    EXPECT_NEAR(st.GetCurrent(0)->trackTime, 0.1f, 1e-5);
    EXPECT_TRUE(st.GetQueue(0).empty());
    // Walk goes from 0.1 to 0.6, which is 0.1 into its second loop; the next event would be due at
    // 0.75.
    st.Update(0.5f);  // passes 0.25 once (walk loops at 0.5)
    EXPECT_EQ(events, std::vector<std::string>{"step"});

    Skeleton s(data);
    st.Apply(s);
    EXPECT_NEAR(s.FindBone("root")->x, 0.2f, 1e-4);  // walk at 0.6 → 0.1 of 0.5, x 0.2

    // A null animation and track numbers outside the range, here 64 and -1, are refused on Play
    // and Queue alike.
    EXPECT_THROW(st.Play(0, nullptr, true), std::invalid_argument);
    EXPECT_THROW(st.Play(64, data->FindAnimation("turn"), true), std::invalid_argument);
    EXPECT_THROW(st.Queue(-1, data->FindAnimation("turn"), true, 0), std::invalid_argument);
}

class SkeletonComponent : public EngineTest::EngineFixture {};

TEST_F(SkeletonComponent, UpdateRaisesTheHooksAroundTheWorldTransforms) {
    auto c = Engine::SceneObject::New("hero")->AddComponent<SkeletonAnimationComponent>();
    int rebuilt = 0;
    // Subscribed before the data is set, because setting it is what raises the hook.
    c->OnRebuild.Add([&] { ++rebuilt; });
    c->SetSkeletonData(SkeletonData::FromJson(kHero));
    EXPECT_EQ(rebuilt, 1);
    std::vector<std::string> order;
    // The entries carry the world count, which tells whether a hook ran before or after the bones
    // were computed. The component computes once at load, so local sees 1 and complete sees 2.
    c->UpdateLocal.Add([&](auto s) { order.push_back("local " + std::to_string(s->skeleton().worldUpdates())); });
    c->UpdateComplete.Add([&](auto s) { order.push_back("complete " + std::to_string(s->skeleton().worldUpdates())); });
    c->state().Play(0, c->skeletonData()->FindAnimation("idle"), true);
    c->timeScale = 0.5f;
    c->Update(1.0f);  // idle at 0.5: the arm turned back by 45 degrees
    EXPECT_EQ(order, (std::vector<std::string>{"local 1", "complete 2"}));
    // The keys are offsets from the set-up pose: half of -90 added to the arm's 90 gives 45.
    EXPECT_NEAR(c->skeleton().FindBone("arm")->rotation, 45, 1e-4);
    c->UpdateWorld.Add([](auto) {});
    // No time passes, but the bones are still computed, before and after the new subscriber: 2 + 2
    // = 4.
    c->Update(0);
    EXPECT_EQ(c->skeleton().worldUpdates(), 4);  // twice with a World subscriber
    Engine::Loop::RunFrame(0.02f);
    // The direct Update calls built no mesh; the frame's late update built this one.
    EXPECT_EQ(c->meshBuilds(), 1);
}

TEST_F(SkeletonComponent, SlotAnimationAdvancesOnlyWithItsParentByBothTimeScales) {
    auto data = SkeletonData::FromJson(kHero);
    auto parent = Engine::SceneObject::New("parent")->AddComponent<SkeletonAnimationComponent>();
    auto child = Engine::SceneObject::New("child")->AddComponent<SkeletonAnimationComponent>();
    std::vector<std::string> order;
    for (auto& [c, n] : {std::pair{parent, "parent"}, std::pair{child, "child"}}) {
        c->SetSkeletonData(data);
        c->state().Play(0, data->FindAnimation("idle"), true);
        // The name is copied into the handler, which runs long after the loop variable is gone.
        c->UpdateComplete.Add([&order, n = std::string(n)](auto) { order.push_back(n); });
    }
    parent->timeScale = 2;
    child->timeScale = 0.5f;
    // From here the child is updated through its parent and no longer by the loop.
    parent->AddSlotAnim(child);
    Engine::Loop::RunFrame(0.1f);
    EXPECT_NEAR(parent->state().GetCurrent(0)->trackTime, 0.2f, 1e-5);
    EXPECT_NEAR(child->state().GetCurrent(0)->trackTime, 0.1f, 1e-5);  // 0.1 × 2 × 0.5
    EXPECT_EQ(order, (std::vector<std::string>{"child", "parent"}));  // the child's transform first
    EXPECT_EQ(child->meshBuilds(), 1);  // through the parent's late update
    parent->RemoveSlotAnim(child);
    Engine::Loop::RunFrame(0.1f);
    // Without the parent's factor of 2, the frame adds 0.1 × 0.5 = 0.05 to the 0.1 already played.
    EXPECT_NEAR(child->state().GetCurrent(0)->trackTime, 0.15f, 1e-5);  // on its own again
}

}  // namespace
