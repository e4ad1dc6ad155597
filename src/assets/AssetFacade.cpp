// The asset facade: assets by path, sprite atlases, raw files, UI packages, preload records
// and the restart. The script loader and the start-up check are in AssetManager.cpp, hot
// updates in HotUpdate.cpp.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "assets/Asset.h"
#include "assets/AssetManager.h"
#include "assets/AutoReleaseAsset.h"
#include "assets/FileHelper.h"
#include "assets/JorvaneAndroidPlugin.h"
#include "assets/PathManager.h"
#include "assets/Versions.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/java/AndroidPlayer.h"
#include "platform/java/JavaBridge.h"
#include "platform/engine/ResetRegistry.h"

namespace {
// Main thread only, except the lock; never destroyed at exit.
struct State {
    // Held by LoadByteFile and handed out by Locker(). A std::mutex is not recursive, so a thread
    // that holds it must not call LoadByteFile.
    std::mutex locker;
    // Used as a set: the keys are the recorded paths and the value is 1.
    std::map<std::string, int> tempLoadResDictionary;
    // Keyed by the path as the caller wrote it, not the normalized one. An entry stands for one
    // reference on the asset cache, which UnloadAllSpriteAtlas gives back.
    std::map<std::string, std::shared_ptr<Engine::SpriteAtlas>> spriteAtlasMap;
    bool isRecording = false;
    bool isAudioInit = false;
};
// Built on first use, so it is ready whatever order the static initialisers run in.
State& S() {
    static auto* s = new State;
    return *s;
}

// Callers record before they load, so a path whose loading fails is noted as well. Loading a path
// twice leaves one key.
void Record(const std::string& path) {
    if (S().isRecording) S().tempLoadResDictionary[path] = 1;
}

// Common path of the Instantiate overloads; make is the one step in which they differ. It runs
// before Copy returns, so the lambdas may capture their caller's arguments by reference.
std::shared_ptr<Engine::SceneObject> Copy(
    std::string url, const std::function<std::shared_ptr<Engine::SceneObject>(const Engine::ObjectTemplate&)>& make) {
    std::string path = AssetManager::Normalize(std::move(url));
    Record(path);
    auto entry = Asset::Load(path, "ObjectTemplate");
    // original refers to the asset that entry holds, so entry must stay in scope until make has
    // run.
    const auto& original = Engine::ObjectTemplate::Require(entry ? entry->asset : nullptr);
    auto copy = make(original);
    // Gets the normalized path because that is the key under which Asset::Load cached the entry; a
    // release under the raw url could miss it.
    AutoReleaseAsset::Attach(*copy, path);
    return copy;
}

// A string literal of Lua: quotes, backslashes and control characters escaped.
std::string LuaQuoted(const std::string& s) {
    std::string out = "\"";
    // unsigned char matters: as signed values, bytes from 0x80 up would be negative and pass the
    // test for control characters. This way UTF-8 text goes through unchanged.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            // Three digits, so a digit after the escape is not read as part of it.
            char esc[5];
            // Byte 1 followed by the character 2 becomes \0012, which Lua reads as byte 1 and then
            // 2; the short form \12 would be a line feed. The buffer holds the backslash, three
            // digits and the terminating zero.
            std::snprintf(esc, sizeof esc, "\\%03u", static_cast<unsigned>(c));
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}
}  // namespace

// "GameAssets/a.png" becomes "Assets/GameAssets/a.png", while a path that already starts with
// "Assets/" stays as it is. Applying it twice is therefore harmless, and both spellings share one
// cache entry.
std::string AssetManager::Normalize(std::string path) {
    if (path.rfind("Assets/", 0) != 0) path.insert(0, "Assets/");
    return path;
}

std::mutex& AssetManager::Locker() { return S().locker; }

// Takes one reference on the entry, to be given back by UnLoad with the same path. The result is
// null when the entry has no asset.
std::shared_ptr<Engine::Object> AssetManager::Load(std::string assetUrl) {
    std::string path = Normalize(std::move(assetUrl));
    Record(path);
    auto entry = Asset::Load(path, Engine::AssetBundle::AnyType);
    return entry ? entry->asset : nullptr;
}

void AssetManager::UnLoad(std::string assetUrl) { Asset::ReleaseBundledAsset(Normalize(std::move(assetUrl))); }

std::shared_ptr<Engine::SceneObject> AssetManager::Instantiate(std::string assetUrl) {
    return Copy(std::move(assetUrl), [](const Engine::ObjectTemplate& t) { return t.Instantiate(); });
}

std::shared_ptr<Engine::SceneObject> AssetManager::Instantiate(std::string assetUrl, Engine::Transform* parent,
                                                               bool instantiateInWorldSpace) {
    return Copy(std::move(assetUrl),
                [&](const Engine::ObjectTemplate& t) { return t.Instantiate(parent, instantiateInWorldSpace); });
}

std::shared_ptr<Engine::SceneObject> AssetManager::Instantiate(std::string assetUrl, Engine::Transform* parent) {
    return Instantiate(std::move(assetUrl), parent, false);
}

std::shared_ptr<Engine::SceneObject> AssetManager::Instantiate(std::string assetUrl, float x, float y, float z,
                                                               float qx, float qy, float qz, float qw) {
    return Copy(std::move(assetUrl), [&](const Engine::ObjectTemplate& t) {
        return t.Instantiate(Engine::Vector3{x, y, z}, Engine::Quaternion{qx, qy, qz, qw});
    });
}

// A hit returns the stored atlas without touching the reference count, so repeated calls for one
// path need a single release.
std::shared_ptr<Engine::SpriteAtlas> AssetManager::LoadSpriteAtlas(const std::string& path) {
    auto& map = S().spriteAtlasMap;
    if (auto it = map.find(path); it != map.end()) return it->second;
    auto atlas = std::dynamic_pointer_cast<Engine::SpriteAtlas>(Load(path));
    // A null result is not stored, so the next call for that path tries Load again.
    if (atlas) map[path] = atlas;
    return atlas;
}

void AssetManager::UnloadAllSpriteAtlas() {
    // Taken out first, so the shared map is already empty while the releases run. The clear is
    // needed because a moved-from map has no guaranteed content.
    auto map = std::move(S().spriteAtlasMap);
    S().spriteAtlasMap.clear();
    for (const auto& [path, atlas] : map) UnLoad(path);
}

const std::map<std::string, std::shared_ptr<Engine::SpriteAtlas>>& AssetManager::spriteAtlasMap() {
    return S().spriteAtlasMap;
}

bool AssetManager::Exists(std::string relativePath) {
    // Narrower than Normalize: a path such as "Src/Version.lua" is looked up as given. The
    // manifest is asked first, then the download folder, then the installed package.
    if (relativePath.rfind("GameAssets/", 0) == 0) relativePath.insert(0, "Assets/");
    if (Versions::Contains(relativePath)) return true;
    std::error_code ec;
    if (std::filesystem::is_regular_file(PathManager::GetDownloadDataPath(relativePath), ec)) return true;
    return JorvaneAndroidPlugin::IsAssetExists(relativePath);
}

std::optional<std::string> AssetManager::LoadByteFile(const std::string& filePath) {
    std::lock_guard lock(S().locker);
    bool isBuiltIn = false;
    // Sets isBuiltIn, which picks the reader: packaged files go through ReadAllBytesInApp, others
    // through ReadAllBytes.
    const std::string full = PathManager::GetActualPath(filePath, isBuiltIn);
    if (isBuiltIn) return FileHelper::ReadAllBytesInApp(full);
    return FileHelper::ReadAllBytes(full);
}

// The path is used as given. A missing file, a directory and an error all give 0, the same as an
// empty file.
int64_t AssetManager::GetFileSize(const std::string& path) {
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return 0;
        auto n = std::filesystem::file_size(path, ec);
        return ec ? 0 : static_cast<int64_t>(n);
    } catch (...) {
        return 0;
    }
}

void AssetManager::ClearAssets() {
    UnloadAllSpriteAtlas();
    Versions::Clear();
}

void AssetManager::Clear() {
    ClearAssets();
    Engine::UiKit::UIPackage::RemoveAllPackages();
    Engine::AssetBundle::UnloadAll(false);
    // An optional callback, run last, after the assets, packages and bundles have been dealt with.
    if (QuitFight) QuitFight();
}

std::shared_ptr<Engine::UiKit::UIPackage> AssetManager::AddPackage(const std::string& descFilePath) {
    return Engine::UiKit::UIPackage::AddPackage(descFilePath, &AssetManager::loadUIPackage);
}

std::shared_ptr<Engine::Object> AssetManager::loadUIPackage(const std::string& name, const std::string& extension,
                                                            const std::string& /*type*/,
                                                            Engine::UiKit::DestroyMethod& destroyMethod) {
    destroyMethod = Engine::UiKit::DestroyMethod::Unload;
    // Joined without a separator, so extension must bring its own dot. Going through Load means
    // that package resources are cached, counted and recorded like other assets.
    return Load(name + extension);
}

bool AssetManager::IsAudioInit() { return S().isAudioInit; }
void AssetManager::SetIsAudioInit(bool /*value*/) { S().isAudioInit = true; }

void AssetManager::BeginRecording() {
    S().isRecording = true;
    S().tempLoadResDictionary.clear();
}

// Discards the recorded paths, so SaveRecord has to be called before this.
void AssetManager::EndRecording() {
    S().tempLoadResDictionary.clear();
    S().isRecording = false;
}

bool AssetManager::isRecording() { return S().isRecording; }
const std::map<std::string, int>& AssetManager::tempLoadResDictionary() { return S().tempLoadResDictionary; }

std::string AssetManager::PreloadRecordText(const std::map<std::string, int>& paths) {
    std::vector<std::string> lines;
    for (const auto& [p, one] : paths) {
        std::string path = p;
        // Done before the filter so that a path written with backslashes matches the folder names
        // too. A folder name needs a slash on both sides: "Assets/UI/a" is skipped,
        // "Assets/GameUI/a" is kept.
        std::replace(path.begin(), path.end(), '\\', '/');
        if (path.find("/UI/") != std::string::npos || path.find("/Heroes/") != std::string::npos ||
            path.find("/Camera/") != std::string::npos || path.find("/Rocketeer/") != std::string::npos)
            continue;
        lines.push_back(std::move(path));
    }
    // The map was sorted with the original separators, and replacing them can change the order: a
    // backslash sorts after capital letters, a slash before them.
    std::sort(lines.begin(), lines.end());  // byte order
    std::string text = "local data = {\n";
    for (const auto& l : lines) text += "    " + LuaQuoted(l) + ",\n";
    return text + "}\nreturn data\n";
}

void AssetManager::SaveRecord(int64_t battleId) {
    const std::string folder = PathManager::GetPlayerDataPath("Src/Common/Config/Preload");
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/Preload" + std::to_string(battleId) + ".lua";
    const std::string text = PreloadRecordText(S().tempLoadResDictionary);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Tested after close because buffered bytes may fail to reach the disk as late as the final
    // flush. A failed open ends up here as well.
    if (!out) throw std::filesystem::filesystem_error("SaveRecord: cannot write", file, std::make_error_code(std::errc::io_error));
}

void AssetManager::RestartGame() {
    using namespace Engine::Java;
    constexpr std::int32_t FLAG_ACTIVITY_NEW_TASK = 0x10000000;
    // Android honours the clear-task flag just in combination with the new-task flag, so the two
    // are set together.
    constexpr std::int32_t FLAG_ACTIVITY_CLEAR_TASK = 0x00008000;
    JavaClass player(AndroidPlayer::ClassName);
    JavaInstance activity(player.GetStatic<JavaObject>("currentActivity"));
    JavaInstance packageManager(activity.Call<JavaObject>("getPackageManager"));
    JavaInstance intent(packageManager.Call<JavaObject>("getLaunchIntentForPackage", Engine::Application::identifier()));
    intent.Call<JavaValue>("setFlags", FLAG_ACTIVITY_NEW_TASK | FLAG_ACTIVITY_CLEAR_TASK);
    activity.Call("startActivity", intent.object());
    activity.Call("finish");
    JavaClass process("android.os.Process");
    // Has to be last, since nothing after it runs. Ending the process drops all native state, so
    // the new start begins with fresh statics.
    process.CallStatic("killProcess", process.CallStatic<std::int32_t>("myPid"));
}

void AssetManager::ResetForTests() {
    S().tempLoadResDictionary.clear();
    // Dropped without UnLoad, so no reference counts change here.
    S().spriteAtlasMap.clear();
    S().isRecording = false;
    S().isAudioInit = false;
    QuitFight = nullptr;
    Engine::UiKit::UIPackage::RemoveAllPackages();
}

namespace {
// Constructed during static initialisation, which enters ResetForTests in the registry without a
// call from elsewhere.
const Engine::ResetRegistry::Join kResetJoin0("AssetManager", Engine::ResetRegistry::Stage::System, &AssetManager::ResetForTests);
}  // namespace
