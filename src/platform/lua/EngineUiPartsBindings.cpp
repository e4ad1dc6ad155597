/*
 * Binds rectangles, text fields, clip animations and sorting groups for Lua scripts. The three
 * component classes are each described to the binder and then passed to RegisterComponentType,
 * while the text field derives from UiObject and is constructed by scripts directly.
 */
#include "platform/lua/EngineUiPartsBindings.h"

#include <stdexcept>

#include "platform/engine/LegacyAnimation.h"
#include "platform/engine/SortingGroup.h"
#include "platform/engine/UiRectangle.h"
#include "platform/engine/UiTextField.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"

namespace Engine::Lua {

void RegisterEngineUiPartsBindings(LuaEnv& env) {
    // Supplies the scene types first, since the classes below build on bases such as Component and
    // Behaviour.
    Require(env, &RegisterEngineSceneBindings);

    // The setter takes a whole Vector2, so a script changes the size by assigning a new value to
    // sizeDelta.
    Class<UiRectangle>(env, "Engine.UiRectangle")
        .Base<Component>()
        .Property("sizeDelta", [](const UiRectangle& r) { return r.sizeDelta(); },
                  [](UiRectangle* r, Vector2 s) { r->SetSizeDelta(s); });
    RegisterComponentType<UiRectangle>(env);

    Class<UiTextField>(env, "Engine.UiTextField")
        .Base<UiObject>()
        .Constructor([]() { return std::make_shared<UiTextField>(); })
        .Field("text", &UiTextField::text);

    Class<LegacyAnimation>(env, "Engine.LegacyAnimation")
        .Base<Behaviour>()
        .Property("defaultClip", [](const LegacyAnimation& a) { return a.defaultClip(); },
                  [](LegacyAnimation* a, std::string name) { a->SetDefaultClip(std::move(name)); })
        .Getter("clipCount", [](const LegacyAnimation& a) { return a.clipCount(); })
        .Method("AddClip", [](LegacyAnimation& a, const std::string& name) { a.AddClip(name); })
        .Method("GetClipSpeed", [](LegacyAnimation& a, const std::string& name) {
            auto* clip = a.FindClip(name);
            // An unknown clip name raises an error that quotes the name; without this test the
            // next line would dereference null.
            if (!clip) throw std::invalid_argument("the animation has no clip named '" + name + "'");
            return clip->speed;
        });
    RegisterComponentType<LegacyAnimation>(env);

    Class<SortingGroup>(env, "Engine.SortingGroup")
        .Base<Behaviour>()
        .Property("sortingLayerName", &SortingGroup::sortingLayerName, &SortingGroup::SetSortingLayerName)
        .Property("sortingOrder", &SortingGroup::sortingOrder, &SortingGroup::SetSortingOrder);
    RegisterComponentType<SortingGroup>(env);
}

}  // namespace Engine::Lua
