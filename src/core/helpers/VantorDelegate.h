#pragma once
// Callback types shared by the game's components.
#include <functional>

class VantorDelegate {
public:
    // A one-argument callback for synced collisions; the argument type is the caller's.
    template <class T>
    using OnSyncedCollisionDelegate = std::function<void(T)>;
};
