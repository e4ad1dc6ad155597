/*
 * Exposes the transform helpers to scripts as members callable on a component. Each member is a
 * small lambda that turns the component into its transform with TransformOf and passes it to the
 * matching static helper. Setters drop the helper's Transform& and return Same(c), so a script can
 * go on chaining. Templates build the lambdas of regular shape, and the rest are written out where
 * a name has several forms or a script callback has to be adapted.
 */
#include "core/scene/SceneBindings.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "core/scene/SceneLua.h"
#include "core/scene/TransformExtension.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"

using namespace Engine::Lua;
using Engine::Component;
using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;
using SceneLua::Same;
using SceneLua::TransformOf;
using TE = TransformExtension;

namespace {

// A setter of the transform with no argument.
template <Transform& (*F)(Transform&)>
auto Reset() {
    // F is a template argument, not a captured value, so the lambda carries no state and each
    // helper gets its own lambda type.
    return [](Component& c) {
        F(TransformOf(c));
        return Same(c);
    };
}
// A setter taking one number.
template <Transform& (*F)(Transform&, float)>
auto Set1() {
    return [](Component& c, float v) {
        F(TransformOf(c), v);
        return Same(c);
    };
}
// A getter by value (the out form gives the same result to scripts).
template <class R, R (*F)(const Transform&)>
auto Get() {
    // The type of F also selects the overload: GetPosition and its like exist in two forms, and
    // only the one-argument form fits R (*)(const Transform&). R has to be written out at each
    // use, since the type of F depends on it.
    return [](Component& c) { return F(TransformOf(c)); };
}

using TransformMembers = Extension<TE, Component>;

// PositionX/Y/Z: a number, or a function from the old coordinate to the new.
template <Transform& (*ByValue)(Transform&, float),
          Transform& (*ByChange)(Transform&, const std::function<float(float)>&)>
void Axis(TransformMembers& te, const char* name) {
    // Both forms go into one Member call under the same name, so a script can write PositionX(5)
    // or pass a function such as one that adds 1 to the old coordinate.
    te.Member(
        name,
        [](Component& c, float v) {
            ByValue(TransformOf(c), v);
            return Same(c);
        },
        [](Component& c, std::function<float(float)> change) {
            // Calling an empty std::function throws std::bad_function_call, so it is refused here
            // with a clearer message, before the transform is touched.
            if (!change) throw std::invalid_argument("a number or a function expected");
            ByChange(TransformOf(c), change);
            return Same(c);
        });
}

// Forms that share a name are passed together in a single Member call. Setters keep a chain going,
// while getters and searches return their own result, and DestroyAllChild, ActionRecursion and
// HideByPrefix return nothing, so a chain ends there.
void RegisterTransformExtension(LuaEnv& env) {
    // Members of every component, each acting on the component's transform.
    TransformMembers te(env, "TransformExtension", "Engine.Component");
    te.Member("Identity", Reset<&TE::Identity>());
    te.Member("LocalIdentity", Reset<&TE::LocalIdentity>());
    te.Member("PositionIdentity", Reset<&TE::PositionIdentity>());
    te.Member("LocalPositionIdentity", Reset<&TE::LocalPositionIdentity>());
    te.Member("RotationIdentity", Reset<&TE::RotationIdentity>());
    te.Member("LocalRotationIdentity", Reset<&TE::LocalRotationIdentity>());
    te.Member("LocalScaleIdentity", Reset<&TE::LocalScaleIdentity>());

    // The forms differ in argument count: one vector, two numbers that keep z, or three numbers.
    te.Member("Position",
        [](Component& c, Vector3 p) {
            TE::Position(TransformOf(c), p);
            return Same(c);
        },
        [](Component& c, float x, float y) {
            TE::Position(TransformOf(c), x, y);
            return Same(c);
        },
        [](Component& c, float x, float y, float z) {
            TE::Position(TransformOf(c), x, y, z);
            return Same(c);
        });
    // There is no form with three numbers here; a script that wants to set z as well passes a
    // vector or uses LocalPositionZ.
    te.Member("LocalPosition",
        [](Component& c, Vector3 p) {
            TE::LocalPosition(TransformOf(c), p);
            return Same(c);
        },
        [](Component& c, float x, float y) {
            TE::LocalPosition(TransformOf(c), x, y);
            return Same(c);
        });
    te.Member("Rotation",
        [](Component& c, Quaternion q) {
            TE::Rotation(TransformOf(c), q);
            return Same(c);
        },
        [](Component& c, float x, float y, float z) {
            TE::Rotation(TransformOf(c), x, y, z);
            return Same(c);
        });
    te.Member("LocalRotation", [](Component& c, Quaternion q) {
        TE::LocalRotation(TransformOf(c), q);
        return Same(c);
    });
    // A vector and a single number are both one argument, so these two forms differ by type and
    // not by count. LocalScale(2) gives (2, 2, 2), while LocalScale(2, 3) sets x and y and keeps
    // z.
    te.Member("LocalScale",
        [](Component& c, Vector3 s) {
            TE::LocalScale(TransformOf(c), s);
            return Same(c);
        },
        [](Component& c, float s) {
            TE::LocalScale(TransformOf(c), s);
            return Same(c);
        },
        [](Component& c, float x, float y) {
            TE::LocalScale(TransformOf(c), x, y);
            return Same(c);
        });

    // The same name appears twice because it is overloaded: the first parameter's type picks the
    // float form and the second picks the std::function form.
    Axis<&TE::PositionX, &TE::PositionX>(te, "PositionX");
    Axis<&TE::PositionY, &TE::PositionY>(te, "PositionY");
    Axis<&TE::PositionZ, &TE::PositionZ>(te, "PositionZ");
    te.Member("LocalPositionX", Set1<&TE::LocalPositionX>());
    te.Member("LocalPositionY", Set1<&TE::LocalPositionY>());
    te.Member("LocalPositionZ", Set1<&TE::LocalPositionZ>());
    te.Member("LocalScaleX", Set1<&TE::LocalScaleX>());
    te.Member("LocalScaleY", Set1<&TE::LocalScaleY>());
    te.Member("LocalScaleZ", Set1<&TE::LocalScaleZ>());
    // The two differ in more than their space: this one sets the x and y angles to zero, while
    // LocalRotationZ keeps them.
    te.Member("RotationZ", Set1<&TE::RotationZ>());
    te.Member("LocalRotationZ", Set1<&TE::LocalRotationZ>());

    te.Member("GetPosition", Get<Vector3, &TE::GetPosition>());
    te.Member("GetLocalPosition", Get<Vector3, &TE::GetLocalPosition>());
    te.Member("GetRotation", Get<Quaternion, &TE::GetRotation>());
    te.Member("GetLocalRotation", Get<Quaternion, &TE::GetLocalRotation>());
    te.Member("GetEulerAngles", Get<Vector3, &TE::GetEulerAngles>());
    te.Member("GetLocalEulerAngles", Get<Vector3, &TE::GetLocalEulerAngles>());
    te.Member("GetLocalScale", Get<Vector3, &TE::GetLocalScale>());
    te.Member("GetScale", Get<Vector3, &TE::GetScale>());
    te.Member("GetGlobalScale", Get<Vector3, &TE::GetGlobalScale>());
    te.Member("GetWorldScale", Get<Vector3, &TE::GetWorldScale>());
    te.Member("GetLossyScale", Get<Vector3, &TE::GetLossyScale>());

    // The parent is taken as a pointer because null is a valid value that makes the transform a
    // root. CopyDataFromTrans below takes a reference, as it needs a real source.
    te.Member("Parent", [](Component& c, Transform* parent) {
        TE::Parent(TransformOf(c), parent);
        return Same(c);
    });
    te.Member("AsRootTransform", Reset<&TE::AsRootTransform>());
    te.Member("AsFirstSibling", Reset<&TE::AsFirstSibling>());
    te.Member("AsLastSibling", Reset<&TE::AsLastSibling>());
    te.Member("SiblingIndex", [](Component& c, int index) {
        TE::SiblingIndex(TransformOf(c), index);
        return Same(c);
    });
    te.Member("DestroyAllChild", [](Component& c) { TE::DestroyAllChild(TransformOf(c)); });
    te.Member("CopyDataFromTrans", [](Component& c, const Transform& other) {
        TE::CopyDataFromTrans(TransformOf(c), other);
        return Same(c);
    });

    // A path without a match comes back as a null pointer and not as an error, unlike in
    // ShowChildTransByPath and HideChildTransByPath.
    te.Member("FindByPath",
                        [](Component& c, std::string_view path) { return TE::FindByPath(TransformOf(c), path); });
    te.Member("SeekTrans",
                        [](Component& c, std::string_view name) { return TE::SeekTrans(TransformOf(c), name); });
    te.Member("FindChildRecursion",
        [](Component& c, std::string_view name, std::optional<Engine::TextCompare> comparison) {
            // The comparison may be left out, and names are then compared with Ordinal.
            return TE::FindChildRecursion(TransformOf(c), name, comparison.value_or(Engine::TextCompare::Ordinal));
        },
        [](Component& c, std::function<bool(std::shared_ptr<Transform>)> predicate) {
            if (!predicate) throw std::invalid_argument("a name or a predicate expected");
            // The search hands out Transform&, but the script function takes a shared_ptr, so each
            // visited transform is wrapped through shared_from_this, which needs the object to be
            // owned by a shared_ptr already. The lambda borrows predicate by reference and so must
            // not outlive this call.
            return TE::FindChildRecursion(TransformOf(c), [&](Transform& t) {
                return predicate(std::static_pointer_cast<Transform>(t.shared_from_this()));
            });
        });
    // With a chain A, B, C, asking C for its path from root A gives "B/C/": the root is left out
    // and the trailing slash stays. A null root gives the whole chain.
    te.Member("GetPath", [](Component& c, Transform* root) { return TE::GetPath(TransformOf(c), root); });

    te.Member("ActionRecursion", [](Component& c, std::function<void(std::shared_ptr<Transform>)> action) {
        if (!action) throw std::invalid_argument("a function expected");
        // The script gets a shared_ptr for each transform, so it can keep one after the walk
        // without holding a bare reference. As above, action is only borrowed for the length of
        // the call.
        TE::ActionRecursion(TransformOf(c), [&](Transform& t) {
            action(std::static_pointer_cast<Transform>(t.shared_from_this()));
        });
    });
    te.Member("HideByPrefix",
                        [](Component& c, std::string_view prefix) { TE::HideByPrefix(TransformOf(c), prefix); });
    te.Member("ShowChildTransByPath", [](Component& c, std::string_view path) {
        // The object that changes is the descendant, but the result stands for the component the
        // call was made on, so the next call in a chain acts on that component and not on the
        // child.
        TE::ShowChildTransByPath(TransformOf(c), path);
        return Same(c);
    });
    te.Member("HideChildTransByPath", [](Component& c, std::string_view path) {
        TE::HideChildTransByPath(TransformOf(c), path);
        return Same(c);
    });
}

}  // namespace

void RegisterTransformExtensionBindings(LuaEnv& env) {
    // The engine scene bindings have to come first, because the extension attaches to
    // "Engine.Component" by name.
    Require(env, &RegisterEngineSceneBindings);
    RegisterTransformExtension(env);
}
