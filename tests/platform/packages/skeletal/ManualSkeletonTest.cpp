// Skeletons driven by a state machine: the machine's transitions and clip events, and the
// manual update in three steps with the world transforms on a worker (run under
// ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "platform/engine/Animator.h"
#include "platform/engine/EngineTestSupport.h"
#include "platform/engine/StateNameHash.h"
#include "platform/engine/SceneObject.h"
#include "platform/packages/skeletal/ManualSkeletonPass.h"
#include "platform/packages/skeletal/RenderSeparator.h"
#include "platform/engine/Transform.h"

using namespace Engine;
using namespace Engine::Skeletal;

namespace {

// In idle the arm turns from 0 to 90 degrees in one second, with the hand one unit along it; in
// walk the root slides along x. Tests derive the expected bone positions from these keys.
const char* kData = R"({
  "name": "hero",
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 2}, {"name": "hand", "parent": "arm", "x": 1}],
  "slots": [{"name": "arm", "bone": "arm", "attachment": "arm"}],
  "skins": [{"name": "default", "attachments": {"arm": {"arm": {}}}}],
  "animations": [
    {"name": "idle", "duration": 1, "bones": {"arm": {"rotate": [[0, 0], [1, 90]]}}},
    {"name": "walk", "duration": 1, "bones": {"root": {"x": [[0, 0], [1, 4]]}}}
  ]
})";

// Builds a new controller on each call, so a test can change its own before handing it to an
// animator. A transition with an empty source applies from whatever state is current.
std::shared_ptr<StateMachineController> Controller() {
    auto c = std::make_shared<StateMachineController>();
    c->parameters = {{"moving", ParameterKind::Bool}, {"hit", ParameterKind::Trigger}};
    // Both events sit at 0.5, but their function names differ: just the one named AnimationEvent
    // is expected to reach clipEvents.
    c->clips = {{"idle", 1, {{0.5f, "AnimationEvent", "half"}, {0.5f, "Other", "no"}}}, {"walk", 1, {}}};
    MachineLayer base;
    base.name = "Base";
    base.states.resize(2);
    base.states[0].name = base.states[0].clip = "idle";
    base.states[1].name = base.states[1].clip = "walk";
    base.transitions = {{"idle", "walk", {{"moving", MachineCondition::Mode::If}}},
                        {"walk", "idle", {{"moving", MachineCondition::Mode::IfNot}}},
                        {"", "idle", {{"hit", MachineCondition::Mode::If}}}};
    c->layers = {base};
    return c;
}

// Logs state changes by name hash, so tests compare against StateNameHash.
class Recording : public StateBehaviour {
public:
    std::vector<std::string> log;
    void OnStateEnter(Animator&, const MachineStateInfo& i, int) override { log.push_back("enter " + std::to_string(i.shortNameHash)); }
    void OnStateExit(Animator&, const MachineStateInfo& i, int) override { log.push_back("exit " + std::to_string(i.shortNameHash)); }
};

class ManualSkeletons : public EngineTest::EngineFixture {
protected:
    // The skeleton shares its object with an animator that already has a controller. It is marked
    // manual because the tests drive its updates themselves.
    std::shared_ptr<AnimatorDrivenSkeleton> Make(const std::string& name) {
        auto go = SceneObject::New(name);
        go->AddComponent<Animator>()->SetController(Controller());
        auto s = go->AddComponent<AnimatorDrivenSkeleton>();
        s->SetSkeletonData(data);
        s->isManual = true;
        return s;
    }
    // Parsed once per test and shared as const by the skeletons made in it.
    std::shared_ptr<const SkeletonData> data = SkeletonData::FromJson(kData);
};

TEST_F(ManualSkeletons, StateMachineSwitchesOnParametersAndDeliversClipEvents) {
    auto go = SceneObject::New("m");
    auto a = go->AddComponent<Animator>();
    auto ctl = Controller();
    auto rec = std::make_shared<Recording>();
    // Attached to walk alone and before SetController, so the log has nothing until walk is
    // entered.
    ctl->layers[0].states[1].behaviours.push_back(rec);
    a->SetController(ctl);
    std::vector<std::string> events;
    a->clipEvents.Add([&](const MachineClipEvent& e) { events.push_back(e.text); });
    // Moves idle past 0.5, where both clip events are due.
    a->Advance(0.6f);
    EXPECT_EQ(events, std::vector<std::string>{"half"});
    EXPECT_EQ(a->currentState(0).name, "idle");
    a->SetBool("moving", true);
    a->Advance(0.1f);
    EXPECT_EQ(a->currentState(0).name, "walk");
    EXPECT_EQ(rec->log, std::vector<std::string>{"enter " + std::to_string(StateNameHash("walk"))});
    // Works from walk through the transition with the empty source, although moving is still true.
    a->SetTrigger("hit");
    a->Advance(0.1f);
    EXPECT_EQ(a->currentState(0).name, "idle");
    a->Advance(0.1f);  // the trigger was used up; moving still holds, so back to walk
    EXPECT_EQ(a->currentState(0).name, "walk");
    // An unknown parameter, a parameter of another kind, and an unknown state are reported as bad
    // arguments, not ignored.
    EXPECT_THROW(a->SetBool("nosuch", true), std::invalid_argument);
    EXPECT_THROW(a->SetFloat("moving", 1), std::invalid_argument);
    EXPECT_THROW(a->Play("fly"), std::invalid_argument);

    // A handler that replaces the controller mid-advance ends that advance safely.
    auto small = std::make_shared<StateMachineController>();
    // One state with no clip and no transitions, so the machine has nowhere to go once this
    // controller is in.
    small->layers.resize(1);
    small->layers[0].name = "only";
    small->layers[0].states.resize(1);
    small->layers[0].states[0].name = "still";
    a->Play("idle");
    a->clipEvents.Add([&](const MachineClipEvent&) { a->SetController(small); });
    // The handler runs inside this call when idle passes 0.5, so the states Advance was working on
    // are replaced under it. What counts afterwards is the new controller's first state.
    a->Advance(0.6f);
    EXPECT_EQ(a->currentState(0).name, "still");

    auto twins = Controller();
    // A second state with the same name has the same hash, so a lookup by hash could not tell them
    // apart.
    twins->layers[0].states.push_back(twins->layers[0].states[0]);
    try {
        a->SetController(twins);
        // Reached when nothing was thrown. It records a failure without throwing, so the handler
        // below is not entered by mistake.
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "layer 'Base' has two states with the hash of 'idle'");
    }
}

TEST_F(ManualSkeletons, WorkerComputesTheBonesAndCompleteComesAfterIt) {
    std::vector<std::shared_ptr<AnimatorDrivenSkeleton>> all;
    for (int i = 0; i < 8; ++i) all.push_back(Make("s" + std::to_string(i)));
    // a follower reading the hand after the join
    std::vector<float> handY;
    // The shared vector has no lock: this relies on UpdateComplete being raised after the join and
    // not on the worker.
    for (auto& s : all)
        s->UpdateComplete.Add([&](std::shared_ptr<AnimatorDrivenSkeleton> k) {
            handY.push_back(k->skeleton().FindBone("hand")->worldY);
        });
    // The animators move first, as the pass just takes the pose they have reached.
    for (auto& s : all) s->sceneObject()->FindComponent<Animator>()->Advance(0.5f);  // idle: arm at 45 degrees

    ManualSkeletonPass pass;
    pass.Update(all);
    EXPECT_TRUE(handY.empty()) << "UpdateComplete before the worker";
    // From Update to LateUpdate the skeletons belong to the worker. Access throws even if the
    // worker has already finished, so the result does not depend on timing.
    EXPECT_THROW(all[0]->skeleton().FindBone("hand"), SkeletonBusyError);
    EXPECT_THROW(all[0]->ManualLateUpdate(), SkeletonBusyError);
    // Waits for the worker, then raises UpdateComplete and builds the meshes.
    pass.LateUpdate();
    ASSERT_EQ(handY.size(), all.size());
    // The hand is one unit along an arm turned 45 degrees, so its height is sin 45, about 0.707;
    // the arm's own offset of 2 changes x alone.
    for (float y : handY) EXPECT_NEAR(y, std::sin(3.14159265f / 4), 1e-4);
    for (auto& s : all) {
        EXPECT_EQ(s->meshBuilds(), 1);
        EXPECT_EQ(s->skeleton().worldUpdates(), 2);  // at load, then once on the worker
    }
    EXPECT_TRUE(pass.staleSkeletons().empty());
}

TEST_F(ManualSkeletons, WorldSubscriberFrozenAndStaleSkeletons) {
    auto main = Make("main");
    // A subscriber to this hook must run between two world computations, which keeps the skeleton
    // off the worker.
    main->UpdateWorld.Add([](auto) {});
    EXPECT_FALSE(main->IsCanAsyncUpdate());
    auto frozen = Make("frozen");
    frozen->isFreeze = true;
    auto a = Make("a"), b = Make("b"), c = Make("c");
    bool completedB = false;
    b->UpdateComplete.Add([&](auto) { completedB = true; });

    ManualSkeletonPass pass;
    // Set before Update, because the worker reads it while it runs. The exception stops the batch
    // at b: a is already done, and c is not reached.
    pass.beforeEachOnWorker = [](AnimatorDrivenSkeleton& s) {
        if (s.name() == "b") throw std::runtime_error("no memory");
    };
    pass.Update({main, frozen, a, b, c});
    EXPECT_EQ(main->skeleton().worldUpdates(), 3);  // on the main thread, before and after the subscriber
    EXPECT_FALSE(frozen->ManualUpdate());
    pass.LateUpdate();
    // The one computation at load; the pass left it alone.
    EXPECT_EQ(frozen->skeleton().worldUpdates(), 1);
    EXPECT_EQ(frozen->meshBuilds(), 1);  // a frozen skeleton keeps its last mesh
    EXPECT_EQ(a->skeleton().worldUpdates(), 2);
    // The hook threw before b's bones were computed, so its count stays at the one from load.
    EXPECT_EQ(b->skeleton().worldUpdates(), 1);
    // No completion is raised for b, since its followers would read old bones.
    EXPECT_FALSE(completedB);
    EXPECT_EQ(pass.staleSkeletons(), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(log.Contains(LogKind::Error, "the skeleton worker failed: no memory; left stale: b, c"));
    b->skeleton().FindBone("hand");  // usable again after the join

    // The worker goes on with the next frames; a pass destroyed mid-frame waits for it first.
    pass.beforeEachOnWorker = nullptr;
    // The hook was cleared between two frames, when no worker was reading it. The stale list
    // starts afresh with this frame.
    pass.Update({a, b, c});
    pass.LateUpdate();
    EXPECT_TRUE(completedB);
    EXPECT_TRUE(pass.staleSkeletons().empty());
    // One at load and one now; the failed frame added none.
    EXPECT_EQ(c->skeleton().worldUpdates(), 2);
    {
        ManualSkeletonPass early;
        // LateUpdate is left out on purpose: the end of the scope destroys the pass while its
        // frame is open.
        early.Update({a, b, c});
    }
    EXPECT_FALSE(a->skeleton().busy());
    // Load, the failed frame, the good frame and the unfinished pass: 4.
    EXPECT_EQ(a->skeleton().worldUpdates(), 4);
}

TEST_F(ManualSkeletons, SlotNodesAndClipEventsReachTheSkeleton) {
    auto s = Make("hero");
    std::vector<std::string> got;
    s->AnimationEventCallback.Add([&](const MachineClipEvent& e) { got.push_back(e.text); });
    // Passes the event at 0.5 once; the skeleton hands on the clip events of the animator beside
    // it.
    s->sceneObject()->FindComponent<Animator>()->Advance(0.75f);
    EXPECT_EQ(got, std::vector<std::string>{"half"});
    s->AddSlotNode("arm");
    // The slot's own attachment is switched off once a node takes its place.
    EXPECT_FALSE(s->skeleton().FindSlot("arm")->attachmentActive);
    auto parent = SceneObject::New("root");
    auto bare = SceneObject::New("bare");
    bare->transform()->SetParent(parent->transform(), false);
    // This skeleton was given no data, so the call logs an error with the object's path instead of
    // throwing. The parent is there to make that path two names long.
    bare->AddComponent<AnimatorDrivenSkeleton>()->AddSlotNode("arm");
    EXPECT_TRUE(log.Contains(LogKind::Error, "骨骼数据缺失: root/bare"));
}

TEST_F(ManualSkeletons, SeparatorPartsInterleaveWithTheSlotChildrenInDrawOrder) {
    auto data2 = SkeletonData::FromJson(R"({"name": "hero", "bones": [{"name": "root"}],
        "slots": [{"name": "body", "bone": "root"}, {"name": "weapon", "bone": "root"}, {"name": "arm", "bone": "root"}]})");
    auto go = SceneObject::New("hero");
    auto s = go->AddComponent<AnimatorDrivenSkeleton>();
    s->SetSkeletonData(data2);
    auto sep = go->AddComponent<RenderSeparator>();
    // Given in an order that differs from the draw order set below, so the result shows which of
    // the two counts.
    sep->Configure({"weapon", "arm"});
    // The children bear the names of the separator slots; they stand for objects to be drawn
    // between the parts.
    for (const char* n : {"weapon", "arm"}) SceneObject::New(n)->transform()->SetParent(go->transform(), false);
    // draw order: body, arm, weapon
    auto& order = s->skeleton().drawOrder();
    // The order is held by reference, so this changes the skeleton's own draw order.
    std::swap(order[1], order[2]);
    EXPECT_TRUE(s->ManualUpdate());
    std::vector<std::string> names;
    for (int i = 0; i < go->transform()->childCount(); ++i) names.push_back(go->transform()->GetChild(i)->name());
    // Two separators cut the drawing into three parts. Siblings follow the draw order: what comes
    // before arm, the arm child, arm's part, the weapon child, weapon's part.
    EXPECT_EQ(names, (std::vector<std::string>{"part 0", "arm", "part 1", "weapon", "part 2"}));
    const auto& slots = s->GetSeparatorSlotOrder();
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0]->data->name, "arm");
    // Part 0 precedes the first separator, so the indices of the separators start at 1.
    EXPECT_EQ(slots[0]->RenderIndex, 1);
    EXPECT_EQ(slots[1]->RenderIndex, 2);

    // New separator slots with the draw order unchanged are still listed in draw order.
    sep->Configure({"weapon", "body"});
    // Read with no update in between, so the list must follow Configure by itself and not wait for
    // a change in the draw order.
    const auto& again = s->GetSeparatorSlotOrder();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->data->name, "body");
    EXPECT_EQ(again[1]->data->name, "weapon");
}

}  // namespace
