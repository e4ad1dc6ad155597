/*
 * Holds the manifest in use as static state and answers dependency questions from it. Initialize
 * fills that state, and until it has found a manifest the queries report that no path is
 * contained. Clear works on the caches in memory, whereas ClearDownload works on the disk and
 * leaves the loaded manifest as it is.
 */
#include "assets/Versions.h"

#include <filesystem>

#include "assets/Asset.h"
#include "assets/ManifestAsset.h"
#include "assets/PathManager.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/ResetRegistry.h"

namespace {
bool g_downloadedUnreadable = false;
}

void Versions::Initialize() {
    auto reader = ManifestAsset::Creator("manifest.json");
    reader->Load();
    // The result replaces the old manifest even when it is null, so a failed reload does not leave
    // the previous one in use.
    Manifest = reader->asset;
    isBuiltIn = reader->isBuiltIn;
    // A failed read of the packaged copy does not set this flag.
    g_downloadedUnreadable = reader->readFailed && !reader->isBuiltIn;
}

void Versions::Clear() { Asset::ClearCache(); }

void Versions::ClearDownload() {
    // Deleting is only ever done inside a persistent folder apart from the packaged one: one that
    // is, holds or lies inside the packaged folder would take the content with it.
    const std::string root = PathManager::DownloadDataPath();
    const std::string content = PathManager::PlayerDataPath();
    // An empty root is refused first because joining would turn "Src" into "/Src", at the top of
    // the file system. With no packaged folder set there is nothing to overlap.
    if (root.empty() || (!content.empty() && PathManager::FoldersOverlap(root, content))) {
        Engine::PlatformLog::Error("Versions.ClearDownload: the persistent folder \"" + root +
                                   "\" is not apart from the packaged folder \"" + content + "\"; nothing is deleted");
        return;
    }
    try {
        // The throwing overloads are used on purpose of the catch below: the first failure leaves
        // the loop, so an error at "Audio" means "Res" is not tried.
        for (const char* name : {"Src", "Audio", "Res"}) {
            std::filesystem::path folder = PathManager::GetDownloadDataPath(name);
            if (std::filesystem::is_directory(folder)) std::filesystem::remove_all(folder);
        }
    } catch (...) {
        // Reports nothing, as callers expect; the remaining folders stay.
    }
}

bool Versions::Contains(const std::string& path) { return Manifest && Manifest->Contains(path); }

bool Versions::GetDependencies(const std::string& path, std::vector<std::string>& names) {
    if (Contains(path)) {
        names = Manifest->GetDependencies(path);
        return true;
    }
    names.clear();
    return false;
}

bool Versions::DownloadedManifestUnreadable() { return g_downloadedUnreadable; }

void Versions::ResetForTests() {
    isBuiltIn = false;
    Manifest = nullptr;
    SimulationMode = false;
    g_downloadedUnreadable = false;
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Versions", Engine::ResetRegistry::Stage::System,
                                             &Versions::ResetForTests);
}  // namespace
