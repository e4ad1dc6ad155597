// The general helpers that reach components and UI objects, from scripts.
#include <gtest/gtest.h>

#include "core/helpers/ComponentHelperBindings.h"
#include "core/scene/SceneFixture.h"
#include "platform/lua/EngineUiPartsBindings.h"

namespace {

// Adds the component helpers to the scene script environment, so that the test can call them from
// Lua.
class ComponentMembers : public SceneScripts {
protected:
    void SetUp() override {
        SceneScripts::SetUp();
        RegisterComponentHelperBindings(env);
    }
};

// The helpers are called both as methods on the object and as functions that take the object
// first, and both ways act on the same state. A size setter changes one coordinate: (10, 20)
// becomes (30, 20), then (30, 5). SetSpeed touches the default clip alone, which is the first clip
// added until a script names another, so "walk" keeps 3 while "run" goes from 1 to 0.5.
TEST_F(ComponentMembers, SizeDeltaPresenceSpeedAndText) {
    Run(R"(
        local go = Engine.SceneObject("panel")
        local r = go:AddComponent(Engine.UiRectangle)
        r.sizeDelta = Engine.Vector2(10, 20)
        r:SetWidth(30)
        assert(r.sizeDelta == Engine.Vector2(30, 20))
        JorvaneExtensions.SetHeight(r, 5)
        assert(r.sizeDelta == Engine.Vector2(30, 5))

        assert(not go:HasRigidbody() and not JorvaneExtensions.HasAnimation(go))
        go:AddComponent(Engine.Body2D)
        local anim = go:AddComponent(Engine.LegacyAnimation)
        assert(go:HasRigidbody() and JorvaneExtensions.HasRigidbody(go) and go:HasAnimation())

        anim:AddClip("walk")
        anim:AddClip("run")
        assert(anim.defaultClip == "walk")
        anim:SetSpeed(2.5)
        JorvaneExtensions.SetSpeed(anim, 3)
        assert(anim:GetClipSpeed("walk") == 3 and anim:GetClipSpeed("run") == 1)
        anim.defaultClip = "run"
        anim:SetSpeed(0.5)
        assert(anim:GetClipSpeed("run") == 0.5 and anim:GetClipSpeed("walk") == 3)

        local field = Engine.UiTextField()
        field:SetTextInt(-42)
        assert(field.text == "-42")
        UiTextFieldExtensions.SetTextInt(field, 2147483647)
        assert(field.text == "2147483647")
        field.width = 5  -- a toolkit object like the others
    )");
    EXPECT_EQ(ErrorOf("local a = Engine.SceneObject('x'):AddComponent(Engine.LegacyAnimation) a:SetSpeed(2)"),
              "the animation has no default clip");
    // A default clip name that matches no added clip gives the same error as having no clips.
    EXPECT_EQ(ErrorOf(R"(local a = Engine.SceneObject('x'):AddComponent(Engine.LegacyAnimation)
                         a.defaultClip = "gone" a:SetSpeed(2))"),
              "the animation has no default clip");
    // Only part of the message is searched for, as Lua puts the argument position and function
    // name around it.
    EXPECT_NE(ErrorOf("Engine.UiTextField():SetTextInt(1.5)").find("number has no integer representation"),
              std::string::npos);
}

}  // namespace
