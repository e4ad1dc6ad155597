#include "fight/FightBindings.h"

#include "core/CoreBindings.h"
#include "fight/FightThreadMgr.h"
#include "fight/FightTick.h"
#include "fight/channels/FightCSDataSet.h"
#include "fight/channels/FightChannelBindings.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;

void RegisterFightBindings(LuaEnv& env) {
    Require(env, &RegisterCoreBindings);
    Require(env, &RegisterFightChannelBindings);
    using M = FightThreadMgr;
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
        .Field("luaEnv", &M::luaEnv)
        .Field("MainName", &M::MainName)
        .Field("LockedTimeStep", &M::LockedTimeStep)
        .Field("maxDeltaFrameCount", &M::maxDeltaFrameCount)
        .Field("sleepMS", &M::sleepMS)
        .Property("errorMsg", &M::errorMsg, &M::SetErrorMsg)
        .ReadOnlyField("Exited", &M::Exited)
        .ReadOnlyField("IsFighting", &M::IsFighting)
        .ReadOnlyField("IsPause", &M::IsPause);

    Class<FightTick>(env, "FightTick")
        .Constructor([](LuaTable table, LuaFunction start, LuaFunction update, LuaFunction onDestroy) {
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
