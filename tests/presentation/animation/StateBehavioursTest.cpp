// The state machine bridge from scripts: delegates on a state behaviour, parameter and clip
// tables, the current state, and SubAnimator.
#include <gtest/gtest.h>

#include "core/scene/SceneFixture.h"
#include "presentation/animation/AnimationBindings.h"

namespace {

class BridgeScripts : public SceneScripts {
protected:
    void SetUp() override {
        SceneScripts::SetUp();
        RegisterAnimationBindings(env);
    }
};

TEST_F(BridgeScripts, DelegatesTablesAndCurrentState) {
    Run(R"==(
        go = Engine.SceneObject("m")
        a = go:AddComponent(Engine.Animator)
        a:LoadController([[{"parameters": [{"name": "Run", "kind": "bool"}, {"name": "Hit", "kind": "trigger"}],
          "clips": [{"name": "walk", "length": 2}],
          "layers": [{"name": "Base",
            "states": [{"name": "stand"}, {"name": "walk", "clip": "walk", "behaviours": ["AnimatorStateMachineBehaviour"]}],
            "transitions": [{"from": "stand", "to": "walk", "conditions": [{"parameter": "Run"}]},
                            {"from": "walk", "to": "stand", "conditions": [{"parameter": "Hit"}]}]}]}]])
        local all, trig = {}, {}
        Vantor.AnimatorHelper.GetAnimatorParams(a, all, trig)
        local n, t = 0, 0
        for _ in pairs(all) do n = n + 1 end
        for _ in pairs(trig) do t = t + 1 end
        assert(n == 4 and t == 1 and all[all.Run] == "Run" and trig.Hit == all.Hit)
        local clips = {}
        Vantor.AnimatorHelper.GetAnimatorClips(a, clips)
        assert(clips.walk.length == 2 and clips[Vantor.SkeletalAnimationController.StringToHash("walk")] == "walk")

        assert(a:GetCurrentAnimatorName() == "" and AnimatorExtension.GetCurrentAnimatorName(a) == "")
        local b = Vantor.AnimatorHelper.GetAnimatorStateMachineBehaviour(a)
        assert(b and a:GetBehaviour() ~= nil)
        calls = {}
        b.OnStateEnterCB = function(m, hash, layer) calls[#calls + 1] = "enter " .. tostring(rawequal(m, a)) .. " " .. layer .. " " .. tostring(hash == a:GetCurrentAnimatorNameHash()) end
        b.OnStateExitCB = function(m, hash, layer) calls[#calls + 1] = "exit" end
        sub = Engine.SceneObject("s"):AddComponent(Vantor.SubAnimator)
        sub.subAnim = a
        sub:gotoAndPlay("Run")
    )==");
    Frames(1);
    Run(R"(
        assert(table.concat(calls, ",") == "enter true 0 true", table.concat(calls, ","))
        assert(a:GetCurrentAnimatorName() == "walk")
        a:SetTrigger("Hit")
    )");
    Frames(1);
    Run(R"(
        assert(calls[2] == "exit" and a:GetCurrentAnimatorName() == "")
        assert(a:GetCurrentAnimatorClipPlayTime() == 0)
    )");
    EXPECT_NE(ErrorOf("Engine.SceneObject('x'):AddComponent(Engine.Animator):LoadController("
                      "'{\"layers\": [{\"name\": \"L\", \"states\": [{\"name\": \"s\", \"behaviours\": [\"Nope\"]}]}]}')")
                  .find("names no behaviour kind 'Nope'"),
              std::string::npos);
}

}  // namespace
