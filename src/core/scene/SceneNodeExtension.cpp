#include "core/scene/SceneNodeExtension.h"

#include <stdexcept>

#include "platform/engine/LayerMask.h"

using Engine::Component;
using Engine::GameObject;
using Engine::Object;

ScratchList<std::shared_ptr<Engine::Renderer>> SceneNodeExtension::renderers;
ScratchList<std::shared_ptr<Engine::Animator>> SceneNodeExtension::animators;
ScratchList<std::shared_ptr<Engine::TrailRenderer>> SceneNodeExtension::trailRenderers;
ScratchList<std::shared_ptr<Engine::Rigidbody2D>> SceneNodeExtension::rigidbodies;
ScratchList<std::shared_ptr<Engine::Collider2D>> SceneNodeExtension::colliders;
ScratchList<std::shared_ptr<Engine::Transform>> SceneNodeExtension::transforms;

const std::function<void(GameObject&)> SceneNodeExtension::SetMapLayer = [](GameObject& go) { Layer(go, "Map"); };

int SceneNodeExtension::LayerNamed(std::string_view layerName) {
    int layer = Engine::LayerMask::NameToLayer(layerName);
    if (layer < 0) throw std::invalid_argument("no layer is named '" + std::string(layerName) + "'");
    return layer;
}

GameObject& SceneNodeExtension::Show(GameObject& go) {
    go.SetActive(true);
    return go;
}

GameObject& SceneNodeExtension::Hide(GameObject& go) {
    go.SetActive(false);
    return go;
}

GameObject& SceneNodeExtension::Layer(GameObject& go, int layer) {
    go.SetLayer(layer);
    return go;
}

GameObject& SceneNodeExtension::Layer(GameObject& go, std::string_view layerName) {
    go.SetLayer(LayerNamed(layerName));
    return go;
}

void SceneNodeExtension::SetAllLayer(GameObject& go, int layer) {
    ScratchList<std::shared_ptr<Engine::Transform>>::Lease lease(transforms);
    go.GetComponentsInChildren(true, lease.items());
    for (auto& t : lease.items()) t->gameObject()->SetLayer(layer);
}

void SceneNodeExtension::ChangeObjLayer(GameObject& go, int layer) {
    go.SetLayer(layer);
    auto t = go.transform();
    for (int i = 0; i < t->childCount(); ++i) ChangeObjLayer(*t->GetChild(i)->gameObject(), layer);
}

GameObject& SceneNodeExtension::Name(GameObject& go, std::string name) {
    go.SetName(std::move(name));
    return go;
}

void SceneNodeExtension::ResetSorting(GameObject& go) {
    ScratchList<std::shared_ptr<Engine::Renderer>>::Lease lease(renderers);
    go.GetComponentsInChildren(true, lease.items());
    int order = 0;
    for (auto& r : lease.items()) {
        r->SetSortingLayerName("Map");
        r->SetSortingOrder(order++);
    }
}

void SceneNodeExtension::ReOrderChildrenZ(GameObject&) {}

void SceneNodeExtension::SetAnimatorCullingMode(GameObject& go, Engine::AnimatorCullingMode mode) {
    ScratchList<std::shared_ptr<Engine::Animator>>::Lease lease(animators);
    go.GetComponentsInChildren(true, lease.items());
    for (auto& a : lease.items()) a->SetCullingMode(mode);
}

void SceneNodeExtension::ClearTrails(GameObject& go) {
    ScratchList<std::shared_ptr<Engine::TrailRenderer>>::Lease lease(trailRenderers);
    go.GetComponentsInChildren(false, lease.items());
    for (auto& t : lease.items()) t->Clear();
}

void SceneNodeExtension::DestroyRigidbodies(GameObject& go) {
    ScratchList<std::shared_ptr<Engine::Rigidbody2D>>::Lease lease(rigidbodies);
    go.GetComponentsInChildren(false, lease.items());
    for (auto& b : lease.items()) {
        b->SetSimulated(false);
        Object::Destroy(b);
    }
}

void SceneNodeExtension::UnSimulateRigidbodies(GameObject& go) {
    ScratchList<std::shared_ptr<Engine::Rigidbody2D>>::Lease lease(rigidbodies);
    go.GetComponentsInChildren(false, lease.items());
    for (auto& b : lease.items()) b->SetSimulated(false);
}

void SceneNodeExtension::DestroyColliders(GameObject& go) {
    ScratchList<std::shared_ptr<Engine::Collider2D>>::Lease lease(colliders);
    go.GetComponentsInChildren(false, lease.items());
    for (auto& c : lease.items()) Object::Destroy(c);
}

namespace {
// The component's object; MissingReferenceException once the component is gone.
std::shared_ptr<GameObject> ObjectOf(const Component& c) {
    if (!c.IsAlive())
        throw Engine::MissingReferenceException("The object of type '" + c.TypeName() +
                                                "' has been destroyed but you are still trying to access it.");
    return c.gameObject();
}

// The component's object while both exist.
std::shared_ptr<GameObject> LiveObjectOf(const Component& c) {
    if (!c.IsAlive()) return nullptr;
    auto go = c.gameObject();
    return go && go->IsAlive() ? go : nullptr;
}
}  // namespace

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
    if (auto go = LiveObjectOf(c)) Object::Destroy(go, seconds);
    return c;
}

Component& SceneNodeExtension::Layer(Component& c, int layer) {
    ObjectOf(c)->SetLayer(layer);
    return c;
}

Component& SceneNodeExtension::Layer(Component& c, std::string_view layerName) {
    ObjectOf(c)->SetLayer(LayerNamed(layerName));
    return c;
}
