/*
 * Creates scene objects, finds them by name or path, and handles their activity, layers and
 * component searches. The world holds the object and root lists and does the attaching, refreshing
 * and destroying, while this code checks arguments and state first. Parent links run through
 * transforms, so questions about ancestors climb transforms and lock each one's weak link back to
 * its scene object.
 */
#include "platform/engine/SceneObject.h"

#include <stdexcept>

#include "platform/engine/EngineInternal.h"

namespace Engine {

using detail::World;

SceneObject::SceneObject(Key, std::string name) : Object(std::move(name)) {}

std::shared_ptr<SceneObject> SceneObject::New(std::string name) {
    auto& w = World::Get();
    auto go = std::make_shared<SceneObject>(Key{}, std::move(name));
    // The transform must exist before the next steps, which register it as a root and attach it as
    // the first component.
    go->_transform = std::make_shared<Transform>();
    w.objects.emplace(go->GetObjectId(), go);
    w.roots.push_back(go->_transform.get());
    w.AttachComponent(*go, go->_transform);
    return go;
}

std::shared_ptr<SceneObject> SceneObject::Find(std::string_view name) {
    auto& w = World::Get();
    if (name.find('/') == std::string_view::npos) {
        for (auto& [id, go] : w.objects)
            if (go->name() == name && go->activeInScene()) return go;
        return nullptr;
    }
    // The name contains a slash here, so it is not empty and front() is valid.
    bool absolute = name.front() == '/';
    auto parts = detail::SplitPath(name);
    if (parts.empty()) return nullptr;
    for (auto& [id, go] : w.objects) {
        if (go->name() != parts.back() || !go->activeInScene()) continue;
        const Transform* t = go->_transform.get();
        bool match = true;
        // Climbs one parent per remaining part. For "a/b" the candidate is a "b" and the loop
        // checks once, i = 0, that its parent is an "a".
        for (size_t i = parts.size() - 1; i-- > 0;) {
            t = t->_parent;
            if (!t || t->name() != parts[i]) {
                match = false;
                break;
            }
        }
        // After the loop t is the object matching the first part, which a leading slash requires
        // to be a root.
        if (match && absolute && t->_parent) match = false;
        if (match) return go;
    }
    return nullptr;
}

void SceneObject::SetActive(bool value) {
    CheckAlive();
    // Setting the same value again, or changing an object under destruction, triggers no refresh.
    if (_destroying || _activeOwn == value) return;
    _activeOwn = value;
    World::Get().Refresh(*this);
}

// True only if this object and every ancestor have their own flag set; an ancestor whose scene
// object is gone counts as inactive.
bool SceneObject::activeInScene() const {
    if (!_activeOwn) return false;
    for (Transform* p = _transform->_parent; p; p = p->_parent) {
        auto go = p->_sceneObject.lock();
        if (!go || !go->_activeOwn) return false;
    }
    return true;
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw std::invalid_argument(
            "layer " + std::to_string(layer) + " is outside 0 to 31");
    // Storing the same layer again does not count as a change, so readers can compare the counter
    // to detect real ones.
    if (_layer != layer) ++_layerChanges;
    _layer = layer;
}

void SceneObject::AddComponentInstance(const std::shared_ptr<Component>& component) {
    CheckAlive();
    if (!component) throw std::invalid_argument("AddComponent: null component");
    if (_destroying) throw std::logic_error("AddComponent: the scene object '" + name() + "' is being destroyed");
    // A nonzero sequence number marks a component that was already attached.
    if (component->_seq != 0) throw std::invalid_argument("AddComponent: the component already belongs to an object");
    if (dynamic_cast<Transform*>(component.get()))
        throw std::invalid_argument("AddComponent: an object has exactly one transform");
    World::Get().AttachComponent(*this, component);
}

void SceneObject::VisitComponentsBelow(
    bool includeInactive, const std::function<bool(const std::shared_ptr<Component>&)>& visit) const {
    CheckAlive();
    // This covers the ancestors, so further down each child's own flag is enough.
    if (!includeInactive && !activeInScene()) return;
    std::vector<const Transform*> stack{_transform.get()};
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        auto go = t->_sceneObject.lock();
        if (!go) continue;
        // The component list is iterated directly, so visit must not add or remove components on
        // this object.
        for (auto& c : go->_components)
            if (visit(c)) return;
        // Pushed in reverse because the stack pops the last one first: children A, B go in as B,
        // A, and A's whole subtree is visited before B.
        for (auto it = t->_children.rbegin(); it != t->_children.rend(); ++it) {
            auto child = (*it)->_sceneObject.lock();
            if (child && (includeInactive || child->_activeOwn)) stack.push_back(*it);
        }
    }
}

void SceneObject::SurviveSceneLoads(SceneObject& obj) {
    obj.CheckAlive();
    if (obj._transform->_parent) {
        PlatformLog::Warning("SurviveSceneLoads only works for root SceneObjects or components on root SceneObjects.");
        return;
    }
    obj._survivesSceneLoads = true;
}

// Only the root's flag counts, so a child gives the answer of the root it currently hangs under.
bool SceneObject::IsSurviveSceneLoads(const SceneObject& obj) {
    const Transform* t = obj._transform.get();
    while (t->_parent) t = t->_parent;
    auto root = t->_sceneObject.lock();
    return root && root->_survivesSceneLoads;
}

void SceneObject::DestroyNow() { World::Get().DestroyObjectNow(*this); }

}  // namespace Engine
