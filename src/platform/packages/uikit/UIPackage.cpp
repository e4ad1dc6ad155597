/*
 * Keeps the list of added packages and the resources each one's loader gave it, paired with the
 * way to free them.
 */
#include "platform/packages/uikit/UIPackage.h"

namespace Engine::UiKit {

namespace {
std::vector<std::shared_ptr<UIPackage>>& All() {
    // Allocated once and never freed, so the list stays usable during static destruction.
    static auto* all = new std::vector<std::shared_ptr<UIPackage>>;
    return *all;
}
}  // namespace

std::shared_ptr<Object> UIPackage::GetResource(const std::string& name, const std::string& extension,
                                               const std::string& kind) {
    // This value stands when the loader leaves the out parameter alone, so such a resource is
    // destroyed with its package.
    DestroyMethod method = DestroyMethod::Destroy;
    auto obj = _loader ? _loader(name, extension, kind, method) : nullptr;
    if (obj) _loaded.push_back({obj, method});
    return obj;
}

std::shared_ptr<UIPackage> UIPackage::AddPackage(const std::string& descFilePath, LoadResource loader) {
    for (auto& p : All())
        if (p->descFilePath() == descFilePath) return p;
    auto p = std::make_shared<UIPackage>(descFilePath, std::move(loader));
    All().push_back(p);
    return p;
}

void UIPackage::RemoveAllPackages() {
    // The list is emptied before anything is destroyed, so code reached from Destroy finds no
    // packages.
    auto packages = std::move(All());
    All().clear();
    for (auto& p : packages)
        for (auto& r : p->_loaded)
            if (r.destroyMethod == DestroyMethod::Destroy) Object::Destroy(r.object);
}

std::vector<std::shared_ptr<UIPackage>> UIPackage::Packages() { return All(); }

}  // namespace Engine::UiKit
