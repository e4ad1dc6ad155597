#pragma once
// How the physics package's value types cross into Lua: copied in and out, with their operators
// as metamethods. An FP parameter also takes a plain Lua number (the number itself, as FP's
// implicit conversions do); FP results always come back as FP objects.
// Include this header in every file that moves these types across the binder.
#include "fight/quendal/Collision.h"
#include "platform/lua/EngineLua.h"
#include "fight/quendal/FP.h"
#include "fight/quendal/Fixture.h"
#include "fight/quendal/MathUtils.h"
#include "fight/quendal/QnCollision2D.h"
#include "fight/quendal/QnMatrix.h"
#include "fight/quendal/QnMatrix4x4.h"
#include "fight/quendal/QnQuaternion.h"
#include "fight/quendal/QnVector.h"
#include "fight/quendal/QnVector2.h"
#include "fight/quendal/QnVector4.h"
#include "platform/engine/MathTypes.h"
#include "platform/lua/Stack.h"

namespace Engine::Lua {

template <>
struct IsValueClass<Quendal::FP> : std::true_type {};
template <>
struct IsValueClass<Quendal::QnVector2> : std::true_type {};
template <>
struct IsValueClass<Quendal::QnVector> : std::true_type {};
template <>
struct IsValueClass<Quendal::QnVector4> : std::true_type {};
template <>
struct IsValueClass<Quendal::QnQuaternion> : std::true_type {};
template <>
struct IsValueClass<Quendal::QnMatrix> : std::true_type {};
template <>
struct IsValueClass<Quendal::QnMatrix4x4> : std::true_type {};
template <>
struct IsValueClass<Quendal::Rot> : std::true_type {};
template <>
struct IsValueClass<Quendal::Transform> : std::true_type {};
template <>
struct IsValueClass<Quendal::Mat22> : std::true_type {};
template <>
struct IsValueClass<Quendal::AABB> : std::true_type {};
template <>
struct IsValueClass<Quendal::RayCastInput> : std::true_type {};
template <>
struct IsValueClass<Quendal::RayCastOutput> : std::true_type {};
template <>
struct IsValueClass<Quendal::MassData> : std::true_type {};
template <>
struct IsValueClass<Quendal::ManifoldPoint> : std::true_type {};
template <>
struct IsValueClass<Quendal::Manifold> : std::true_type {};
template <>
struct IsValueClass<Quendal::Filter> : std::true_type {};
template <>
struct IsValueClass<Quendal::QnContactPoint2D> : std::true_type {};

// FP: an FP object or a Lua number.
template <>
struct Stack<Quendal::FP> {
    static void Push(lua_State* L, const Quendal::FP& v) { PushValue(L, RequireClass<Quendal::FP>(), &v); }
    static Quendal::FP Get(lua_State* L, int idx) {
        if (lua_type(L, idx) == LUA_TNUMBER) return Quendal::FP(static_cast<double>(lua_tonumber(L, idx)));
        return *GetObjectPtr<Quendal::FP>(L, idx);
    }
    static bool Is(lua_State* L, int idx) {
        if (lua_type(L, idx) == LUA_TNUMBER) return true;
        Box* b = ToBox(L, idx);
        return b && b->cls == ClassOf<Quendal::FP>();
    }
};

}  // namespace Engine::Lua
