/*
 * Gives scripts two ways to call the same helpers, as a static function of the helper class or as
 * a method of the object itself. Each helper is wrapped once in a lambda, and that lambda is
 * registered under both classes, so the two forms cannot drift apart.
 */
#include "core/helpers/ComponentHelperBindings.h"

#include "core/helpers/JorvaneExtensions.h"
#include "core/helpers/UiTextFieldExtensions.h"
#include "platform/engine/LegacyAnimation.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UiRectangle.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/lua/EngineUiPartsBindings.h"

using namespace Engine::Lua;
using JE = JorvaneExtensions;

void RegisterComponentHelperBindings(LuaEnv& env) {
    // The engine classes must be present before members are added to them below.
    Require(env, &RegisterEngineUiPartsBindings);

    // The object is the first parameter, so one lambda fits both forms:
    // JorvaneExtensions.SetWidth(r, 100) and r:SetWidth(100) run the same code.
    auto setWidth = [](Engine::UiRectangle& r, float w) { JE::SetWidth(r, w); };
    auto setHeight = [](Engine::UiRectangle& r, float h) { JE::SetHeight(r, h); };
    auto hasRigidbody = [](const Engine::SceneObject& go) { return JE::HasRigidbody(go); };
    auto hasAnimation = [](const Engine::SceneObject& go) { return JE::HasAnimation(go); };
    auto setSpeed = [](Engine::LegacyAnimation& a, float speed) { JE::SetSpeed(a, speed); };
    Class<JE>(env, "JorvaneExtensions")
        .Static("SetWidth", setWidth)
        .Static("SetHeight", setHeight)
        .Static("HasRigidbody", hasRigidbody)
        .Static("HasAnimation", hasAnimation)
        .Static("SetSpeed", setSpeed);
    Class<Engine::UiRectangle>(env, "Engine.UiRectangle").Method("SetWidth", setWidth).Method("SetHeight", setHeight);
    Class<Engine::SceneObject>(env, "Engine.SceneObject")
        .Method("HasRigidbody", hasRigidbody)
        .Method("HasAnimation", hasAnimation);
    Class<Engine::LegacyAnimation>(env, "Engine.LegacyAnimation").Method("SetSpeed", setSpeed);

    // The int32_t parameter fixes the number a script passes as a 32-bit integer.
    auto setTextInt = [](Engine::UiTextField& field, int32_t n) { UiTextFieldExtensions::SetTextInt(field, n); };
    Class<UiTextFieldExtensions>(env, "UiTextFieldExtensions").Static("SetTextInt", setTextInt);
    Class<Engine::UiTextField>(env, "Engine.UiTextField").Method("SetTextInt", setTextInt);
}
