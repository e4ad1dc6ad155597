/*
 * Exposes the laser and debris components to Lua, so that scripts can read and set their fields
 * and call their methods. One function does it all: it first requires the engine scene, 2D physics
 * and fight body bindings, then describes four classes, following each description with its
 * registration as a component type. Nothing is kept here between calls; the results go into the
 * environment passed in.
 */
#include "fight/debris/DebrisBindings.h"

#include "fight/debris/Debris.h"
#include "fight/quendal/FSBodyBindings.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/physics2d/Physics2DLua.h"
#include "platform/physics2d/Physics2DSceneBindings.h"

using namespace Engine::Lua;
using Engine::Vector3;

void RegisterDebrisBindings(LuaEnv& env) {
    // The classes below have Engine::Behaviour as their base and take Body2D and FSBodyComponent
    // in their signatures, so the bindings of those areas are required before any class is
    // described.
    Require(env, &RegisterEngineSceneBindings);
    Require(env, &RegisterPhysics2DSceneBindings);
    Require(env, &Quendal::RegisterFSBodyBindings);

    using L = Vantor::LaserBlock;
    // The results getter returns the vector by value, so editing the list in a script leaves the
    // component's own vector as it was. The two RayCast overloads differ in argument count, three
    // against four, and both write the hit point through result.value.
    Class<L>(env, "Vantor.LaserBlock")
        .Base<Engine::Behaviour>()
        .Field("__transfrom", &L::__transfrom)
        .Getter("results", [](L& l) { return l.results; })
        .Method("RayCast",
                [](L& l, Vector3 start, Vector3 end, Ref<Vector3>& result) { return l.RayCast(start, end, result.value); },
                [](L& l, Vector3 start, Vector3 dir, float distance, Ref<Vector3>& result) {
                    return l.RayCast(start, dir, distance, result.value);
                });
    RegisterComponentType<L>(env);

    Class<ExplosionForce>(env, "ExplosionForce")
        .Base<Engine::Behaviour>()
        .Field("force", &ExplosionForce::force)
        .Field("radius", &ExplosionForce::radius)
        .Field("upliftModifer", &ExplosionForce::upliftModifer)
        .Method("doExplosion", &ExplosionForce::doExplosion)
        .Static("AddExplosionForce", &ExplosionForce::AddExplosionForce);
    RegisterComponentType<ExplosionForce>(env);

    using M = Vantor::ExplosionForceModify;
    // DoExplosion and doExplosionInGame are overloaded, so a bare member pointer would be
    // ambiguous; one lambda per overload picks it by its parameters. Awake and Update are not
    // bound.
    Class<M>(env, "Vantor.ExplosionForceModify")
        .Base<Engine::Behaviour>()
        .Field("ExplosionForceList", &M::ExplosionForceList)
        .Field("force", &M::force)
        .Field("radius", &M::radius)
        .Field("forceTransform", &M::forceTransform)
        .Field("downLevel", &M::downLevel)
        .Field("isAllSleeping", &M::isAllSleeping)
        .Field("forcePos", &M::forcePos)
        .Field("addFsBody", &M::addFsBody)
        .Field("startPosList", &M::startPosList)
        .Field("startRotationList", &M::startRotationList)
        .Field("bodys", &M::bodys)
        .Field("sleeps", &M::sleeps)
        .Method("DoExplosion", [](M& m, Vector3 p) { m.DoExplosion(p); }, [](M& m) { m.DoExplosion(); })
        .Method("Reset", &M::Reset)
        .Method("doExplosionInGame", [](M& m) { m.doExplosionInGame(); },
                [](M& m, float x, float y) { m.doExplosionInGame(x, y); })
        .Static("AddExplosionForce", &M::AddExplosionForce)
        .Static("AddExplosionForceInGame", &M::AddExplosionForceInGame);
    RegisterComponentType<M>(env);

    using S = Vantor::ExplosionSpeedSetting;
    // Save and SaveAll have empty bodies, so a script may call them but nothing changes.
    Class<S>(env, "Vantor.ExplosionSpeedSetting")
        .Base<Engine::Behaviour>()
        .Field("linearRange", &S::linearRange)
        .Field("linearAngleRange", &S::linearAngleRange)
        .Field("angularRange", &S::angularRange)
        .Field("delay", &S::delay)
        .Field("linearMin", &S::linearMin)
        .Field("linearMax", &S::linearMax)
        .Field("linearAngleMin", &S::linearAngleMin)
        .Field("linearAngleMax", &S::linearAngleMax)
        .Field("angularRangeMin", &S::angularRangeMin)
        .Field("angularRangeMax", &S::angularRangeMax)
        .Field("sleepTime", &S::sleepTime)
        .Field("body", &S::body)
        .Field("downLevel", &S::downLevel)
        .Field("_startPos", &S::_startPos)
        .Field("_startQuaternion", &S::_startQuaternion)
        .Method("DoExplosion", &S::DoExplosion)
        .Method("DoAllExplosion", &S::DoAllExplosion)
        .Method("Save", &S::Save)
        .Method("SaveAll", &S::SaveAll);
    RegisterComponentType<S>(env);
}
