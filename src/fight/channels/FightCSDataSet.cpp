/*
 * Commits the channels of one direction and publishes the write position the reading side may go
 * up to. Data is moved first and the position stored afterwards under Locker, so a published
 * position does not run ahead of the slots.
 */
#include "fight/channels/FightCSDataSet.h"

#include "core/sharedarray/LuaArrAccessExtension.h"

FightCSDataSet::FightCSDataSet()
    : inputData(std::make_shared<FightCSData>()),
      worldData(std::make_shared<FightCSData>()),
      eventData(std::make_shared<FightCSData>()),
      transformData(std::make_shared<FightCSData>()) {}

void FightCSDataSet::CommitToMainThread() {
    for (auto* channel : {&worldData, &eventData, &transformData})
        if (*channel) (*channel)->CommitData();
    if (worldData && worldData->receive) {
        // The lock covers just the integer store, not the copying. If a commit throws, this is not
        // reached and the old position stands.
        int32_t pos = LuaArrAccessExtension::GetWritePosition(*worldData->receive);
        std::lock_guard lock(Locker);
        _lastWorldWritePos = pos;
    }
}

void FightCSDataSet::CommitToFightThread() {
    if (inputData) inputData->CommitData();
    if (inputData && inputData->receive) {
        int32_t pos = LuaArrAccessExtension::GetWritePosition(*inputData->receive);
        std::lock_guard lock(Locker);
        _lastInputWritePos = pos;
    }
}

int32_t FightCSDataSet::GetMainThreadWritePos() {
    std::lock_guard lock(Locker);
    return _lastWorldWritePos;
}

int32_t FightCSDataSet::GetFightThreadWritePos() {
    std::lock_guard lock(Locker);
    return _lastInputWritePos;
}
