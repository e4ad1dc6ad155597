#pragma once
// The UI toolkit's packages, headless: a package is added from its description file with a
// resource loader that the toolkit asks for each texture or sound it needs. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace Engine::UiKit {

// How the toolkit frees a resource its loader gave it.
enum class DestroyMethod { Destroy = 0, Unload = 1, None = 2 };

class UIPackage {
public:
    // (name, extension, kind, out destroy method) -> the resource, or none.
    using LoadResource = std::function<std::shared_ptr<Object>(const std::string& name, const std::string& extension,
                                                               const std::string& kind, DestroyMethod& destroyMethod)>;

    UIPackage(std::string descFilePath, LoadResource loader)
        : _descFilePath(std::move(descFilePath)), _loader(std::move(loader)) {}

    const std::string& descFilePath() const { return _descFilePath; }
    // Asks the loader for a resource of the package and keeps it while the package stays.
    std::shared_ptr<Object> GetResource(const std::string& name, const std::string& extension, const std::string& kind);
    struct Loaded {
        std::shared_ptr<Object> object;
        DestroyMethod destroyMethod = DestroyMethod::Destroy;
    };
    const std::vector<Loaded>& loaded() const { return _loaded; }

    // Adds a package; a second add of the same description file gives the package already added.
    static std::shared_ptr<UIPackage> AddPackage(const std::string& descFilePath, LoadResource loader);
    // Forgets every package; resources kept with DestroyMethod::Destroy are destroyed.
    static void RemoveAllPackages();
    static std::vector<std::shared_ptr<UIPackage>> Packages();

private:
    std::string _descFilePath;
    LoadResource _loader;
    std::vector<Loaded> _loaded;
};

}  // namespace Engine::UiKit
