/*
 * Creates objects together with their transform, finds them by name or path, and switches them on
 * or off. The hierarchy lives in the transforms: an object reaches its parent through
 * _transform->_parent and gets back to an object through the weak _gameObject. The World registry
 * owns the objects, and life-cycle work such as Awake, OnEnable and destruction is handed to it.
 */
#include "platform/engine/GameObject.h"

#include <stdexcept>

#include "platform/engine/EngineInternal.h"

namespace Engine {

using detail::World;

GameObject::GameObject(Key, std::string name) : Object(std::move(name)) {}

std::shared_ptr<GameObject> GameObject::New(std::string name) {
    auto& w = World::Get();
    auto go = std::make_shared<GameObject>(Key{}, std::move(name));
    // The transform is set before AttachComponent runs, since that asks whether the object is
    // active and so reads _transform. The transform is attached directly because
    // AddComponentInstance refuses one.
    go->_transform = std::make_shared<Transform>();
    w.objects.emplace(go->GetInstanceID(), go);
    w.roots.push_back(go->_transform.get());
    w.AttachComponent(*go, go->_transform);
    return go;
}

// A plain name matches active objects anywhere. A path is matched from its last part upwards, so
// parts {B, C} also find a C under B deeper in the tree, while a leading slash requires the first
// part to be a root.
std::shared_ptr<GameObject> GameObject::Find(std::string_view name) {
    auto& w = World::Get();
    if (name.find('/') == std::string_view::npos) {
        for (auto& [id, go] : w.objects)
            if (go->name() == name && go->activeInHierarchy()) return go;
        return nullptr;
    }
    bool absolute = name.front() == '/';
    auto parts = detail::SplitPath(name);
    if (parts.empty()) return nullptr;
    for (auto& [id, go] : w.objects) {
        if (go->name() != parts.back() || !go->activeInHierarchy()) continue;
        const Transform* t = go->_transform.get();
        bool match = true;
        // With three parts, i takes 1 and then 0, as the last part is already matched; with one
        // part the loop does not run.
        for (size_t i = parts.size() - 1; i-- > 0;) {
            t = t->_parent;
            if (!t || t->name() != parts[i]) {
                match = false;
                break;
            }
        }
        if (match && absolute && t->_parent) match = false;
        if (match) return go;
    }
    return nullptr;
}

void GameObject::SetActive(bool value) {
    CheckAlive();
    if (_destroying || _activeSelf == value) return;
    _activeSelf = value;
    // Runs even when an ancestor is inactive; Refresh works out for each component in the subtree
    // whether anything changes.
    World::Get().Refresh(*this);
}

bool GameObject::activeInHierarchy() const {
    if (!_activeSelf) return false;
    for (Transform* p = _transform->_parent; p; p = p->_parent) {
        auto go = p->_gameObject.lock();
        if (!go || !go->_activeSelf) return false;
    }
    return true;
}

// The range matches the 32 bits of the masks that Layers::MaskOf builds.
void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw std::invalid_argument(
            "A game object can only be in one layer. The layer needs to be in the range [0...31]");
    _layer = layer;
}

void GameObject::AddComponentInstance(const std::shared_ptr<Component>& component) {
    CheckAlive();
    if (!component) throw std::invalid_argument("AddComponent: null component");
    if (_destroying) throw std::logic_error("AddComponent: the game object '" + name() + "' is being destroyed");
    // AttachComponent gives the sequence number, so a nonzero one means the component was attached
    // before.
    if (component->_seq != 0) throw std::invalid_argument("AddComponent: the component already belongs to an object");
    if (dynamic_cast<Transform*>(component.get()))
        throw std::invalid_argument("AddComponent: an object has exactly one transform");
    World::Get().AttachComponent(*this, component);
}

// Depth first, parents before children; visit returns true to end the whole walk. The component
// list is walked in place, so visit must not add or remove components.
void GameObject::VisitComponentsInChildren(
    bool includeInactive, const std::function<bool(const std::shared_ptr<Component>&)>& visit) const {
    CheckAlive();
    if (!includeInactive && !activeInHierarchy()) return;
    std::vector<const Transform*> stack{_transform.get()};
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        auto go = t->_gameObject.lock();
        if (!go) continue;
        for (auto& c : go->_components)
            if (visit(c)) return;
        for (auto it = t->_children.rbegin(); it != t->_children.rend(); ++it) {
            auto child = (*it)->_gameObject.lock();
            // The start was checked against its ancestors, so each child's own flag is enough
            // here; skipping a child skips its subtree.
            if (child && (includeInactive || child->_activeSelf)) stack.push_back(*it);
        }
    }
}

void GameObject::DontDestroyOnLoad(GameObject& obj) {
    obj.CheckAlive();
    if (obj._transform->_parent) {
        PlatformLog::Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    obj._dontDestroyOnLoad = true;
}

// The root's flag decides, so a child's answer changes when it moves under another root.
bool GameObject::IsDontDestroyOnLoad(const GameObject& obj) {
    const Transform* t = obj._transform.get();
    while (t->_parent) t = t->_parent;
    auto root = t->_gameObject.lock();
    return root && root->_dontDestroyOnLoad;
}

void GameObject::DestroyNow() { World::Get().DestroyObjectNow(*this); }

}  // namespace Engine
