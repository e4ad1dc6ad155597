#include "assets/ManifestAsset.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "assets/FileHelper.h"
#include "assets/Lz4Frame.h"
#include "assets/PathManager.h"
#include "platform/engine/PlatformLog.h"

using nlohmann::json;

std::function<std::shared_ptr<ManifestAsset>(const std::string&)> ManifestAsset::Creator = [](const std::string& name) {
    auto m = std::make_shared<ManifestAsset>();
    m->path = name;
    return m;
};

namespace {

// Members of the record from the JSON members of the same names; others are ignored and
// absent ones keep the defaults. Throws on anything else.
std::shared_ptr<Manifest2> ReadTyped(const std::string& text) {
    json j = json::parse(text);
    if (!j.is_object()) throw std::runtime_error("the manifest is not a JSON object");
    auto m = std::make_shared<Manifest2>();
    if (auto it = j.find("version"); it != j.end()) m->version = it->get<std::string>();
    if (auto it = j.find("nameWithBundles"); it != j.end())
        m->nameWithBundles = it->get<std::unordered_map<std::string, std::vector<std::string>>>();
    return m;
}

// The lenient reading into `m`: a version that is no string becomes none, and elements that
// are no strings become "" (a name no bundle file has). Throws when the object, its
// "version" or its "nameWithBundles" (an object of arrays) is missing.
void ReadGeneric(const std::string& text, Manifest2& m) {
    json j = json::parse(text);
    if (!j.is_object()) throw std::runtime_error("the manifest is not a JSON object");
    auto version = j.find("version");
    auto names = j.find("nameWithBundles");
    if (version == j.end()) throw std::runtime_error("the manifest has no \"version\"");
    if (names == j.end() || !names->is_object()) throw std::runtime_error("the manifest's \"nameWithBundles\" is no object");
    if (version->is_string()) m.version = version->get<std::string>();
    else m.version = std::nullopt;
    for (auto it = names->begin(); it != names->end(); ++it) {
        if (!it->is_array()) throw std::runtime_error("the bundles of \"" + it.key() + "\" are no array");
        std::vector<std::string> list;
        for (const auto& e : *it) list.push_back(e.is_string() ? e.get<std::string>() : std::string());
        m.nameWithBundles[it.key()] = std::move(list);
    }
}

}  // namespace

void ManifestAsset::Load() {
    readFailed = false;
    const std::string full = PathManager::GetActualPath("Res/" + PathManager::PlatformName() + "/" + path, isBuiltIn);
    std::optional<std::string> data;
    try {
        data = isBuiltIn ? FileHelper::ReadAllBytesInApp(full) : FileHelper::ReadAllBytes(full);
    } catch (const std::exception& e) {
        Engine::PlatformLog::Info(std::string("Manifest2 error! ") + e.what());
        readFailed = true;
        return;
    }
    if (!data) {
        Engine::PlatformLog::Info("data == null");
        return;
    }
    std::optional<std::string> text;
    try {
        text = Lz4Frame::Decode(*data);
        asset = ReadTyped(*text);
        return;
    } catch (const std::exception& e) {
        Engine::PlatformLog::Info(std::string("Manifest2 error! ") + e.what());
    }
    if (!text) {
        readFailed = true;
        return;
    }
    asset = std::make_shared<Manifest2>();
    try {
        ReadGeneric(*text, *asset);
    } catch (const std::exception& e) {
        // The empty record stays; the manifest counts as unreadable.
        asset->version = std::string();
        asset->nameWithBundles.clear();
        readFailed = true;
        Engine::PlatformLog::Info(std::string("Manifest2 error! ") + e.what());
    }
}
