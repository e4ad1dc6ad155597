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
#include "platform/engine/SceneObject.h"
#include "platform/engine/Renderer.h"
#include "platform/physics2d/Collider.h"
#include "platform/physics2d/Body2D.h"

class SceneNodeExtension {
public:
    using SceneObject = Engine::SceneObject;
    using Component = Engine::Component;

    // ---- on scene objects
    static SceneObject& Show(SceneObject& go);
    static SceneObject& Hide(SceneObject& go);
    // The object's own layer; its children keep theirs.
    static SceneObject& Layer(SceneObject& go, int layer);
    // By the layer's name; an unknown name throws invalid_argument.
    static SceneObject& Layer(SceneObject& go, std::string_view layerName);
    // Every object below, inactive included.
    static void SetAllLayer(SceneObject& go, int layer);
    static void ChangeObjLayer(SceneObject& go, int layer);
    static SceneObject& Name(SceneObject& go, std::string name);

    template <class T>
    static std::shared_ptr<T> GetOrAddComponent(SceneObject& go) {
        if (auto c = go.FindComponent<T>()) return c;
        return go.AddComponent<T>();
    }

    // Every renderer below (inactive included), in the order gathered: sorting layer "Map",
    // sorting order its position in that order.
    static void ResetSorting(SceneObject& go);
    static void ReOrderChildrenZ(SceneObject& go);  // does nothing
    // Every animator below, inactive included.
    static void SetAnimatorCulling(SceneObject& go, Engine::AnimatorCulling mode);
    // Active objects below only.
    static void ClearTrails(SceneObject& go);
    static void DestroyRigidbodies(SceneObject& go);  // simulation off, then destroyed
    static void UnSimulateRigidbodies(SceneObject& go);
    static void DestroyColliders(SceneObject& go);

    // ---- on components: each acts on the component's object and returns the component; the
    // forms that are not graceful throw DestroyedObjectError for a destroyed component
    static Component& DestroyGameObj(Component& c);
    // Only while the component and its object exist; otherwise nothing happens.
    static Component& DestroyGameObjGracefully(Component& c);
    static Component& DestroyGameObjAfterDelay(Component& c, float seconds);
    static Component& DestroyGameObjAfterDelayGracefully(Component& c, float seconds);
    static Component& Layer(Component& c, int layer);
    static Component& Layer(Component& c, std::string_view layerName);

    // Puts the object on the layer named "Map".
    static const std::function<void(SceneObject&)> SetMapLayer;

    // ---- the scratch lists, one per component kind gathered
    static ScratchList<std::shared_ptr<Engine::Renderer>> renderers;
    static ScratchList<std::shared_ptr<Engine::Animator>> animators;
    static ScratchList<std::shared_ptr<Engine::TrailRenderer>> trailRenderers;
    static ScratchList<std::shared_ptr<Engine::Body2D>> rigidbodies;
    static ScratchList<std::shared_ptr<Engine::Collider>> colliders;
    static ScratchList<std::shared_ptr<Engine::Transform>> transforms;

    // The layer of that name; invalid_argument when there is none.
    static int LayerNamed(std::string_view layerName);
};
