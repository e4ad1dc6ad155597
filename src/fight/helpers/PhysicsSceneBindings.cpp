/*
 * Adds overloads that take Quendal vectors and bodies to script members that already exist on
 * TransformExtension, Engine.Component and MathUtil. Each lambda only adapts arguments: it
 * resolves a component to its transform where needed, calls PhysicsSceneHelpers and hands the
 * result back. No state is kept here; the one order that matters is that the scene and Quendal
 * bindings are in place before the new forms are attached.
 */
#include "fight/helpers/PhysicsSceneBindings.h"

#include "core/scene/MathUtil.h"
#include "core/scene/SceneBindings.h"
#include "core/scene/SceneLua.h"
#include "fight/helpers/PhysicsSceneHelpers.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/QuendalLua.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using Engine::Component;
using Engine::Rect;
using Quendal::Body;
using Quendal::QnVector2;
using SceneLua::Same;
using SceneLua::TransformOf;

void RegisterPhysicsSceneBindings(LuaEnv& env) {
    Require(env, &RegisterSceneBindings);
    Require(env, &RegisterQuendalBindings);

    // The physics package's vectors and bodies as more forms of the scene helpers' members.
    Extension<TransformExtension, Component>(env, "TransformExtension", "Engine.Component")
        .Member("Position",
                [](Component& c, const QnVector2& p) {
                    PhysicsSceneHelpers::Position(TransformOf(c), p);
                    // The script gets back the component it passed in, not the transform that was
                    // moved, so chained calls go on with the same object.
                    return Same(c);
                })
        .Member("LocalPosition", [](Component& c, const QnVector2& p) {
            PhysicsSceneHelpers::LocalPosition(TransformOf(c), p);
            return Same(c);
        });
    // Extending adds to the MathUtil table the scene bindings made, so its other members and its
    // plain rectangle forms stay callable.
    Class<MathUtil>(env, "MathUtil")
        .Extending()
        .Static("RectOverlaps",
                [](const Rect& a, const Rect& localB, const Body& body, const Engine::Transform& transformB) {
                    return PhysicsSceneHelpers::RectOverlaps(a, localB, body, transformB);
                },
                [](float ax, float ay, float aw, float ah, float bx, float by, float bw, float bh, const Body& body,
                   const Engine::Transform& transformB) {
                    return PhysicsSceneHelpers::RectOverlaps(ax, ay, aw, ah, bx, by, bw, bh, body, transformB);
                });
}
