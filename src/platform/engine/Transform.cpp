/*
 * Keeps the scene hierarchy and converts between local and world poses. Only local values are
 * stored; world values are worked out by walking the parent links on each call, so a change to an
 * ancestor shows at once. Links are raw pointers, turned into shared ones when handed out. Each
 * transform belongs in exactly one ordered list, its parent's children or the world's roots, and
 * Siblings picks that list from _parent.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/EngineInternal.h"

namespace Engine {

using detail::World;

namespace {
// shared_from_this needs the transform to be owned by a shared_ptr already.
std::shared_ptr<Transform> SharedOf(Transform* t) {
    return t ? std::static_pointer_cast<Transform>(t->shared_from_this()) : nullptr;
}
float SafeDivide(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

std::vector<Transform*>& Transform::Siblings() const { return _parent ? _parent->_children : World::Get().roots; }

void Transform::CheckMutable() const {
    CheckAlive();
    auto go = sceneObject();
    if (go->_destroying) throw std::logic_error("The scene object '" + go->name() + "' is being destroyed.");
}

std::shared_ptr<Transform> Transform::parent() const { return SharedOf(_parent); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    CheckMutable();
    // Returns before any relinking, so setting the same parent again keeps the sibling order.
    if (newParent == _parent) return;
    if (newParent) {
        newParent->CheckMutable();
        if (newParent->IsChildOf(*this))
            throw std::invalid_argument("SetParent: a transform cannot be the child of itself or of its descendant");
    }
    auto go = sceneObject();
    // The world pose is read before relinking, because these getters follow _parent and would
    // otherwise use the new parent.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Matrix4x4 world = localToWorldMatrix();
    bool keptOnLoad = SceneObject::IsSurviveSceneLoads(*go);

    // Must be fetched before _parent changes; afterwards Siblings() gives the new list.
    auto& from = Siblings();
    from.erase(std::find(from.begin(), from.end(), this));
    _parent = newParent;
    Siblings().push_back(this);
    // A root takes over the load-survival of the scene it came from.
    go->_survivesSceneLoads = newParent ? false : keptOnLoad;

    if (worldPositionStays) {
        // Rotation goes first, as the scale below is computed from the new _localRotation.
        SetRotation(worldRotation);
        Matrix4x4 parentInverse = newParent ? newParent->localToWorldMatrix().inverse() : Matrix4x4::identity();
        // An all-zero inverse would turn every scale into 0, so the old local scale is kept then.
        if (!(parentInverse == Matrix4x4::zero())) {
            // Undoing the local rotation leaves the scale on the diagonal: world scale 3 under an
            // unrotated parent of scale 2 gives 1.5. Skew lands off the diagonal and is dropped.
            Matrix4x4 local = Matrix4x4::Rotate(_localRotation).transpose() * (parentInverse * world);
            _localScale = {local(0, 0), local(1, 1), local(2, 2)};
        }
        SetPosition(worldPosition);
    }
    // Comes last, once links, survival flag and pose are settled.
    World::Get().Refresh(*go);
}

std::shared_ptr<Transform> Transform::root() const {
    const Transform* t = this;
    while (t->_parent) t = t->_parent;
    return std::static_pointer_cast<Transform>(const_cast<Transform*>(t)->shared_from_this());
}

std::shared_ptr<Transform> Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) throw std::out_of_range("child index " + std::to_string(index) + " is out of range (childCount " + std::to_string(childCount()) + ")");
    return SharedOf(_children[index]);
}

int Transform::GetSiblingIndex() const {
    CheckAlive();
    auto& s = Siblings();
    auto it = std::find(s.begin(), s.end(), this);
    return it == s.end() ? 0 : static_cast<int>(it - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    CheckMutable();
    auto& s = Siblings();
    auto it = std::find(s.begin(), s.end(), this);
    if (it == s.end()) return;
    s.erase(it);
    // The index counts positions after removal: in A, B, C, D, moving A to 2 gives B, C, A, D. An
    // index of 9 clamps to 3, the end.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    CheckMutable();
    // The list still contains this transform, so size - 1 is its last valid index.
    SetSiblingIndex(static_cast<int>(Siblings().size()) - 1);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::FindPath(const std::vector<std::string_view>& parts, size_t i) const {
    for (Transform* c : _children) {
        if (c->name() != parts[i]) continue;
        if (i + 1 == parts.size()) return c;
        // A failed branch falls through to the next child: with two children named A, "A/B" is
        // found even if just the second has a B.
        if (Transform* r = c->FindPath(parts, i + 1)) return r;
    }
    return nullptr;
}

std::shared_ptr<Transform> Transform::Find(std::string_view path) const {
    CheckAlive();
    auto parts = detail::SplitPath(path);
    // FindPath reads parts[0], so an empty list must not reach it.
    if (parts.empty()) return SharedOf(const_cast<Transform*>(this));
    return SharedOf(FindPath(parts, 0));
}

Vector3 Transform::position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }

void Transform::SetPosition(Vector3 p) { _localPosition = _parent ? _parent->InverseTransformPoint(p) : p; }

Quaternion Transform::rotation() const {
    Quaternion q = _localRotation;
    // Each ancestor multiplies on the left, so the local rotation applies first and the root's
    // last.
    for (const Transform* t = _parent; t; t = t->_parent) q = t->_localRotation * q;
    return q;
}

void Transform::SetRotation(Quaternion q) {
    // Cancels the parent's world rotation, so that parent rotation times local rotation gives q
    // again.
    _localRotation = Quaternion::Normalize(_parent ? Quaternion::Inverse(_parent->rotation()) * q : q);
}

Vector3 Transform::worldScale() const {
    Matrix4x4 m = Matrix4x4::Rotate(rotation()).transpose() * localToWorldMatrix();
    return {m(0, 0), m(1, 1), m(2, 2)};
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    for (const Transform* t = this; t; t = t->_parent)
        p = t->_localPosition + t->_localRotation * Vector3::Scale(t->_localScale, p);
    return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    std::vector<const Transform*> chain;
    for (const Transform* t = this; t; t = t->_parent) chain.push_back(t);
    // Undoes TransformPoint in reverse, from the root down to this transform, so the chain is read
    // backwards. In the example there, 7 becomes (7 - 1) / 2 = 3.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform* t = *it;
        Vector3 v = Quaternion::Inverse(t->_localRotation) * (p - t->_localPosition);
        p = {SafeDivide(v.x, t->_localScale.x), SafeDivide(v.y, t->_localScale.y), SafeDivide(v.z, t->_localScale.z)};
    }
    return p;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 m = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    // Same order as TransformPoint, with parents on the left; both must change together.
    for (const Transform* t = _parent; t; t = t->_parent)
        m = Matrix4x4::TRS(t->_localPosition, t->_localRotation, t->_localScale) * m;
    return m;
}

}  // namespace Engine
