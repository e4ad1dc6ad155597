/*
 * Exposes the map's C++ classes to Lua by pairing script names with member pointers or small
 * lambdas. RegisterMapBindings is the entry: it first requires the engine scene, physics and asset
 * bindings, then runs three local functions for the map root, the map objects and the sorters. The
 * classes that derive from Behaviour are also registered as component types, while Chain, MapUtil
 * and MapTemplate are not. No state is kept here; it all goes into the LuaEnv passed in.
 */
#include "battlefield/map/MapBindings.h"

#include <memory>
#include <vector>

#include "assets/AssetFacadeBindings.h"
#include "battlefield/map/MapAsyncSort.h"
#include "battlefield/map/MapBound.h"
#include "battlefield/map/MapComponent.h"
#include "battlefield/map/MapObjects.h"
#include "battlefield/map/MapSorting.h"
#include "battlefield/map/MapSorting2.h"
#include "battlefield/map/MapTemplate.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/physics2d/Physics2DSceneBindings.h"

using namespace Engine::Lua;
using Engine::Behaviour;

namespace {

// The quoted names are what scripts use. Renaming a C++ member stops the build until its pointer
// is updated, but changing a string breaks scripts without any compile error.
void RegisterMapRoot(LuaEnv& env) {
    using Vantor::MapComponent;
    Class<MapComponent>(env, "Vantor.MapComponent")
        .Base<Behaviour>()
        .Field("mapW", &MapComponent::mapW)
        .Field("mapH", &MapComponent::mapH)
        .Field("BakeResults", &MapComponent::BakeResults)
        .Method("SetLand", &MapComponent::SetLand);
    RegisterComponentType<MapComponent>(env);
    using Vantor::MapTemplate;
    // Just static functions are bound, with no base, constructor or fields, so scripts call this
    // class by name.
    Class<MapTemplate>(env, "Vantor.MapTemplate")
        .Static("Instantiate", &MapTemplate::Instantiate)
        .Static("Load", &MapTemplate::Load);
}

// Field is given the data member itself, so no method of the class runs when a script writes one.
// A value that needs a check or a side effect has to be bound as a Property or a Method instead.
void RegisterMapObjects(LuaEnv& env) {
    using namespace Vantor;
    Class<MapBound>(env, "Vantor.MapBound")
        .Base<Behaviour>()
        .Field("Margin", &MapBound::Margin)
        .Field("wallWidth", &MapBound::wallWidth);
    RegisterComponentType<MapBound>(env);
    // This is Vantor::SceneObject, a Behaviour, and not the Engine::SceneObject that components
    // are attached to. The full script name keeps the two apart.
    Class<SceneObject>(env, "Vantor.SceneObject")
        .Base<Behaviour>()
        .Field("dieCrumbsAppearDelay", &SceneObject::dieCrumbsAppearDelay)
        .Field("score", &SceneObject::score)
        .Field("dieDirectTemplate", &SceneObject::dieDirectTemplate)
        .Field("speedToForce", &SceneObject::speedToForce)
        .Field("minSpeed", &SceneObject::minSpeed)
        .Method("AddExplosionForce", &SceneObject::AddExplosionForce);
    RegisterComponentType<SceneObject>(env);
    Class<Npc>(env, "Vantor.Npc")
        .Base<Behaviour>()
        .Field("dieCrumbsAppearDelay", &Npc::dieCrumbsAppearDelay)
        .Field("dieDirectTemplate", &Npc::dieDirectTemplate)
        .Field("dieIndirectTemplate", &Npc::dieIndirectTemplate);
    RegisterComponentType<Npc>(env);
    // A plain shared object that scripts can construct themselves. Its go is held weakly: the
    // getter locks it and yields null once the target is gone, and setting it does not keep the
    // target alive.
    Class<Chain>(env, "Vantor.Chain")
        .Constructor([] { return std::make_shared<Chain>(); })
        .Property("go", [](const Chain& c) { return c.go.lock(); },
                  [](Chain* c, std::shared_ptr<DestructibleObject> d) { c->go = d; })
        .Field("percent", &Chain::percent);
    using D = DestructibleObject;
    // IsSelect is called without an argument to read and with a bool to write, so two lambdas join
    // both calls into one script property.
    Class<D>(env, "Vantor.DestructibleObject")
        .Base<Behaviour>()
        .Field("entityId", &D::entityId)
        .Field("chain", &D::chain)
        .Property("IsSelect", [](const D& d) { return d.IsSelect(); }, [](D* d, bool v) { d->IsSelect(v); })
        .Method("InTouchRect", &D::InTouchRect)
        .Method("DrawRelationShipLine", &D::DrawRelationShipLine);
    RegisterComponentType<D>(env);
    // The base is DestructibleObject and not Behaviour, so entityId, chain and IsSelect come from
    // the binding above and are not repeated.
    Class<BreakObject>(env, "Vantor.BreakObject")
        .Base<D>()
        .Field("templateId", &BreakObject::templateId)
        .Field("dieDirectTemplate", &BreakObject::dieDirectTemplate)
        .Field("dieIndirectTemplate", &BreakObject::dieIndirectTemplate);
    RegisterComponentType<BreakObject>(env);
    // The numbered templates are separate members and not an array, so each needs its own line,
    // and a script picks one by its full name.
    Class<BackWall>(env, "Vantor.BackWall")
        .Base<Behaviour>()
        .Field("dieTemplate1", &BackWall::dieTemplate1)
        .Field("dieTemplate2", &BackWall::dieTemplate2)
        .Field("dieTemplate3", &BackWall::dieTemplate3)
        .Field("dieTemplate4", &BackWall::dieTemplate4)
        .Field("dieTemplate5", &BackWall::dieTemplate5)
        .Field("dieTemplate6", &BackWall::dieTemplate6)
        .Field("dieTemplate7", &BackWall::dieTemplate7)
        .Field("dieTemplate8", &BackWall::dieTemplate8);
    RegisterComponentType<BackWall>(env);
    // wall1 to wall8 follow the same one-line-per-member pattern as the templates of BackWall.
    Class<RoomObject>(env, "Vantor.RoomObject")
        .Base<Behaviour>()
        .Field("entityId", &RoomObject::entityId)
        .Field("backWall", &RoomObject::backWall)
        .Field("upFloor", &RoomObject::upFloor)
        .Field("leftWall", &RoomObject::leftWall)
        .Field("rightWall", &RoomObject::rightWall)
        .Field("downFloor", &RoomObject::downFloor)
        .Field("wall1", &RoomObject::wall1)
        .Field("wall2", &RoomObject::wall2)
        .Field("wall3", &RoomObject::wall3)
        .Field("wall4", &RoomObject::wall4)
        .Field("wall5", &RoomObject::wall5)
        .Field("wall6", &RoomObject::wall6)
        .Field("wall7", &RoomObject::wall7)
        .Field("wall8", &RoomObject::wall8);
    RegisterComponentType<RoomObject>(env);
    Class<PlatformObject>(env, "Vantor.PlatformObject")
        .Base<Behaviour>()
        .Field("platformType", &PlatformObject::platformType)
        .Field("xSpeed", &PlatformObject::xSpeed)
        .Field("ySpeed", &PlatformObject::ySpeed)
        .Field("xMin", &PlatformObject::xMin)
        .Field("xMax", &PlatformObject::xMax)
        .Field("yMin", &PlatformObject::yMin)
        .Field("yMax", &PlatformObject::yMax)
        .Field("executeRange", &PlatformObject::executeRange)
        .Field("executeType", &PlatformObject::executeType)
        .Field("isLoop", &PlatformObject::isLoop);
    RegisterComponentType<PlatformObject>(env);
    Class<LoopObject>(env, "Vantor.LoopObject").Base<Behaviour>().Field("velocity", &LoopObject::velocity);
    RegisterComponentType<LoopObject>(env);
    // Static helpers with no instance, hence no base and no component registration.
    Class<MapUtil>(env, "Vantor.MapUtil")
        .Static("UpdateFullEffectGo", &MapUtil::UpdateFullEffectGo)
        .Static("UpdateEffectLaser", &MapUtil::UpdateEffectLaser);
}

void RegisterSorters(LuaEnv& env) {
    using namespace Vantor;
    // Setup's result is turned into a shared pointer of the concrete type, so the script shares
    // ownership instead of holding a bare pointer. The static cast relies on Setup returning a
    // MapSorting. The GetRenderers lambda returns by value, so a script's changes to the list
    // itself do not reach the sorter.
    Class<MapSorting>(env, "Vantor.MapSorting")
        .Base<Behaviour>()
        .Method("Setup", [](MapSorting* s) { return std::static_pointer_cast<MapSorting>(s->Setup()->shared_from_this()); })
        .Method("AddMap", &MapSorting::AddMap)
        .Method("GetRenderers", [](const MapSorting& s) { return s.GetRenderers(); })
        .Method("SortRender", &MapSorting::SortRender)
        .Method("MarkDirty", &MapSorting::MarkDirty);
    RegisterComponentType<MapSorting>(env);
    Class<MapSorting2>(env, "Vantor.MapSorting2")
        .Base<Behaviour>()
        .Method("AddMap", &MapSorting2::AddMap)
        .Method("SortMapUILayer", &MapSorting2::SortMapUILayer)
        .Field("MapUILayer", &MapSorting2::MapUILayer)
        .Field("LivingLayer", &MapSorting2::LivingLayer);
    RegisterComponentType<MapSorting2>(env);
    // Scripts get AddMap and the flag, while the waiting and counting methods of the worker stay
    // on the C++ side.
    Class<MapAsyncSort>(env, "Vantor.MapAsyncSort")
        .Base<Behaviour>()
        .Method("AddMap", &MapAsyncSort::AddMap)
        .Field("isDirty", &MapAsyncSort::isDirty);
    RegisterComponentType<MapAsyncSort>(env);
}

}  // namespace

void RegisterMapBindings(LuaEnv& env) {
    // These come first because the classes below build on engine types such as Behaviour.
    Require(env, &RegisterEngineSceneBindings);
    Require(env, &RegisterPhysics2DSceneBindings);
    Require(env, &RegisterAssetFacadeBindings);
    RegisterMapRoot(env);
    RegisterMapObjects(env);
    RegisterSorters(env);
}
