/*
 * Exposes the channel classes to Lua, so that scripts can build channels, attach their rings and
 * trigger commits.
 */
#include "fight/channels/FightChannelBindings.h"

#include "core/sharedarray/SharedArrayBindings.h"
#include "fight/channels/FightCSDataSet.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;

void RegisterFightChannelBindings(LuaEnv& env) {
    // The receive and send fields hold shared-array views, whose own bindings have to be in place
    // first.
    Require(env, &RegisterSharedArrayBindings);
    Class<FightCSData>(env, "FightCSData")
        .Constructor([]() { return std::make_shared<FightCSData>(); })
        .Field("receive", &FightCSData::receive)
        .Field("send", &FightCSData::send)
        .Method("CommitData", &FightCSData::CommitData);

    // Locker is not bound: scripts get the published positions through the two getters, which take
    // the lock themselves.
    Class<FightCSDataSet>(env, "FightCSDataSet")
        .Constructor([]() { return std::make_shared<FightCSDataSet>(); })
        .Field("inputData", &FightCSDataSet::inputData)
        .Field("worldData", &FightCSDataSet::worldData)
        .Field("eventData", &FightCSDataSet::eventData)
        .Field("transformData", &FightCSDataSet::transformData)
        .Method("CommitToMainThread", &FightCSDataSet::CommitToMainThread)
        .Method("CommitToFightThread", &FightCSDataSet::CommitToFightThread)
        .Method("GetMainThreadWritePos", &FightCSDataSet::GetMainThreadWritePos)
        .Method("GetFightThreadWritePos", &FightCSDataSet::GetFightThreadWritePos);
}
