#pragma once
// Helpers on transforms, which the scripts call as members of any component (a component
// stands for its transform). Setters return the transform so that calls chain. Main thread
// only: the walks gather into the static transform list of SceneNodeExtension.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/TextCompare.h"
#include "platform/engine/Transform.h"

class TransformExtension {
public:
    using Transform = Engine::Transform;
    using Vector3 = Engine::Vector3;
    using Quaternion = Engine::Quaternion;

    // ---- resets
    // World position zero, world rotation identity, local scale one.
    static Transform& Identity(Transform& t);
    // Local position zero, local rotation identity, local scale one.
    static Transform& LocalIdentity(Transform& t);
    static Transform& PositionIdentity(Transform& t);
    static Transform& LocalPositionIdentity(Transform& t);
    static Transform& RotationIdentity(Transform& t);
    static Transform& LocalRotationIdentity(Transform& t);
    static Transform& LocalScaleIdentity(Transform& t);

    // ---- whole setters; the two-number forms keep z
    static Transform& Position(Transform& t, Vector3 p);
    static Transform& Position(Transform& t, float x, float y);
    static Transform& Position(Transform& t, float x, float y, float z);
    static Transform& LocalPosition(Transform& t, Vector3 p);
    static Transform& LocalPosition(Transform& t, float x, float y);
    static Transform& Rotation(Transform& t, Quaternion q);
    // From Euler angles in degrees.
    static Transform& Rotation(Transform& t, float x, float y, float z);
    static Transform& LocalRotation(Transform& t, Quaternion q);
    static Transform& LocalScale(Transform& t, Vector3 s);
    static Transform& LocalScale(Transform& t, float s);  // (s, s, s)
    static Transform& LocalScale(Transform& t, float x, float y);

    // ---- one coordinate, the others kept
    static Transform& PositionX(Transform& t, float x);
    static Transform& PositionY(Transform& t, float y);
    static Transform& PositionZ(Transform& t, float z);
    // The new coordinate from the old one.
    static Transform& PositionX(Transform& t, const std::function<float(float)>& change);
    static Transform& PositionY(Transform& t, const std::function<float(float)>& change);
    static Transform& PositionZ(Transform& t, const std::function<float(float)>& change);
    static Transform& LocalPositionX(Transform& t, float x);
    static Transform& LocalPositionY(Transform& t, float y);
    static Transform& LocalPositionZ(Transform& t, float z);
    static Transform& LocalScaleX(Transform& t, float x);
    static Transform& LocalScaleY(Transform& t, float y);
    static Transform& LocalScaleZ(Transform& t, float z);

    // ---- rotation about z, in degrees
    // World rotation from the Euler angles (0, 0, angle).
    static Transform& RotationZ(Transform& t, float angle);
    // Local rotation with its x and y Euler angles kept and z replaced.
    static Transform& LocalRotationZ(Transform& t, float angle);

    // ---- getters, as a result or into an out value
    static Vector3 GetPosition(const Transform& t) { return t.position(); }
    static void GetPosition(const Transform& t, Vector3& out) { out = t.position(); }
    static Vector3 GetLocalPosition(const Transform& t) { return t.localPosition(); }
    static void GetLocalPosition(const Transform& t, Vector3& out) { out = t.localPosition(); }
    static Quaternion GetRotation(const Transform& t) { return t.rotation(); }
    static void GetRotation(const Transform& t, Quaternion& out) { out = t.rotation(); }
    static Quaternion GetLocalRotation(const Transform& t) { return t.localRotation(); }
    static void GetLocalRotation(const Transform& t, Quaternion& out) { out = t.localRotation(); }
    static Vector3 GetEulerAngles(const Transform& t) { return t.eulerAngles(); }
    static void GetEulerAngles(const Transform& t, Vector3& out) { out = t.eulerAngles(); }
    static Vector3 GetLocalEulerAngles(const Transform& t) { return t.localEulerAngles(); }
    static void GetLocalEulerAngles(const Transform& t, Vector3& out) { out = t.localEulerAngles(); }
    static Vector3 GetLocalScale(const Transform& t) { return t.localScale(); }
    static void GetLocalScale(const Transform& t, Vector3& out) { out = t.localScale(); }
    // The world (lossy) scale, under four names.
    static Vector3 GetScale(const Transform& t) { return t.worldScale(); }
    static void GetScale(const Transform& t, Vector3& out) { out = t.worldScale(); }
    static Vector3 GetGlobalScale(const Transform& t) { return t.worldScale(); }
    static void GetGlobalScale(const Transform& t, Vector3& out) { out = t.worldScale(); }
    static Vector3 GetWorldScale(const Transform& t) { return t.worldScale(); }
    static void GetWorldScale(const Transform& t, Vector3& out) { out = t.worldScale(); }
    static Vector3 GetLossyScale(const Transform& t) { return t.worldScale(); }
    static void GetLossyScale(const Transform& t, Vector3& out) { out = t.worldScale(); }

    // ---- hierarchy
    // Reparents (null: a root), keeping the world pose.
    static Transform& Parent(Transform& t, Transform* parent);
    static Transform& AsRootTransform(Transform& t);
    static Transform& AsFirstSibling(Transform& t);
    static Transform& AsLastSibling(Transform& t);
    static Transform& SiblingIndex(Transform& t, int index);
    // DestroyGameObjGracefully on each child present at the start.
    static void DestroyAllChild(Transform& t);
    // Other's parent, then other's local position, rotation and scale.
    static Transform& CopyDataFromTrans(Transform& t, const Transform& other);

    // ---- search; null when nothing matches
    // The descendant at the path, every "." read as "/".
    static std::shared_ptr<Transform> FindByPath(const Transform& t, std::string_view path);
    // A direct child of that name; else the first match searching each child in turn, depth first.
    static std::shared_ptr<Transform> SeekTrans(const Transform& t, std::string_view name);
    // The transform itself when its name equals `name`, else the first match among the
    // children in turn, depth first.
    static std::shared_ptr<Transform> FindChildRecursion(const Transform& t, std::string_view name,
                                                         Engine::TextCompare comparison);
    // The same with a predicate; a match logs "Hit " and its name.
    static std::shared_ptr<Transform> FindChildRecursion(const Transform& t,
                                                         const std::function<bool(Transform&)>& predicate);
    // The names from just below root down to t, each followed by "/" (the whole chain when
    // root is not an ancestor or is null).
    static std::string GetPath(const Transform& t, const Transform* root);

    // ---- walks
    // Gathers t and every transform below (inactive included), then calls the action on each,
    // t first.
    static void ActionRecursion(Transform& t, const std::function<void(Transform&)>& action);
    // Deactivates every object below (inactive included) whose name starts with the prefix.
    static void HideByPrefix(Transform& t, std::string_view prefix);
    // Activates / deactivates the descendant at the path; invalid_argument when there is none.
    static Transform& ShowChildTransByPath(Transform& t, std::string_view path);
    static Transform& HideChildTransByPath(Transform& t, std::string_view path);
};
