#pragma once
// The channel set between the main state and the fight state: four one-way channels of ring
// pairs, and the lock around the two published write positions.
#include <cstdint>
#include <memory>
#include <mutex>

#include "fight/channels/FightCSData.h"

class FightCSDataSet {
public:
    FightCSDataSet();

    // Channels: input towards the fight; world, events and transform batches back. The scripts
    // may replace them, but only before the set is handed to the other thread.
    std::shared_ptr<FightCSData> inputData;
    std::shared_ptr<FightCSData> worldData;
    std::shared_ptr<FightCSData> eventData;
    std::shared_ptr<FightCSData> transformData;
    std::mutex Locker;  // guards the two published positions below

    // Fight thread: commits world, events and transforms, then publishes how far the main
    // side may read `worldData.receive`.
    void CommitToMainThread();
    // Main thread: commits input, then publishes how far the fight side may read
    // `inputData.receive`.
    void CommitToFightThread();
    int32_t GetMainThreadWritePos();
    int32_t GetFightThreadWritePos();

private:
    int32_t _lastWorldWritePos = 2;
    int32_t _lastInputWritePos = 2;
};
