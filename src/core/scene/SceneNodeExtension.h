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
#include "platform/engine/Particles.h"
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

    // ---- pooling: the scripts park objects in their pools and take them out again
    // Switches the animated and simulated parts below on or off, kind by kind: animators,
    // animator-driven skeletons, LuaBehaviours, fight transform components (inactive
    // included), particle systems (play, or stop and clear, with children; inactive
    // included), then on active objects only: trail renderers (emitting), region followers,
    // renderers (but not those whose object carries a skeleton render separator), effect
    // followers and 2D colliders.
    static void EnableAnimators(SceneObject& go, bool value);
    // ClearTrails, EnableAnimators(false), world x and y at -10000 (z kept), then under parent
    // with its local pose kept.
    static void ReturnGameObj(SceneObject& go, Engine::Transform* parent);
    // Activates the object, puts everything below (inactive included) on the layer "Map",
    // local position zero, EnableAnimators(true).
    static void GetGameObj(SceneObject& go);
    // Whether a region follower, or a bone follower of the skeletal run time, is below,
    // inactive included.
    static bool HasRegionFollow(SceneObject& go);
    static bool HasBoneFollow(SceneObject& go);

    // Component kinds of later folders that EnableAnimators switches by their enabled flag.
    // Each joins from the file that defines it, with a test of the kind.
    enum class SwitchStage { FSTransform, RegionFollower, EffectFollower };
    using KindTest = bool (*)(Engine::Component&);
    struct SwitchedKind {
        SwitchedKind(SwitchStage stage, KindTest test);
    };

    // Puts the object on the layer named "Map".
    static const std::function<void(SceneObject&)> SetMapLayer;

    // ---- the scratch lists, one per component kind gathered
    static ScratchList<std::shared_ptr<Engine::Renderer>> renderers;
    static ScratchList<std::shared_ptr<Engine::Animator>> animators;
    static ScratchList<std::shared_ptr<Engine::TrailRenderer>> trailRenderers;
    static ScratchList<std::shared_ptr<Engine::Body2D>> rigidbodies;
    static ScratchList<std::shared_ptr<Engine::Collider>> colliders;
    static ScratchList<std::shared_ptr<Engine::Transform>> transforms;
    static ScratchList<std::shared_ptr<Engine::ParticleSystem>> particleSystems;
    static ScratchList<std::shared_ptr<Engine::Behaviour>> behaviours;  // the kinds switched by enabled

    // The layer of that name; invalid_argument when there is none.
    static int LayerNamed(std::string_view layerName);
};
