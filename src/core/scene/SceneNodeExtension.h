#pragma once
// Helpers on scene objects and on components, which the scripts call as members of those
// types. "Below" is the object and every object under it; the walks that include inactive
// objects say so, the others visit only objects active in the hierarchy (a component's own
// enabled flag plays no part). Setters return their first argument so that calls chain.
// Main thread only: every walk gathers into one of the static scratch lists.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/scene/ScratchList.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Renderer.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Rigidbody2D.h"

class SceneNodeExtension {
public:
    using GameObject = Engine::GameObject;
    using Component = Engine::Component;

    // ---- on scene objects
    static GameObject& Show(GameObject& go);
    static GameObject& Hide(GameObject& go);
    // The object's own layer; its children keep theirs.
    static GameObject& Layer(GameObject& go, int layer);
    // By the layer's name; an unknown name throws invalid_argument.
    static GameObject& Layer(GameObject& go, std::string_view layerName);
    // Every object below, inactive included.
    static void SetAllLayer(GameObject& go, int layer);
    static void ChangeObjLayer(GameObject& go, int layer);
    static GameObject& Name(GameObject& go, std::string name);

    template <class T>
    static std::shared_ptr<T> GetOrAddComponent(GameObject& go) {
        if (auto c = go.GetComponent<T>()) return c;
        return go.AddComponent<T>();
    }

    // Every renderer below (inactive included), in the order gathered: sorting layer "Map",
    // sorting order its position in that order.
    static void ResetSorting(GameObject& go);
    static void ReOrderChildrenZ(GameObject& go);  // does nothing
    // Every animator below, inactive included.
    static void SetAnimatorCullingMode(GameObject& go, Engine::AnimatorCullingMode mode);
    // Active objects below only.
    static void ClearTrails(GameObject& go);
    static void DestroyRigidbodies(GameObject& go);  // simulation off, then destroyed
    static void UnSimulateRigidbodies(GameObject& go);
    static void DestroyColliders(GameObject& go);

    // ---- on components: each acts on the component's object and returns the component; the
    // forms that are not graceful throw MissingReferenceException for a destroyed component
    static Component& DestroyGameObj(Component& c);
    // Only while the component and its object exist; otherwise nothing happens.
    static Component& DestroyGameObjGracefully(Component& c);
    static Component& DestroyGameObjAfterDelay(Component& c, float seconds);
    static Component& DestroyGameObjAfterDelayGracefully(Component& c, float seconds);
    static Component& Layer(Component& c, int layer);
    static Component& Layer(Component& c, std::string_view layerName);

    // Puts the object on the layer named "Map".
    static const std::function<void(GameObject&)> SetMapLayer;

    // ---- the scratch lists, one per component kind gathered
    static ScratchList<std::shared_ptr<Engine::Renderer>> renderers;
    static ScratchList<std::shared_ptr<Engine::Animator>> animators;
    static ScratchList<std::shared_ptr<Engine::TrailRenderer>> trailRenderers;
    static ScratchList<std::shared_ptr<Engine::Rigidbody2D>> rigidbodies;
    static ScratchList<std::shared_ptr<Engine::Collider2D>> colliders;
    static ScratchList<std::shared_ptr<Engine::Transform>> transforms;

    // The layer of that name; invalid_argument when there is none.
    static int LayerNamed(std::string_view layerName);
};
