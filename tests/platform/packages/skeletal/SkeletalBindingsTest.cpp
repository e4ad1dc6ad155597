// The state machine and the state-machine-driven skeleton as scripts reach them.
#include <gtest/gtest.h>

#include "core/scene/SceneFixture.h"
#include "platform/packages/skeletal/SkeletalBindings.h"

namespace {

class SkeletalScripts : public SceneScripts {
protected:
    void SetUp() override {
        SceneScripts::SetUp();
        // Added after the base set-up, to the environment in which the scripts of these tests run.
        Engine::Lua::RegisterSkeletalBindings(env);
    }
};

TEST_F(SkeletalScripts, MachineSwitchesTheSkeletonsClipOnACommand) {
    // The objects are kept in Lua globals, since each Run is a chunk of its own and locals would
    // be gone in the next one. The transition's condition gives no mode and is met once moving is
    // true. The hand sits one unit from the root, so its x later shows how far walk has moved the
    // root.
    Run(R"==(
        go = Engine.SceneObject("hero")
        a = go:AddComponent(Engine.Animator)
        a:LoadController([[{"parameters": [{"name": "moving", "kind": "bool"}],
          "clips": [{"name": "idle", "length": 1, "events": [{"time": 0.5, "text": "half", "int": 7}]},
                    {"name": "walk", "length": 1}],
          "layers": [{"name": "Base", "states": [{"name": "idle", "clip": "idle"}, {"name": "walk", "clip": "walk"}],
            "transitions": [{"from": "idle", "to": "walk", "conditions": [{"parameter": "moving"}]}]}]}]])
        s = go:AddComponent(Engine.Skeletal.AnimatorDrivenSkeleton)
        s:LoadSkeletonData('{"name": "hero", "bones": [{"name": "root"}, {"name": "hand", "parent": "root", "x": 1}],' ..
          '"animations": [{"name": "idle", "duration": 1}, {"name": "walk", "duration": 1, "bones": {"root": {"x": [[0, 0], [1, 2]]}}}]}')
        assert(rawequal(s.Translator, a) and not s.IsCanAsyncUpdate)
        got = {}
        s.AnimationEventCallback:Add(function(e) got[#got + 1] = e.stringParameter .. e.intParameter end)
    )==");
    // A frame is 0.02 s, so idle passes its event at 0.5 once and has not yet reached its end at
    // 1.
    Frames(30);  // 0.6 s of idle
    Run(R"(
        assert(a:GetCurrentStateName(0) == "idle" and a:GetCurrentClipName(0) == "idle")
        assert(#got == 1 and got[1] == "half7", tostring(got[1]))
        assert(s:GetBoneWorldPosition("hand") == Engine.Vector2(1, 0))
        a:SetBool("moving", true)
    )");
    // One frame makes the switch and the other 25 play 25 × 0.02 = 0.5 s of walk. The root goes
    // from 0 to 2 in a second, so it is at 1 and the hand at 1 + 1 = 2.
    Frames(26);  // the switch, then 0.5 s of walk: root at x = 1
    // The mesh is built once a frame: 30 + 26 = 56. Freezing comes last, as it stops the updates
    // these checks count on.
    Run(R"(
        assert(a:GetCurrentClipName(0) == "walk")
        local hand = s:GetBoneWorldPosition("hand")
        assert(math.abs(hand.x - 2) < 0.05, hand.x)
        assert(s.meshBuilds == 56)
        s.isFreeze = true
        assert(s:ManualUpdate() == false)
    )");
    // Exceptions from C++ arrive in Lua as errors with their text, which must name the parameter,
    // state or bone that was asked for.
    EXPECT_EQ(ErrorOf("a:SetBool('fast', true)"), "the state machine has no parameter 'fast'");
    EXPECT_EQ(ErrorOf("a:Play('fly')"), "layer 0 has no state 'fly'");
    EXPECT_EQ(ErrorOf("s:GetBoneWorldPosition('foot')"), "the skeleton has no bone 'foot'");
    // Searched for within the message, as other text may surround it.
    EXPECT_NE(ErrorOf("a:LoadController('{\"layers\": [{\"name\": \"L\"}]}')").find("state machine: layer 'L' has no states"),
              std::string::npos);
}

}  // namespace

namespace {

TEST_F(SkeletalScripts, SlotAnimationsRefuseCyclesAndCanBeRemoved) {
    // Once added, the child is disabled, so it no longer updates by itself and its time moves with
    // its parent. The rawequal check asks for the very object in the list, not an equal wrapper.
    Run(R"==(
        local data = '{"name": "k", "bones": [{"name": "root"}]}'
        parent = Engine.SceneObject("parent"):AddComponent(Engine.Skeletal.SkeletonAnimationComponent)
        child = Engine.SceneObject("child"):AddComponent(Engine.Skeletal.SkeletonAnimationComponent)
        for _, c in ipairs({parent, child}) do c:LoadSkeletonData(data) end
        parent:AddSlotAnim(child)
        assert(child.isSlotAnim and not child.enabled and rawequal(parent._slotAnimList[1], child))
    )==");
    // The parent already drives the child, so the reverse would make each update the other without
    // end. A component that drives itself is the shortest such cycle.
    EXPECT_EQ(ErrorOf("child:AddSlotAnim(parent)"), "AddSlotAnim: 'parent' would drive 'child' in a cycle");
    EXPECT_EQ(ErrorOf("parent:AddSlotAnim(parent)"), "AddSlotAnim: 'parent' would drive 'parent' in a cycle");
    // The list is empty after one removal, so the refused calls above left nothing in it. Removal
    // also enables the child again.
    Run("parent:RemoveSlotAnim(child) assert(child.enabled and not child.isSlotAnim and #parent._slotAnimList == 0)");
    // The halves a parent runs: the child's own time advances, then its bones and hooks.
    Run(R"(
        local done = 0
        child.UpdateComplete:Add(function(c) done = done + 1 end)
        child:UpdateState(0.5)
        child:UpdateSkeletonTransform()
        assert(done == 1)
        s = Engine.SceneObject("driven"):AddComponent(Engine.Skeletal.AnimatorDrivenSkeleton)
        s:AddSlotAnim(child)
        s:RemoveSlotAnim(child)
        assert(child.enabled and not child.isSlotAnim)
    )");
}

}  // namespace
