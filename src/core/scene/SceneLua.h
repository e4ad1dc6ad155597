#pragma once
// Pieces of the scene helpers' bindings that other folders extend: the overload sets of
// TransformExtension.Position and LocalPosition (also members of every component) and of
// MathUtil.RectOverlaps, so that a folder with more argument kinds registers the whole set.
#include <memory>

#include "core/scene/MathUtil.h"
#include "core/scene/TransformExtension.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"

namespace SceneLua {

// The transform a component stands for (a transform stands for itself).
inline Engine::Transform& TransformOf(Engine::Component& c) { return *c.transform(); }
// The component as the scripts passed it, so a setter returns the same script value.
inline std::shared_ptr<Engine::Component> Same(Engine::Component& c) {
    return std::static_pointer_cast<Engine::Component>(c.shared_from_this());
}

// `name` as a static of TransformExtension and as a member of Engine.Component.
template <class... F>
void BindTransformMember(Engine::Lua::LuaEnv& env, const char* name, F... fs) {
    Engine::Lua::Class<TransformExtension>(env, "TransformExtension").Static(name, fs...);
    Engine::Lua::Class<Engine::Component>(env, "Engine.Component").Method(name, fs...);
}

// Position(v | x, y | x, y, z) and LocalPosition(v | x, y), with the extra overloads appended.
template <class... ExtraPosition>
void BindPosition(Engine::Lua::LuaEnv& env, ExtraPosition... extra) {
    using Engine::Component;
    using Engine::Vector3;
    using TE = TransformExtension;
    BindTransformMember(
        env, "Position",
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
        },
        extra...);
}
template <class... ExtraLocalPosition>
void BindLocalPosition(Engine::Lua::LuaEnv& env, ExtraLocalPosition... extra) {
    using Engine::Component;
    using Engine::Vector3;
    using TE = TransformExtension;
    BindTransformMember(
        env, "LocalPosition",
        [](Component& c, Vector3 p) {
            TE::LocalPosition(TransformOf(c), p);
            return Same(c);
        },
        [](Component& c, float x, float y) {
            TE::LocalPosition(TransformOf(c), x, y);
            return Same(c);
        },
        extra...);
}

// MathUtil.RectOverlaps(a, b), with the extra overloads appended.
template <class... Extra>
void BindRectOverlaps(Engine::Lua::LuaEnv& env, Extra... extra) {
    Engine::Lua::Class<MathUtil>(env, "MathUtil")
        .Static("RectOverlaps", [](const Engine::Rect& a, const Engine::Rect& b) { return MathUtil::RectOverlaps(a, b); },
                extra...);
}

}  // namespace SceneLua
