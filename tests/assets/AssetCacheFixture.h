#pragma once
// The assets fixture plus a fresh engine loop on a manual clock, empty asset caches, and
// helpers that write a bundle manifest and bundle files.
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AssetsFixture.h"
#include "assets/Asset.h"
#include "assets/ManifestAsset.h"
#include "assets/Versions.h"
#include "core/log/LogUtil.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Loop.h"
#include "platform/engine/Time.h"

namespace assets_test {

using Entries = std::vector<std::pair<std::string, Engine::AssetBundle::Entry>>;

// A bundle file as the content build writes it: the 89-byte prefix, then the bundle.
inline std::string BundleFile(const Entries& entries) { return ZeroPrefix() + Engine::AssetBundle::Write(entries); }

inline std::string ManifestJson(const std::string& version,
                                const std::vector<std::pair<std::string, std::vector<std::string>>>& assets) {
    nlohmann::json j;
    j["version"] = version;
    j["nameWithBundles"] = nlohmann::json::object();
    for (const auto& [path, names] : assets) j["nameWithBundles"][path] = names;
    return j.dump();
}

class AssetCacheFixture : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        clock = std::make_shared<Engine::ManualClock>(Engine::ManualClock::SleepMode::Advance, false);
        Engine::Time::SetClock(clock);
        Logger::Loggable = true;
    }
    void TearDown() override {
        Logger::Loggable = false;
        AssetsFixture::TearDown();
    }

    static std::string ResDir() { return "Res/Android/"; }
    void WriteDownloadedManifest(const std::string& json) { WriteDownloaded(ResDir() + "manifest.json", Lz4Compress(json)); }
    void WritePackagedManifest(const std::string& json) { WritePackaged(ResDir() + "manifest.json", Lz4Compress(json)); }
    void WritePackagedBundle(const std::string& name, const Entries& entries) {
        WritePackaged(ResDir() + name, BundleFile(entries));
    }
    // Text assets named by their asset paths.
    static Entries Texts(const std::vector<std::string>& paths) {
        Entries e;
        for (const auto& p : paths) e.push_back({p, {"TextFile", "text of " + p}});
        return e;
    }

    // Moves real time to t and runs a frame of no length.
    void FrameAt(double t) {
        clock->Advance(t - clock->Now());
        Engine::Loop::RunFrame(0);
    }

    std::shared_ptr<Engine::ManualClock> clock;
};

}  // namespace assets_test
