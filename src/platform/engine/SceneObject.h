#pragma once
// Scene objects: name, active flag, layer, tag, a transform and components.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace Engine {

class SceneObject final : public Object {
    struct Key {
        explicit Key() = default;
    };

public:
    SceneObject(Key, std::string name);

    // A new active root object with a transform.
    static std::shared_ptr<SceneObject> New(std::string name = "scene object");
    // The first object, by creation order, that is active in the hierarchy and has the name.
    // A name with "/" is a path: "a/b" is a "b" whose parent is an "a"; "/a/b" also needs
    // "a" to be a root.
    static std::shared_ptr<SceneObject> Find(std::string_view name);

    void SetActive(bool value);
    bool activeOwn() const { return _activeOwn; }
    bool activeInScene() const;

    int layer() const { return _layer; }
    void SetLayer(int layer);  // 0..31, otherwise invalid_argument
    // Grows with every change of any object's layer (main thread).
    static unsigned layerChanges() { return _layerChanges; }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    const std::shared_ptr<Transform>& transform() const { return _transform; }

    // Creates the component; on an active object its Awake and OnEnable run before this returns.
    template <class T, class... A>
    std::shared_ptr<T> AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "T must be a Component");
        static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one transform");
        auto c = std::make_shared<T>(std::forward<A>(args)...);
        AddComponentInstance(c);
        return c;
    }
    // Adds a component made elsewhere (script bindings); it must not belong to an object yet.
    void AddComponentInstance(const std::shared_ptr<Component>& component);

    template <class T>
    std::shared_ptr<T> FindComponent() const {
        CheckAlive();
        for (auto& c : _components)
            if (auto p = std::dynamic_pointer_cast<T>(c)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> FindComponents() const {
        CheckAlive();
        std::vector<std::shared_ptr<T>> out;
        for (auto& c : _components)
            if (auto p = std::dynamic_pointer_cast<T>(c)) out.push_back(std::move(p));
        return out;
    }
    // This object and its descendants, depth first, parent before children, siblings in
    // order. Without includeInactive, objects inactive in the hierarchy are skipped.
    template <class T>
    std::shared_ptr<T> FindComponentBelow(bool includeInactive = false) const {
        std::shared_ptr<T> found;
        VisitComponentsBelow(includeInactive, [&](const std::shared_ptr<Component>& c) {
            found = std::dynamic_pointer_cast<T>(c);
            return found != nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> FindComponentsBelow(bool includeInactive = false) const {
        std::vector<std::shared_ptr<T>> out;
        VisitComponentsBelow(includeInactive, [&](const std::shared_ptr<Component>& c) {
            if (auto p = std::dynamic_pointer_cast<T>(c)) out.push_back(std::move(p));
            return false;
        });
        return out;
    }

    // The same into `out`, which is emptied first (its storage is reused).
    template <class T>
    void FindComponentsBelow(bool includeInactive, std::vector<std::shared_ptr<T>>& out) const {
        out.clear();
        VisitComponentsBelow(includeInactive, [&](const std::shared_ptr<Component>& c) {
            if (auto p = std::dynamic_pointer_cast<T>(c)) out.push_back(std::move(p));
            return false;
        });
    }

    // Keeps a root object (and its children) alive across Loop::LoadScene. On a child it
    // logs a warning and does nothing.
    static void SurviveSceneLoads(SceneObject& obj);
    static bool IsSurviveSceneLoads(const SceneObject& obj);

protected:
    void DestroyNow() override;

private:
    friend struct detail::World;
    friend class Transform;
    // Calls visit on each component in hierarchy order until it returns true.
    void VisitComponentsBelow(bool includeInactive,
                                   const std::function<bool(const std::shared_ptr<Component>&)>& visit) const;

    std::shared_ptr<Transform> _transform;
    std::vector<std::shared_ptr<Component>> _components;  // the transform first
    std::string _tag = "Untagged";
    static inline unsigned _layerChanges = 0;
    int _layer = 0;
    bool _activeOwn = true;
    bool _destroying = false;
    bool _survivesSceneLoads = false;  // meaningful on root objects
};

}  // namespace Engine
