#pragma once
// Asset memory, the host's collection and haptics: no-ops with counters the tests read.
#include <memory>

#include "platform/engine/AsyncOperation.h"

namespace Engine {

class Resources {
public:
    // Starts unloading every asset nothing references. The operation is done once the
    // configured number of frames has started after this call (0: done at once).
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    static void SetUnloadUnusedAssetsFrames(int frames);  // default 1; must be >= 0
    static int unloadUnusedAssetsCount();
    static void ResetForTests();
};

// The host's own collection of unreferenced memory. There is none here; calls are counted.
class System {
public:
    static void GC();
    static int gcCount();
    static void ResetForTests();
};

class Haptics {
public:
    static void Init();
    static int initCount();
    static void ResetForTests();
};

}  // namespace Engine
