/*
 * Exposes the pose records, the sync call with its tolerances and the capture component to Lua.
 * There are two entry points: the record bindings need only the Quendal types, while the full set
 * adds SyncBodyInfo on top of the engine scene and 2D physics types and pulls the records in
 * through Require. Scripts work on the same native objects the C++ side uses, so a field set from
 * Lua is what the next capture or sync reads.
 */
#include "fight/helpers/PoseBindings.h"

#include <memory>
#include <stdexcept>

#include "fight/helpers/BodyExtensions.h"
#include "fight/helpers/BodyInfo.h"
#include "fight/helpers/SyncBodyInfo.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/QuendalLua.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/physics2d/Physics2DSceneBindings.h"

using namespace Engine::Lua;
using BE = BodyExtensions;

namespace {

// The slot is a template argument, so the two lambdas capture nothing and each access is one
// atomic load or store. The tolerances are static: a value set from one script state is the value
// another state reads next.
template <std::atomic<Quendal::FP>* Slot>
void Tolerance(Class<BE>& c, const char* name) {
    c.StaticProperty(name, []() { return Slot->load(); }, [](Quendal::FP v) { Slot->store(v); });
}

// Scripts can pass nil for the record, so it is tested before the dereference and reported as
// invalid_argument instead of crashing.
auto Sync = [](Quendal::Body& body, const std::shared_ptr<BodyInfo>& info, bool syncBody) {
    if (!info) throw std::invalid_argument("SyncBodyAndFixtureInfo: no record");
    BE::SyncBodyAndFixtureInfo(body, *info, syncBody);
};

}  // namespace

void RegisterPoseRecordBindings(LuaEnv& env) {
    Require(env, &RegisterQuendalBindings);

    Class<BodyInfo::Pool>(env, "BodyInfoPool")
        .Method("Get", &BodyInfo::Pool::Get)
        .Method("Return", &BodyInfo::Pool::Return)
        .Getter("Count", &BodyInfo::Pool::Count);
    // Scripts see hasPath and path as one property: a string when hasPath is set, nil otherwise.
    // The pool goes out as Unowned because it is borrowed from BodyInfo::pool(), while the
    // constructor makes a record outside the pool.
    Class<BodyInfo>(env, "BodyInfo")
        .Constructor([]() { return std::make_shared<BodyInfo>(); })
        .StaticGetter("Pool", []() { return Unowned(BodyInfo::pool()); })
        .Field("x", &BodyInfo::x)
        .Field("y", &BodyInfo::y)
        .Field("scaleX", &BodyInfo::scaleX)
        .Field("scaleY", &BodyInfo::scaleY)
        .Field("angle", &BodyInfo::angle)
        .Property("path", [](const BodyInfo& r) { return r.hasPath ? std::optional(r.path) : std::nullopt; },
                  [](BodyInfo* r, std::optional<std::string> p) {
                      // Both fields change together. Assigning nil clears the flag and also drops
                      // the old text, so a stale path can't come back if hasPath is set later.
                      r->hasPath = p.has_value();
                      r->path = p.value_or(std::string());
                  })
        .Field("fixtures", &BodyInfo::fixtures)
        .Field("transform", &BodyInfo::transform)
        .Field("body", &BodyInfo::body)
        .Field("fixture2ds", &BodyInfo::fixture2ds)
        .Method("IsEqual", &BodyInfo::IsEqual)
        .Method("Reset", &BodyInfo::Reset)
        .Method("Clone", &BodyInfo::Clone)
        .Static("Return", &BodyInfo::Return);

    Extension<BE, Quendal::Body>(env, "BodyExtensions", "Quendal.Body").Member("SyncBodyAndFixtureInfo", Sync);
    // Opens BodyExtensions again as a class, since the tolerances are static properties of that
    // table and not members of a body.
    Class<BE> c(env, "BodyExtensions");
    Tolerance<&BE::posEpsilon>(c, "posEpsilon");
    Tolerance<&BE::scaleEpsilon>(c, "scaleEpsilon");
    Tolerance<&BE::angleEpsilon>(c, "angleEpsilon");
}

void RegisterPoseBindings(LuaEnv& env) {
    // These come before the class because SyncBodyInfo derives from Engine::Behaviour, and its
    // fields hold colliders, transforms and BodyInfo records.
    Require(env, &RegisterEngineSceneBindings);
    Require(env, &RegisterPhysics2DSceneBindings);
    Require(env, &RegisterPoseRecordBindings);
    Class<SyncBodyInfo>(env, "SyncBodyInfo")
        .Base<Engine::Behaviour>()
        .Field("body", &SyncBodyInfo::body)
        .Field("collides", &SyncBodyInfo::collides)
        .Field("follower", &SyncBodyInfo::follower)
        .Field("followerCompleteCount", &SyncBodyInfo::followerCompleteCount)
        .Field("bodyTransform", &SyncBodyInfo::bodyTransform)
        .Field("skeletonTransform", &SyncBodyInfo::skeletonTransform)
        .Field("onLateUpdate", &SyncBodyInfo::onLateUpdate)
        .Method("Setup", &SyncBodyInfo::Setup)
        .Method("UpdateInfo", &SyncBodyInfo::UpdateInfo)
        .Method("CloneBodyInfo", &SyncBodyInfo::CloneBodyInfo)
        .Method("UpdateBody", &SyncBodyInfo::UpdateBody);
    RegisterComponentType<SyncBodyInfo>(env);
}
