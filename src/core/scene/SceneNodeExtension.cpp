/*
 * Changes scene objects and the trees under them: visibility, layers, sorting, physics parts and
 * destruction. Apart from ChangeObjLayer, which recurses, a tree operation leases the static list
 * of its component kind, lets FindComponentsBelow fill it and then acts on the entries; the end of
 * the lease empties the list, so it keeps no component alive. The forms that take a component
 * first resolve its object, through ObjectOf where a dead component is an error and through
 * LiveObjectOf where it is to be ignored.
 */
#include "core/scene/SceneNodeExtension.h"

#include <stdexcept>

#include "platform/engine/Layers.h"

using Engine::Component;
using Engine::SceneObject;
using Engine::Object;

// The pooling members lease some of these lists too, so a list must not be used without a Lease:
// the lease is what diverts an overlapping walk to a vector of its own.
ScratchList<std::shared_ptr<Engine::Renderer>> SceneNodeExtension::renderers;
ScratchList<std::shared_ptr<Engine::Animator>> SceneNodeExtension::animators;
ScratchList<std::shared_ptr<Engine::TrailRenderer>> SceneNodeExtension::trailRenderers;
ScratchList<std::shared_ptr<Engine::Body2D>> SceneNodeExtension::rigidbodies;
ScratchList<std::shared_ptr<Engine::Collider>> SceneNodeExtension::colliders;
ScratchList<std::shared_ptr<Engine::Transform>> SceneNodeExtension::transforms;

// The layer name is looked up at each call, not when this static is built, so the layers need not
// be known during static initialization.
const std::function<void(SceneObject&)> SceneNodeExtension::SetMapLayer = [](SceneObject& go) { Layer(go, "Map"); };

int SceneNodeExtension::LayerNamed(std::string_view layerName) {
    int layer = Engine::Layers::LayerIndex(layerName);
    // Thrown before the callers reach SetLayer, so an unknown name leaves the layers as they were.
    if (layer < 0) throw std::invalid_argument("no layer is named '" + std::string(layerName) + "'");
    return layer;
}

SceneObject& SceneNodeExtension::Show(SceneObject& go) {
    go.SetActive(true);
    return go;
}

SceneObject& SceneNodeExtension::Hide(SceneObject& go) {
    go.SetActive(false);
    return go;
}

SceneObject& SceneNodeExtension::Layer(SceneObject& go, int layer) {
    go.SetLayer(layer);
    return go;
}

SceneObject& SceneNodeExtension::Layer(SceneObject& go, std::string_view layerName) {
    go.SetLayer(LayerNamed(layerName));
    return go;
}

void SceneNodeExtension::SetAllLayer(SceneObject& go, int layer) {
    ScratchList<std::shared_ptr<Engine::Transform>>::Lease lease(transforms);
    go.FindComponentsBelow(true, lease.items());
    for (auto& t : lease.items()) t->sceneObject()->SetLayer(layer);
}

// Reaches inactive children as well, since it goes by child index without testing the active flag.
// It needs no scratch list, but its recursion is as deep as the tree.
void SceneNodeExtension::ChangeObjLayer(SceneObject& go, int layer) {
    go.SetLayer(layer);
    auto t = go.transform();
    for (int i = 0; i < t->childCount(); ++i) ChangeObjLayer(*t->GetChild(i)->sceneObject(), layer);
}

SceneObject& SceneNodeExtension::Name(SceneObject& go, std::string name) {
    go.SetName(std::move(name));
    return go;
}

void SceneNodeExtension::ResetSorting(SceneObject& go) {
    ScratchList<std::shared_ptr<Engine::Renderer>>::Lease lease(renderers);
    go.FindComponentsBelow(true, lease.items());
    // One counter runs over the whole tree: three renderers get 0, 1 and 2, whatever orders they
    // had before.
    int order = 0;
    for (auto& r : lease.items()) {
        r->SetSortingLayerName("Map");
        r->SetSortingOrder(order++);
    }
}

void SceneNodeExtension::ReOrderChildrenZ(SceneObject&) {}

void SceneNodeExtension::SetAnimatorCulling(SceneObject& go, Engine::AnimatorCulling mode) {
    ScratchList<std::shared_ptr<Engine::Animator>>::Lease lease(animators);
    go.FindComponentsBelow(true, lease.items());
    for (auto& a : lease.items()) a->SetCulling(mode);
}

void SceneNodeExtension::ClearTrails(SceneObject& go) {
    ScratchList<std::shared_ptr<Engine::TrailRenderer>>::Lease lease(trailRenderers);
    go.FindComponentsBelow(false, lease.items());
    for (auto& t : lease.items()) t->Clear();
}

void SceneNodeExtension::DestroyRigidbodies(SceneObject& go) {
    ScratchList<std::shared_ptr<Engine::Body2D>>::Lease lease(rigidbodies);
    go.FindComponentsBelow(false, lease.items());
    for (auto& b : lease.items()) {
        // Switched off first so that the body stops taking part at once, however soon the
        // destruction takes effect.
        b->SetSimulated(false);
        Object::Destroy(b);
    }
}

void SceneNodeExtension::UnSimulateRigidbodies(SceneObject& go) {
    ScratchList<std::shared_ptr<Engine::Body2D>>::Lease lease(rigidbodies);
    go.FindComponentsBelow(false, lease.items());
    for (auto& b : lease.items()) b->SetSimulated(false);
}

void SceneNodeExtension::DestroyColliders(SceneObject& go) {
    ScratchList<std::shared_ptr<Engine::Collider>>::Lease lease(colliders);
    go.FindComponentsBelow(false, lease.items());
    for (auto& c : lease.items()) Object::Destroy(c);
}

namespace {
// The component's object; DestroyedObjectError once the component is gone.
std::shared_ptr<SceneObject> ObjectOf(const Component& c) {
    if (!c.IsAlive())
        throw Engine::DestroyedObjectError("this " + c.TypeName() + " has been destroyed and can no longer be used");
    return c.sceneObject();
}

// The component's object while both exist.
std::shared_ptr<SceneObject> LiveObjectOf(const Component& c) {
    if (!c.IsAlive()) return nullptr;
    auto go = c.sceneObject();
    // Both tests count: the pointer may be null, and an object that is still referenced may
    // already be destroyed.
    return go && go->IsAlive() ? go : nullptr;
}
}  // namespace

// Takes the whole object, not just the component. Once the component counts as dead, a further
// chained call that goes through ObjectOf throws.
Component& SceneNodeExtension::DestroyGameObj(Component& c) {
    Object::Destroy(ObjectOf(c));
    return c;
}

Component& SceneNodeExtension::DestroyGameObjGracefully(Component& c) {
    if (auto go = LiveObjectOf(c)) Object::Destroy(go);
    return c;
}

Component& SceneNodeExtension::DestroyGameObjAfterDelay(Component& c, float seconds) {
    Object::Destroy(ObjectOf(c), seconds);
    return c;
}

Component& SceneNodeExtension::DestroyGameObjAfterDelayGracefully(Component& c, float seconds) {
    // Liveness is tested now, when the destruction is scheduled, not when the delay runs out.
    if (auto go = LiveObjectOf(c)) Object::Destroy(go, seconds);
    return c;
}

Component& SceneNodeExtension::Layer(Component& c, int layer) {
    ObjectOf(c)->SetLayer(layer);
    return c;
}

Component& SceneNodeExtension::Layer(Component& c, std::string_view layerName) {
    // The object expression is evaluated before the argument, so a destroyed component is reported
    // ahead of an unknown layer name.
    ObjectOf(c)->SetLayer(LayerNamed(layerName));
    return c;
}
