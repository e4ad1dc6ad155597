/*
 * Exposes the fight manager and FightTick to Lua by registering both classes in the given script
 * state, after the core and channel bindings they are registered on top of. Values the manager
 * holds as atomics are reached through small lambdas that load and store them, so scripts see
 * plain properties.
 */
#include "fight/FightBindings.h"

#include "core/CoreBindings.h"
#include "fight/FightThreadMgr.h"
#include "fight/FightTick.h"
#include "fight/channels/FightCSDataSet.h"
#include "fight/channels/FightChannelBindings.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;

// The state is a parameter because each one needs its own registration; FightThreadMgr::Construct
// passes the fight's state.
void RegisterFightBindings(LuaEnv& env) {
    Require(env, &RegisterCoreBindings);
    Require(env, &RegisterFightChannelBindings);
    using M = FightThreadMgr;
    // There is no constructor for scripts: inst creates the manager on first use, and the static
    // functions act on the current one without creating it. Exited, IsFighting and IsPause are
    // read-only here, so they change through the manager's functions. Storing to luaEnv replaces
    // just the published pointer, as the manager keeps stepping its private _env. An empty
    // errorMsg clears the error, after which HasError is false.
    Class<M>(env, "FightThreadMgr")
        .StaticGetter("inst", &M::inst)
        .StaticField("UseMultiThread", &M::UseMultiThread)
        .Static("StopFight", &M::StopFight)
        .Static("PauseFight", &M::PauseFight)
        .Static("ResumeFight", &M::ResumeFight)
        .Static("Quit", &M::Quit)
        .Method("CreateFight", &M::CreateFight)
        .Method("DisposeFight", &M::DisposeFight)
        .Method("UpdateClient", &M::UpdateClient)
        .Method("GetFrameCount", &M::GetFrameCount)
        .Method("GetClientCount", &M::GetClientCount)
        .Method("HasError", &M::HasError)
        .Property(
            "luaEnv", [](M* m) { return m->luaEnv.load(); },
            [](M* m, std::shared_ptr<LuaEnv> e) { m->luaEnv.store(std::move(e)); })
        .Property(
            "MainName", [](M* m) { return m->MainName.load(); }, [](M* m, std::string v) { m->MainName.store(std::move(v)); })
        .Property(
            "LockedTimeStep", [](M* m) { return m->LockedTimeStep.load(); },
            [](M* m, std::int32_t v) { m->LockedTimeStep = v; })
        .Property(
            "maxDeltaFrameCount", [](M* m) { return m->maxDeltaFrameCount.load(); },
            [](M* m, std::int32_t v) { m->maxDeltaFrameCount = v; })
        .Property(
            "sleepMS", [](M* m) { return m->sleepMS.load(); }, [](M* m, std::int32_t v) { m->sleepMS.store(v); })
        .Property(
            "errorMsg", [](M* m) { return m->errorMsg(); },
            [](M* m, std::optional<std::string> v) { m->SetErrorMsg(std::move(v)); })
        .Getter("Exited", [](M* m) { return m->Exited.load(); })
        .Getter("IsFighting", [](M* m) { return m->IsFighting.load(); })
        .Getter("IsPause", [](M* m) { return m->IsPause.load(); });

    Class<FightTick>(env, "FightTick")
        .Constructor([](LuaTable table, LuaFunction start, LuaFunction update, LuaFunction onDestroy) {
            // The argument order is table, start, update, onDestroy.
            return std::make_shared<FightTick>(std::move(table), std::move(start), std::move(update),
                                               std::move(onDestroy));
        })
        .Method("Run", &FightTick::Run)
        .Method("Abort", &FightTick::Abort)
        .Method("Stop", &FightTick::Stop)
        .Method("Pause", &FightTick::Pause)
        .Method("Resume", &FightTick::Resume)
        .Method("AddClientFrameCount", &FightTick::AddClientFrameCount)
        .Property("_testAction", &FightTick::testAction, &FightTick::SetTestAction)
        .Field("luaEnv", &FightTick::luaEnv);
}
