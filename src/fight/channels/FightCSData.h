#pragma once
// One one-way channel: the producer writes into `send`; a commit moves what it wrote into
// `receive`, which the consumer reads.
#include <memory>

#include "core/sharedarray/LuaArrAccess.h"

class FightCSData {
public:
    std::shared_ptr<LuaArrAccess> receive;
    std::shared_ptr<LuaArrAccess> send;

    // Moves every readable slot of `send` into `receive`, each value stored before the receive
    // write position moves past it. Nothing happens when a ring is missing or both are one view.
    // A full `receive` raises the ring's write error; what was not copied stays in `send`.
    void CommitData();
};
