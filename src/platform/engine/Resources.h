#pragma once
// Asset memory, the host's collection and haptics: no-ops with counters the tests read.
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Object.h"

#include "platform/engine/AsyncOperation.h"

namespace Engine {

class Resources {
public:
    // Starts unloading every asset nothing references. The operation is done once the
    // configured number of frames has started after this call (0: done at once).
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    static void SetUnloadUnusedAssetsFrames(int frames);  // default 1; must be >= 0
    static int unloadUnusedAssetsCount();

    // The built-in resources folder: objects by path without extension.
    static void Add(const std::string& path, std::shared_ptr<Object> object);
    static std::shared_ptr<Object> Load(const std::string& path);
    // Destroys the object and takes it out of the folder.
    static void UnloadAsset(const std::shared_ptr<Object>& object);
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
