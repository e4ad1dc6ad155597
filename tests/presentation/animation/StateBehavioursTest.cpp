// The state machine bridge from scripts: delegates on a state behaviour, parameter and clip
// tables, the current state, and SubAnimator.
#include <gtest/gtest.h>

#include "core/scene/SceneFixture.h"
#include "presentation/animation/AnimationBindings.h"
#include "presentation/animation/StateBehaviours.h"

namespace {

// Exercises the bridge between engine state machines and Lua. Each script loads a small controller
// from JSON, hangs delegates on the behaviour of one state and sets a parameter; a frame run from
// C++ then lets the machine take its transition, and a second script checks what the delegates
// saw. Globals such as "a" and "calls" carry the objects from one script to the next, so the order
// of the blocks matters.
class BridgeScripts : public SceneScripts {
protected:
    void SetUp() override {
        SceneScripts::SetUp();
        RegisterAnimationBindings(env);
    }
};

TEST_F(BridgeScripts, DelegatesTablesAndCurrentState) {
    // The parameter table is filled both ways, name to hash and hash to name, so two parameters
    // give four entries, while the trigger table holds just Hit with its hash. Clips are likewise
    // found by name and by hash. The current name is that of the clip, not of the state, so
    // "stand", which has no clip, gives an empty string.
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
    // gotoAndPlay only sets the bool "Run"; the machine moves to "walk" and calls the enter
    // delegate during this frame.
    Frames(1);
    // The recorded text shows that the delegate got the very same machine object, layer 0, and a
    // hash that already matched the current state while it ran.
    Run(R"(
        assert(table.concat(calls, ",") == "enter true 0 true", table.concat(calls, ","))
        assert(a:GetCurrentAnimatorName() == "walk")
        a:SetTrigger("Hit")
    )");
    // Exactly one frame: "Run" is still set, so the condition for going back to "walk" holds again
    // once the machine stands.
    Frames(1);
    Run(R"(
        assert(calls[2] == "exit" and a:GetCurrentAnimatorName() == "")
        assert(a:GetCurrentAnimatorClipPlayTime() == 0)
    )");
    // Searches for a part of the message, so the test does not depend on the words around it.
    EXPECT_NE(ErrorOf("Engine.SceneObject('x'):AddComponent(Engine.Animator):LoadController("
                      "'{\"layers\": [{\"name\": \"L\", \"states\": [{\"name\": \"s\", \"behaviours\": [\"Nope\"]}]}]}')")
                  .find("names no behaviour kind 'Nope'"),
              std::string::npos);
}

TEST_F(BridgeScripts, CustomBehaviourSetsAndReportsParametersAndPostsOnlyWithAudio) {
    std::vector<std::string> posted;
    bool audio = false;
    // Both hooks are static and capture locals of this test by reference, so they must be cleared
    // before the test returns. The flag is read at each call, which lets the test switch audio on
    // halfway.
    Vantor::CustomStateMachineBehaviour::isAudioInit = [&] { return audio; };
    Vantor::CustomStateMachineBehaviour::postSoundOnMainCamera = [&](const std::string& s) { posted.push_back(s); };
    // Of the five enter items, three take effect, in list order: "speed", "n" and "hit". The one
    // with an empty name and the one with kind 2 are passed over without a report. The kinds used
    // here are 1 for float, 3 for int, 4 for bool and 9 for trigger.
    Run(R"==(
        a = Engine.SceneObject("m"):AddComponent(Engine.Animator)
        a:LoadController([[{"parameters": [{"name": "go", "kind": "bool"}, {"name": "speed", "kind": "float"},
            {"name": "n", "kind": "int"}, {"name": "hit", "kind": "trigger"}],
          "layers": [{"name": "Base", "states": [{"name": "a"}, {"name": "b", "behaviours": ["CustomStateMachineBehaviour"]}],
            "transitions": [{"from": "a", "to": "b", "conditions": [{"parameter": "go"}]},
                            {"from": "b", "to": "a", "conditions": [{"parameter": "go", "mode": "ifNot"}]}]}]}]])
        local c = Vantor.AnimatorHelper.GetBehaviours(a)[1]
        told = {}
        c.OnSetFloatCB = function(n, v) told[#told + 1] = n .. "=" .. v end
        c.OnSetIntCB = function(n, v) told[#told + 1] = n .. "=" .. v end
        c.OnSetTriggerCb = function(n) told[#told + 1] = n end
        c.OnSetBoolCB = function(n, v) told[#told + 1] = n .. "=" .. tostring(v) end
        local f = Vantor.StateParameter("speed", 1) f.floatValue = 2.5
        local i = Vantor.StateParameter("n", 3) i.intValue = 7
        local skip = Vantor.StateParameter("", 4)
        local odd = Vantor.StateParameter("go", 2)
        c.StateEnterItems = {f, skip, odd, i, Vantor.StateParameter("hit", 9)}
        local stop = Vantor.StateParameter("go", 4)
        c.StateExitItems = {stop}
        c.StartSounds = {"", "enter_sfx"}
        c.EndSounds = {"leave_sfx"}
        behaviour = c
        a:SetBool("go", true)
    )==");
    Frames(1);
    // The enter sound was listed, but audio was not ready on entry, so nothing was posted.
    EXPECT_TRUE(posted.empty());
    Run(R"(
        assert(table.concat(told, " ") == "speed=2.5 n=7 hit", table.concat(told, " "))
        assert(a:GetFloat("speed") == 2.5 and a:GetInteger("n") == 7)
        local copy = Vantor.AnimatorHelper.GetBehaviours(a)[1]
        assert(#copy:GetAllParameter() == 0)
    )");
    audio = true;
    Run("a:SetBool('go', false)");
    Frames(1);  // leaves b: its exit items set go = false again and report it
    // The enter sound skipped earlier is not made up for now: the exit sound is the only entry.
    EXPECT_EQ(posted, std::vector<std::string>{"leave_sfx"});
    // CopyFrom appends to the lists and does not replace them, so the five enter items become ten.
    Run(R"(
        assert(told[4] == "go=false", tostring(told[4]))
        local other = Vantor.AnimatorHelper.GetBehaviours(a)[1]
        local before = #other.StateEnterItems
        other:CopyFrom(behaviour)
        assert(#other.StateEnterItems == 2 * before and other.EndSounds[1] == "leave_sfx")
    )");
    // Without this the static hooks would keep references to "audio" and "posted" after both are
    // gone.
    Vantor::CustomStateMachineBehaviour::isAudioInit = nullptr;
    Vantor::CustomStateMachineBehaviour::postSoundOnMainCamera = nullptr;
}

}  // namespace
