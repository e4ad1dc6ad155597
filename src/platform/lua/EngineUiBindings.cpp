/*
 * Makes the UI widgets, the UiObject display tree and two enums available to Lua scripts. One
 * function does it all in a single pass: it requires the object bindings, then describes each
 * class to the binder with its base, properties, methods and events. Nothing is stored here;
 * Require keeps the record that stops a second run in the same state.
 */
#include "platform/lua/EngineSceneBindings.h"

#include "platform/engine/Image.h"
#include "platform/engine/Selectable.h"
#include "platform/engine/TextCompare.h"
#include "platform/engine/UiObject.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"

namespace Engine::Lua {

void RegisterEngineUiBindings(LuaEnv& env) {
    Require(env, &RegisterEngineObjectBindings);
    // A script's write to fillFraction goes through SetFillAmount, not straight to a member.
    Class<Image>(env, "Engine.Image")
        .Base<Behaviour>()
        .Property("fillFraction", &Image::fillFraction, &Image::SetFillAmount)
        .Property("color", &Image::color, &Image::SetColor);
    // Registered ahead of Toggle, which names it as its base.
    Class<Selectable>(env, "Engine.Selectable")
        .Base<Behaviour>()
        .Property("transition", &Selectable::transition, &Selectable::SetTransition)
        .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable);
    using Tr = Selectable::Transition;
    // Scripts get the enumerators' integer values, so renumbering Transition in C++ changes what
    // they see.
    Enum(env, "Engine.Selectable.Transition",
         {{"None", static_cast<int>(Tr::None)},
          {"Tint", static_cast<int>(Tr::Tint)},
          {"SpriteChange", static_cast<int>(Tr::SpriteChange)},
          {"Animation", static_cast<int>(Tr::Animation)}});
    Class<Toggle>(env, "Engine.Toggle")
        .Base<Selectable>()
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Method("SetIsOnSilently", &Toggle::SetIsOnSilently)
        .Event("onChanged", &Toggle::onChanged);

    // The one class here that scripts can construct. Its Field entries bind the data members
    // themselves, so writing x or width runs no setter.
    Class<UiObject>(env, "Engine.UiObject")
        .Constructor([]() { return std::make_shared<UiObject>(); })
        .Field("x", &UiObject::x)
        .Field("y", &UiObject::y)
        .Field("width", &UiObject::width)
        .Field("height", &UiObject::height)
        .Field("scaleX", &UiObject::scaleX)
        .Field("scaleY", &UiObject::scaleY)
        .Getter("parent", &UiObject::parent)
        .Getter("numChildren", &UiObject::numChildren)
        .Getter("isDisposed", &UiObject::isDisposed)
        .Method("GetChildAt", &UiObject::GetChildAt)
        .Method("AddChild", &UiObject::AddChild)
        .Method("RemoveFromParent", &UiObject::RemoveFromParent)
        .Method("LocalToGlobal", &UiObject::LocalToGlobal)
        .Method("GlobalToLocal", &UiObject::GlobalToLocal)
        .Method("Dispose", &UiObject::Dispose);

    using SC = TextCompare;
    // The list is kept by hand: an enumerator added to TextCompare reaches scripts only once it is
    // named here.
    Enum(env, "Engine.TextCompare",
         {{"Local", static_cast<int>(SC::Local)},
          {"LocalIgnoreCase", static_cast<int>(SC::LocalIgnoreCase)},
          {"Invariant", static_cast<int>(SC::Invariant)},
          {"InvariantIgnoreCase", static_cast<int>(SC::InvariantIgnoreCase)},
          {"Ordinal", static_cast<int>(SC::Ordinal)},
          {"OrdinalIgnoreCase", static_cast<int>(SC::OrdinalIgnoreCase)}});
}

}  // namespace Engine::Lua
