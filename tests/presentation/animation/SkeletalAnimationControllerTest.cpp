// The skeletal mapping from scripts: transitions, one-shots on track 0, flips, and the errors.
#include <gtest/gtest.h>

#include "core/scene/SceneFixture.h"
#include "presentation/animation/AnimationBindings.h"
#include "presentation/animation/SkeletalAnimationController.h"

namespace {

// Drives the controller that maps state names to skeletal clips, mostly from Lua against one
// shared skeleton. Each script sets the transitions, asks for a state or a one-shot, and then
// compares what track 0 plays and has queued with an expected string. The last test leaves the
// scripts and builds its skeleton in C++, because it needs two clips with one name.
const char* kData = R"({
  "name": "hero",
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 2}],
  "animations": [
    {"name": "idle", "duration": 1}, {"name": "walk", "duration": 1},
    {"name": "turn", "duration": 0.2}, {"name": "turn2", "duration": 0.2},
    {"name": "attack", "duration": 0.3}, {"name": "recover", "duration": 0.1}
  ]
})";

class ControllerScripts : public SceneScripts {
protected:
    // The order matters: the bindings must exist before the script names the Vantor types, and the
    // skeleton data must be loaded before the controller is added, since adding it already reads
    // the clips. The track0 helper joins the current clip and the queue with spaces, for example
    // "turn2 walk", and shows "-" when nothing plays.
    void SetUp() override {
        SceneScripts::SetUp();
        RegisterAnimationBindings(env);
        env.SetGlobal("DATA", MakeString(kData));
        Run(R"(
            go = Engine.SceneObject("hero")
            sk = go:AddComponent(Engine.Skeletal.SkeletonAnimationComponent)
            sk:LoadSkeletonData(DATA)
            ctl = go:AddComponent(Vantor.SkeletalAnimationController)
            function track0() return table.concat({sk:GetCurrentAnimationName(0) or "-", table.unpack(sk:GetQueuedAnimationNames(0))}, " ") end
        )");
    }
    // Hands the JSON to Lua as a ready string value, so it needs no quoting inside a script. The
    // push and FromTop belong together under one lock, because the reference is taken from
    // whatever is on top of the stack.
    Engine::Lua::LuaRef MakeString(const char* s) {
        Engine::Lua::StateLock lock(env.core().get());
        lua_pushstring(env.L(), s);
        return Engine::Lua::LuaRef::FromTop(env.L());
    }
};

TEST_F(ControllerScripts, TransitionsLastMatchWinsUnknownClipAndState) {
    // Two entries cover idle to walk, and the later one wins, so "turn2" plays before "walk". Its
    // 0.2 s are over after UpdateBy(0.3), which leaves "walk" alone. An entry naming an unknown
    // clip is passed over and the state starts directly. Unknown names and unknown hashes leave
    // the track as it was.
    Run(R"(
        assert(rawequal(ctl.skeletonComponent, sk))
        local n = 0 for h, name in pairs(ctl.animationDict) do
            assert(Vantor.SkeletalAnimationController.StringToHash(name) == h) n = n + 1 end
        assert(n == 6)
        ctl.transitions = {
            Vantor.AnimationTransition("idle", "walk", "turn"),
            Vantor.AnimationTransition("idle", "walk", "turn2"),
            Vantor.AnimationTransition("walk", "attack", "nosuchclip"),
        }
        ctl:PlayAnimationForState("idle", 0)
        assert(track0() == "idle", track0())
        ctl:PlayAnimationForState("walk", 0)
        assert(track0() == "turn2 walk", track0())
        sk:UpdateBy(0.3)
        assert(track0() == "walk", track0())
        ctl:PlayAnimationForState("attack", 0)  -- the transition names no animation
        assert(track0() == "attack", track0())
        ctl:PlayAnimationForState("fly", 0)      -- no such state: nothing changes
        ctl:PlayAnimationForState(12345)
        assert(track0() == "attack", track0())
        assert(ctl:GetAnimationForState("walk") == "walk" and ctl:GetAnimationForState("fly") == nil)
        assert(ctl:GetAnimationForState(Vantor.SkeletalAnimationController.StringToHash("idle")) == "idle")
    )");
}

TEST_F(ControllerScripts, PlayOnceQueuesOnTrackZeroWhateverTheLayer) {
    // Without a TargetAnimName there is nothing to return to after the one-shot, so the call is
    // refused before it touches a track.
    EXPECT_EQ(ErrorOf("ctl:PlayOnce('attack', 2)"), "PlayOnce: TargetAnimName '' names no animation");
    // Layer 3 is asked for, yet the clips land on track 0 and track 3 stays empty. The transition
    // from "attack" to the target inserts "recover" between them; with no transitions the target
    // follows the one-shot directly.
    Run(R"(
        ctl:PlayAnimationForState("walk", 0)
        ctl.transitions = { Vantor.AnimationTransition("attack", "idle", "recover") }
        ctl.TargetAnimName = "idle"
        ctl:PlayOnce("attack", 3)
        assert(track0() == "attack recover idle", track0())
        assert(sk:GetCurrentAnimationName(3) == nil)
        ctl.transitions = {}
        ctl:PlayOnce("attack", 0)
        assert(track0() == "attack idle", track0())
    )");
    EXPECT_EQ(ErrorOf("ctl:PlayOnce('fly', 0)"), "PlayOnce: no animation named 'fly'");
    Run("assert(track0() == 'attack idle', track0())");  // a refused call changes nothing
}

TEST_F(ControllerScripts, SetFlipTable) {
    // Only the sign of h counts, and the scale keeps its size: -0.2 turns 1 into -1, and 3 turns
    // -1 into 1, not 3. An h of 0 keeps the present side, whichever it is.
    struct Case {
        float before, h, after;
    } cases[] = {{1, 0, 1}, {-1, 0, -1}, {1, -0.2f, -1}, {-1, 3, 1}, {1, 1e-7f, 1}};
    auto sk = env.DoString("return sk");
    for (const auto& c : cases) {
        Run("sk.scaleX = " + std::to_string(c.before) + " ctl:SetFlip(" + std::to_string(c.h) + ")");
        auto r = env.DoString("return sk.scaleX");
        Engine::Lua::StateLock lock(env.core().get());
        // The value is pushed, read and popped in the same pass, so the Lua stack is level again
        // before the next case runs.
        r.at(0).Push(env.L());
        EXPECT_EQ(lua_tonumber(env.L(), -1), c.after) << c.before << " " << c.h;
        lua_pop(env.L(), 1);
    }
}

TEST_F(ControllerScripts, DuplicateHashIsAClearErrorNotACrash) {
    auto go = Engine::SceneObject::New("twins");
    auto sk = go->AddComponent<Engine::Skeletal::SkeletonAnimationComponent>();
    // The test appends to its own copy of the data, so the clip list that came from the parser is
    // not changed.
    auto data = std::make_shared<Engine::Skeletal::SkeletonData>(*Engine::Skeletal::SkeletonData::FromJson(kData));
    // Two animations with one name can only come from a hash collision in real data;
    // the in-memory data stands for it.
    auto twin = std::make_shared<Engine::Skeletal::Animation>(*data->animations[0]);
    data->animations.push_back(twin);
    sk->SetSkeletonData(data);
    auto ctl = go->AddComponent<Vantor::SkeletalAnimationController>();  // logs, does not throw
    EXPECT_TRUE(log.Contains(Engine::LogKind::Error, "have the same state-name hash"));
    ctl->skeletonComponent.reset();
    // Adding the component turned the failure into a log entry, while a direct Init call lets the
    // exception out to the caller.
    EXPECT_THROW(ctl->Init(), std::runtime_error);
}

}  // namespace
