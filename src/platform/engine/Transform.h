#pragma once
// The transform hierarchy: parent, ordered children, local and world pose, matrices.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

namespace Engine {

class Transform : public Component {
public:
    Transform() = default;

    // ---- hierarchy
    std::shared_ptr<Transform> parent() const;
    // Appends this transform as the last child of parent (null: a root object). Keeping the
    // world pose recomputes the local values; otherwise they are kept as they are.
    // Parenting to itself or to a descendant throws invalid_argument.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void SetParent(const std::shared_ptr<Transform>& parent, bool worldPositionStays = true) {
        SetParent(parent.get(), worldPositionStays);
    }
    void SetParent(std::nullptr_t, bool worldPositionStays = true) {
        SetParent(static_cast<Transform*>(nullptr), worldPositionStays);
    }
    std::shared_ptr<Transform> root() const;
    int childCount() const { return static_cast<int>(_children.size()); }
    std::shared_ptr<Transform> GetChild(int index) const;  // out_of_range outside [0, childCount)
    // Position among its parent's children (or among the root objects).
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the valid range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    // Finds a descendant by a "/"-separated path of names relative to this transform,
    // inactive objects included; empty path segments are skipped, an empty path is itself.
    std::shared_ptr<Transform> Find(std::string_view path) const;

    // ---- pose
    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p) { _localPosition = p; }
    Quaternion localRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion q) { _localRotation = Quaternion::Normalize(q); }
    Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { _localRotation = Quaternion::Euler(degrees); }
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(Vector3 s) { _localScale = s; }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // World scale as the diagonal of the rotation-free world matrix (exact without skew).
    Vector3 worldScale() const;

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    Vector3 TransformPoint(Vector3 p) const;
    // A zero scale on the way maps that axis to 0.
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

private:
    friend struct detail::World;
    friend class SceneObject;
    std::vector<Transform*>& Siblings() const;
    void CheckMutable() const;
    // The first match of parts[i..] below this transform, trying same-named children in order.
    Transform* FindPath(const std::vector<std::string_view>& parts, size_t i) const;

    Transform* _parent = nullptr;
    std::vector<Transform*> _children;  // alive transforms, in sibling order
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale{1, 1, 1};
};

}  // namespace Engine
