/*
 * Gives transforms chainable setters for pose, parent and sibling order, along with searches and
 * walks over the tree. Narrow setters read the current vector, replace a part and pass the whole
 * on to the broader setter, so a change to Position or LocalScale reaches them too. Searches
 * recurse and return null when nothing matches. ActionRecursion and HideByPrefix instead gather
 * the tree first, into the transform list they share with SceneNodeExtension.
 */
#include "core/scene/TransformExtension.h"

#include <stdexcept>
#include <vector>

#include "core/scene/SceneNodeExtension.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/PlatformLog.h"

using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;
using TE = TransformExtension;

namespace {
// v with component axis (0 x, 1 y, 2 z) replaced by value.
Vector3 With(Vector3 v, int axis, float value) {
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
    // v is a copy, so the caller's vector is untouched: With({1, 2, 3}, 1, 9) gives {1, 9, 3}. An
    // axis other than 0 or 1 is taken as z.
    return v;
}

// Lets a search over const transforms return an owning, mutable pointer. The transform must
// already be owned by a shared_ptr, or shared_from_this has nothing to share.
std::shared_ptr<Transform> SharedOf(const Transform& t) {
    return std::static_pointer_cast<Transform>(const_cast<Transform&>(t).shared_from_this());
}

Transform& SetActiveAt(Transform& t, std::string_view path, bool active) {
    auto target = t.Find(path);
    // A missing child is an error here, unlike in the searches, which return null.
    if (!target) throw std::invalid_argument("no child at the path '" + std::string(path) + "' under '" + t.name() + "'");
    target->sceneObject()->SetActive(active);
    return t;
}
}  // namespace

// Mixes spaces: position and rotation are reset in the world, scale only relative to the parent,
// so under a parent scaled by 2 the object still appears at twice its size.
Transform& TE::Identity(Transform& t) {
    t.SetPosition(Vector3::zero());
    t.SetRotation(Quaternion::identity());
    t.SetLocalScale(Vector3::one());
    return t;
}

Transform& TE::LocalIdentity(Transform& t) {
    t.SetLocalPosition(Vector3::zero());
    t.SetLocalRotation(Quaternion::identity());
    t.SetLocalScale(Vector3::one());
    return t;
}

Transform& TE::PositionIdentity(Transform& t) {
    t.SetPosition(Vector3::zero());
    return t;
}

Transform& TE::LocalPositionIdentity(Transform& t) {
    t.SetLocalPosition(Vector3::zero());
    return t;
}

Transform& TE::RotationIdentity(Transform& t) {
    t.SetRotation(Quaternion::identity());
    return t;
}

Transform& TE::LocalRotationIdentity(Transform& t) {
    t.SetLocalRotation(Quaternion::identity());
    return t;
}

Transform& TE::LocalScaleIdentity(Transform& t) {
    t.SetLocalScale(Vector3::one());
    return t;
}

Transform& TE::Position(Transform& t, Vector3 p) {
    t.SetPosition(p);
    return t;
}

// Keeps the world z: from (1, 2, 3), the arguments 5 and 6 lead to (5, 6, 3).
Transform& TE::Position(Transform& t, float x, float y) { return Position(t, Vector3(x, y, t.position().z)); }

Transform& TE::Position(Transform& t, float x, float y, float z) { return Position(t, Vector3(x, y, z)); }

Transform& TE::LocalPosition(Transform& t, Vector3 p) {
    t.SetLocalPosition(p);
    return t;
}

Transform& TE::LocalPosition(Transform& t, float x, float y) {
    return LocalPosition(t, Vector3(x, y, t.localPosition().z));
}

Transform& TE::Rotation(Transform& t, Quaternion q) {
    t.SetRotation(q);
    return t;
}

Transform& TE::Rotation(Transform& t, float x, float y, float z) { return Rotation(t, Quaternion::Euler(x, y, z)); }

Transform& TE::LocalRotation(Transform& t, Quaternion q) {
    t.SetLocalRotation(q);
    return t;
}

Transform& TE::LocalScale(Transform& t, Vector3 s) {
    t.SetLocalScale(s);
    return t;
}

Transform& TE::LocalScale(Transform& t, float s) { return LocalScale(t, Vector3(s, s, s)); }

Transform& TE::LocalScale(Transform& t, float x, float y) { return LocalScale(t, Vector3(x, y, t.localScale().z)); }

Transform& TE::PositionX(Transform& t, float x) { return Position(t, With(t.position(), 0, x)); }

Transform& TE::PositionY(Transform& t, float y) { return Position(t, With(t.position(), 1, y)); }

Transform& TE::PositionZ(Transform& t, float z) { return Position(t, With(t.position(), 2, z)); }

// change receives the current world x and its result is stored. An empty function throws before
// the transform is touched; the same holds for y and z.
Transform& TE::PositionX(Transform& t, const std::function<float(float)>& change) {
    return PositionX(t, change(t.position().x));
}

Transform& TE::PositionY(Transform& t, const std::function<float(float)>& change) {
    return PositionY(t, change(t.position().y));
}

Transform& TE::PositionZ(Transform& t, const std::function<float(float)>& change) {
    return PositionZ(t, change(t.position().z));
}

Transform& TE::LocalPositionX(Transform& t, float x) { return LocalPosition(t, With(t.localPosition(), 0, x)); }

Transform& TE::LocalPositionY(Transform& t, float y) { return LocalPosition(t, With(t.localPosition(), 1, y)); }

Transform& TE::LocalPositionZ(Transform& t, float z) { return LocalPosition(t, With(t.localPosition(), 2, z)); }

Transform& TE::LocalScaleX(Transform& t, float x) { return LocalScale(t, With(t.localScale(), 0, x)); }

Transform& TE::LocalScaleY(Transform& t, float y) { return LocalScale(t, With(t.localScale(), 1, y)); }

Transform& TE::LocalScaleZ(Transform& t, float z) { return LocalScale(t, With(t.localScale(), 2, z)); }

// Drops any x and y rotation, whereas LocalRotationZ keeps them: from angles (10, 20, 30), an
// angle of 90 gives (0, 0, 90) here and (10, 20, 90) there.
Transform& TE::RotationZ(Transform& t, float angle) { return Rotation(t, Quaternion::Euler(0, 0, angle)); }

Transform& TE::LocalRotationZ(Transform& t, float angle) {
    Vector3 e = t.localEulerAngles();
    return LocalRotation(t, Quaternion::Euler(e.x, e.y, angle));
}

Transform& TE::Parent(Transform& t, Transform* parent) {
    // With true the world pose is kept and the local values are recomputed, the opposite of the
    // flag used in CopyDataFromTrans.
    t.SetParent(parent, true);
    return t;
}

Transform& TE::AsRootTransform(Transform& t) { return Parent(t, nullptr); }

Transform& TE::AsFirstSibling(Transform& t) {
    t.SetAsFirstSibling();
    return t;
}

Transform& TE::AsLastSibling(Transform& t) {
    t.SetAsLastSibling();
    return t;
}

Transform& TE::SiblingIndex(Transform& t, int index) {
    t.SetSiblingIndex(index);
    return t;
}

void TE::DestroyAllChild(Transform& t) {
    // Copied before anything is destroyed, because child indices could shift if children left the
    // list during the loop. The shared pointers also keep each child valid until its turn.
    std::vector<std::shared_ptr<Transform>> children;
    children.reserve(static_cast<size_t>(t.childCount()));
    for (int i = 0; i < t.childCount(); ++i) children.push_back(t.GetChild(i));
    for (auto& c : children) SceneNodeExtension::DestroyGameObjGracefully(*c);
}

Transform& TE::CopyDataFromTrans(Transform& t, const Transform& other) {
    // The parent comes first because the local values that follow are relative to it. Afterwards t
    // is a sibling of other with the same pose.
    t.SetParent(other.parent(), false);
    t.SetLocalPosition(other.localPosition());
    t.SetLocalRotation(other.localRotation());
    t.SetLocalScale(other.localScale());
    return t;
}

std::shared_ptr<Transform> TE::FindByPath(const Transform& t, std::string_view path) {
    // Works on a copy in which dots become slashes, so "a.b/c" is looked up as "a/b/c". A child
    // whose own name contains a dot therefore cannot be found this way.
    std::string slashed(path);
    for (char& c : slashed)
        if (c == '.') c = '/';
    return t.Find(slashed);
}

// Looks at all direct children before descending, and never at t itself. Below that it goes branch
// by branch, so a deep match under the first child wins over a shallower one under the second.
std::shared_ptr<Transform> TE::SeekTrans(const Transform& t, std::string_view name) {
    for (int i = 0; i < t.childCount(); ++i)
        if (auto c = t.GetChild(i); c->name() == name) return c;
    for (int i = 0; i < t.childCount(); ++i)
        if (auto found = SeekTrans(*t.GetChild(i), name)) return found;
    return nullptr;
}

std::shared_ptr<Transform> TE::FindChildRecursion(const Transform& t, std::string_view name,
                                                  Engine::TextCompare comparison) {
    // Unlike SeekTrans, tests t itself first and then goes depth first, so a match deep under the
    // first child wins over the second child.
    if (Engine::StringEquals(t.name(), name, comparison)) return SharedOf(t);
    for (int i = 0; i < t.childCount(); ++i)
        if (auto found = FindChildRecursion(*t.GetChild(i), name, comparison)) return found;
    return nullptr;
}

std::shared_ptr<Transform> TE::FindChildRecursion(const Transform& t, const std::function<bool(Transform&)>& predicate) {
    auto self = SharedOf(t);
    if (predicate(*self)) {
        // Logged once per search, since the callers up the recursion only pass the hit on.
        Engine::PlatformLog::Info("Hit " + self->name());
        return self;
    }
    for (int i = 0; i < t.childCount(); ++i)
        if (auto found = FindChildRecursion(*t.GetChild(i), predicate)) return found;
    return nullptr;
}

std::string TE::GetPath(const Transform& t, const Transform* root) {
    std::string path;
    // Climbs from t and puts each name in front, leaving root out and ending with a slash: for Leg
    // under Body under Hero, root Hero gives "Body/Leg/" and a null root gives "Hero/Body/Leg/".
    // If t is root the path is empty; if root is not above t, the climb goes to the top.
    for (auto current = SharedOf(t); current && current.get() != root; current = current->parent())
        path.insert(0, current->name() + "/");
    return path;
}

void TE::ActionRecursion(Transform& t, const std::function<void(Transform&)>& action) {
    // Gathering first fixes the set of visits, t included: an action may reparent or add objects
    // without disturbing the loop, but objects it adds are not visited. An action that starts
    // another walk gets a separate list.
    ScratchList<std::shared_ptr<Transform>>::Lease lease(SceneNodeExtension::transforms);
    t.sceneObject()->FindComponentsBelow(true, lease.items());
    for (auto& each : lease.items()) action(*each);
}

void TE::HideByPrefix(Transform& t, std::string_view prefix) {
    ScratchList<std::shared_ptr<Transform>>::Lease lease(SceneNodeExtension::transforms);
    t.sceneObject()->FindComponentsBelow(true, lease.items());
    // Matches that are already inactive under a hidden parent are switched off too, so they stay
    // hidden when that parent is shown again.
    for (auto& each : lease.items())
        if (each->name().starts_with(prefix)) each->sceneObject()->SetActive(false);
}

// The path goes to Find as it stands; dots are not turned into slashes as in FindByPath.
Transform& TE::ShowChildTransByPath(Transform& t, std::string_view path) { return SetActiveAt(t, path, true); }

Transform& TE::HideChildTransByPath(Transform& t, std::string_view path) { return SetActiveAt(t, path, false); }
