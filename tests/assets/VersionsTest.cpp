/*
 * Covers reading the asset manifest and the start-up check that decides whether downloaded content
 * may be used. Versions::Initialize loads the downloaded manifest if there is one and the packaged
 * one otherwise, into static state that the lookups then read. AssetManager::Initialize builds on
 * it: it compares the manifest version and then the Version script with the application version,
 * and on a mismatch deletes the downloaded content and goes back to the packaged manifest. Tests
 * therefore write their files and set the application version before they initialize.
 */
#include <gtest/gtest.h>

#include "AssetCacheFixture.h"
#include "assets/AssetManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlatformLog.h"

namespace {

using namespace assets_test;
using Engine::LogCapture;
using Engine::LogKind;

using VersionsTest = AssetCacheFixture;

TEST_F(VersionsTest, ReadsTheManifestDownloadedCopyFirst) {
    WritePackagedManifest(ManifestJson("1.0", {{"Assets/P.png", {"p"}}}));
    Versions::Initialize();
    ASSERT_TRUE(Versions::Manifest);
    EXPECT_TRUE(Versions::isBuiltIn);
    EXPECT_EQ(Versions::Manifest->version, "1.0");

    WriteDownloadedManifest(
        R"({"version":"2.0","extra":[1,2],"nameWithBundles":{"Assets/GameAssets/UI/Icon.png":["ui","common","fonts"]}})");
    Versions::Initialize();
    EXPECT_FALSE(Versions::isBuiltIn);
    EXPECT_EQ(Versions::Manifest->version, "2.0");
    EXPECT_EQ(Versions::Manifest->GetDependencies("Assets/GameAssets/UI/Icon.png"),
              (std::vector<std::string>{"ui", "common", "fonts"}));

    // Contains accepts the path with or without the leading "Assets/", while the manifest's own
    // GetDependencies needs the full key and gives an empty list for the short one.
    EXPECT_TRUE(Versions::Contains("GameAssets/UI/Icon.png"));
    EXPECT_TRUE(Versions::Contains("Assets/GameAssets/UI/Icon.png"));
    // The entry of the packaged manifest is gone: the second Initialize replaces the record and
    // does not merge the two.
    EXPECT_FALSE(Versions::Contains("Assets/P.png"));
    EXPECT_TRUE(Versions::Manifest->GetDependencies("GameAssets/UI/Icon.png").empty());
    // Starts with content to show that the call clears the list first. An empty list alone does
    // not mean unknown: the short path returns true with no names, the unknown asset returns false
    // with no names.
    std::vector<std::string> names{"left over"};
    EXPECT_TRUE(Versions::GetDependencies("GameAssets/UI/Icon.png", names));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(Versions::GetDependencies("Assets/GameAssets/UI/Icon.png", names));
    EXPECT_EQ(names.size(), 3u);
    EXPECT_FALSE(Versions::GetDependencies("Assets/None.png", names));
    EXPECT_TRUE(names.empty());
}

// What a damaged or odd manifest file gives.
struct ReadCase {
    const char* label;
    std::string file;  // the downloaded manifest's bytes; "-" for no file at all
    bool manifest;     // a record is in use
    // Empty when the record has no string as its version, which differs from the "" of a record
    // left at its defaults.
    std::optional<std::string> version;
    size_t entries;
    bool unreadable;
    // Text that one captured Info line must contain.
    const char* log;
};

class ManifestRead : public AssetCacheFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ManifestRead, GivesTheRecordAndLogs) {
    const auto& c = GetParam();
    if (c.file != "-") WriteDownloaded(ResDir() + "manifest.json", c.file);
    LogCapture log;
    Versions::Initialize();
    // An assertion, since the checks below dereference the manifest.
    ASSERT_EQ(static_cast<bool>(Versions::Manifest), c.manifest);
    if (c.manifest) {
        EXPECT_EQ(Versions::Manifest->version, c.version);
        EXPECT_EQ(Versions::Manifest->nameWithBundles.size(), c.entries);
    }
    EXPECT_EQ(Versions::DownloadedManifestUnreadable(), c.unreadable);
    EXPECT_TRUE(log.Contains(LogKind::Info, c.log)) << c.log;
    EXPECT_FALSE(Versions::Contains("Assets/a"));
}

// Three outcomes. Bytes that do not decode as LZ4 leave no record at all. Content that decodes but
// has the wrong shape leaves an empty record with version "", even where the version itself was
// fine, as in the last case. A version that is not a string costs only the version: the entry
// stays and the file does not count as unreadable.
INSTANTIATE_TEST_SUITE_P(
    Files, ManifestRead,
    ::testing::Values(
        ReadCase{"missing", "-", false, {}, 0, false, "data == null"},
        ReadCase{"bad lz4", "not lz4 at all", false, {}, 0, true, "Manifest2 error! "},
        ReadCase{"uncompressed json", R"({"version":"1"})", false, {}, 0, true, "Manifest2 error! "},
        ReadCase{"version not a string", Lz4Compress(R"({"version":5,"nameWithBundles":{"Assets/b":["x",7]}})"), true,
                 std::nullopt, 1, false, "Manifest2 error! "},
        ReadCase{"not an object", Lz4Compress("[1,2]"), true, std::string(), 0, true, "Manifest2 error! "},
        ReadCase{"bad json", Lz4Compress("{\"version\":"), true, std::string(), 0, true, "Manifest2 error! "},
        ReadCase{"bundles not an array", Lz4Compress(R"({"version":"1","nameWithBundles":{"Assets/b":"x"}})"), true,
                 std::string(), 0, true, "Manifest2 error! "}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "bad lz4"
        // becomes "bad_lz4".
        std::string s = info.param.label;
        for (char& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// The number 7 becomes "" and is not dropped, so the names after it keep their positions.
TEST_F(VersionsTest, GenericReadingKeepsStringsAndBlanksTheRest) {
    WriteDownloadedManifest(R"({"version":null,"nameWithBundles":{"Assets/b":["x",7,"y"]}})");
    Versions::Initialize();
    ASSERT_TRUE(Versions::Manifest);
    EXPECT_FALSE(Versions::Manifest->version);
    EXPECT_EQ(Versions::Manifest->GetDependencies("Assets/b"), (std::vector<std::string>{"x", "", "y"}));
}

// The start-up check: application version, manifest version (none: no manifest file) and
// the downloaded "Version" script (none: no such script).
struct StartCase {
    const char* label;
    const char* app;
    std::optional<std::string> manifestVersion;
    std::optional<std::string> versionScript;
    // Whether the downloaded content survives the start-up.
    bool passes;
    // Whether the script check is reached; a failed manifest check ends the sequence before it.
    bool luaChecked;
};

class StartUpCheck : public AssetCacheFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUpCheck, DeletesDownloadedContentOnlyWhenAVersionDisagrees) {
    const auto& c = GetParam();
    Engine::Application::SetVersion(c.app);
    // The two manifests list different assets, P.png here and D.png in the downloaded one, so the
    // lookups at the end tell which is in use.
    WritePackagedManifest(ManifestJson("packaged", {{"Assets/P.png", {"p"}}}));
    if (c.manifestVersion) WriteDownloadedManifest(ManifestJson(*c.manifestVersion, {{"Assets/D.png", {"d"}}}));
    if (c.versionScript) WriteDownloaded("Src/Version.lua", *c.versionScript);
    // Two probes present in each case: Audio is removed when a check fails, AssetPacker has to
    // survive either way.
    WriteDownloaded("Audio/bank.bnk", "bank");
    WriteDownloaded("AssetPacker/keep.txt", "kept");

    LogCapture log;
    AssetManager::Initialize();

    EXPECT_EQ(log.Contains("CheckLuaVersion "), c.luaChecked);
    EXPECT_EQ(fs::exists(downloaded / "Audio"), c.passes);
    EXPECT_EQ(fs::exists(downloaded / "Src"), c.passes && c.versionScript.has_value());
    EXPECT_TRUE(fs::exists(downloaded / "AssetPacker/keep.txt"));
    EXPECT_EQ(log.Contains(LogKind::Info, "Versions.ClearDownload"), !c.passes);
    ASSERT_TRUE(Versions::Manifest);
    if (c.passes && c.manifestVersion) {
        EXPECT_FALSE(Versions::isBuiltIn);
        EXPECT_TRUE(Versions::Contains("Assets/D.png"));
    } else {
        EXPECT_TRUE(Versions::isBuiltIn);
        EXPECT_TRUE(Versions::Contains("Assets/P.png"));
    }
}

// An empty manifest version passes against any application version here. The script must hold the
// application version followed by a dot: for 2.0, "2.0.17" matches and "2.01" does not. Manifest
// versions are compared with regard to case, so 2.0A is not 2.0a. A missing script passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpCheck,
    ::testing::Values(StartCase{"check off, version 0 script", "2.0", "", "local Version = \"0\"", true, true},
                      StartCase{"both match", "2.0", "2.0", "local Version = \"2.0.17\"", true, true},
                      StartCase{"script version without the dot", "2.0", "2.0", "local Version = \"2.01\"", false, true},
                      StartCase{"older manifest", "2.0", "1.9", "local Version = \"2.0.17\"", false, false},
                      StartCase{"manifest version differs in case", "2.0a", "2.0A", "2.0a.1", false, false},
                      StartCase{"no Version script", "2.0", "2.0", std::nullopt, true, true}),
    [](const auto& info) {
        std::string s = info.param.label;
        for (char& ch : s)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// The checks can be called one by one: the script check passes although the manifest check before
// it failed. The log texts are fixed to the letter, including "false" in one and "True" in the
// other.
TEST_F(VersionsTest, LogLinesOfTheChecks) {
    Engine::Application::SetVersion("2.0");
    WriteDownloadedManifest(ManifestJson("1.9", {}));
    Versions::Initialize();
    LogCapture log;
    EXPECT_FALSE(AssetManager::CheckResVersion());
    EXPECT_TRUE(log.Contains(LogKind::Info, "CheckResVersion false!  Versions.Manifest.version:1.9,Application.version:2.0"));
    WriteDownloaded("Src/Version.lua", "v=2.0.3");
    EXPECT_TRUE(AssetManager::CheckLuaVersion());
    EXPECT_TRUE(log.Contains(LogKind::Info, "CheckLuaVersion True!  Lua Version:v=2.0.3,Application.version:2.0"));
}

TEST_F(VersionsTest, DamagedDownloadedVersionScriptFailsTheCheckInsteadOfThrowing) {
    Engine::Application::SetVersion("2.0");
    WritePackagedManifest(ManifestJson("2.0", {}));
    // What follows the prefix is no LZ4 frame, so loading the script fails. That counts as a
    // version mismatch, and the downloaded Src is deleted like outdated content.
    WriteDownloaded("Src/Version.txt", ZeroPrefix() + "broken frame");
    LogCapture log;
    EXPECT_NO_THROW(AssetManager::Initialize());
    EXPECT_TRUE(log.Contains(LogKind::Info, "CheckLuaVersion False!"));
    EXPECT_FALSE(fs::exists(downloaded / "Src"));
    EXPECT_TRUE(Versions::isBuiltIn);
}

TEST_F(VersionsTest, UnreadableDownloadedManifestFallsBackToThePackagedContent) {
    Engine::Application::SetVersion("2.0");
    WritePackagedManifest(ManifestJson("2.0", {{"Assets/P.png", {"p"}}}));
    // This script fits version 2.0, so the damaged manifest is the only reason left for the
    // fallback.
    WriteDownloaded("Src/Version.lua", "2.0.1");
    WriteDownloaded(ResDir() + "manifest.json", "garbage");
    AssetManager::Initialize();
    EXPECT_FALSE(fs::exists(downloaded / "Res"));
    EXPECT_TRUE(Versions::isBuiltIn);
    EXPECT_TRUE(Versions::Contains("Assets/P.png"));
    // The flag describes the latest read: once the damaged file is deleted and the packaged
    // manifest loaded, it is false again.
    EXPECT_FALSE(Versions::DownloadedManifestUnreadable());
}

TEST_F(VersionsTest, InitializeEmptiesTheCachesAndClosesTheBundles) {
    WritePackagedManifest(ManifestJson("", {{"Assets/A.txt", {"x"}}}));
    WritePackaged(ResDir() + "x", BundleFile({{"Assets/A.txt", {"TextFile", "a"}}}));
    WritePackaged("Src/Version.lua", "local Version = \"0\"");
    Versions::Initialize();
    // The asset and its bundle are held across Initialize, so the bundle is closed by that call
    // and not because its last reference went away.
    auto a = Asset::Load("Assets/A.txt", "Object");
    auto bundle = a->assetBundle();
    ASSERT_TRUE(bundle);
    AssetManager::Initialize();
    EXPECT_TRUE(Asset::Cache().empty());
    EXPECT_TRUE(Asset::BundleCache().empty());
    EXPECT_FALSE(bundle->IsAlive());
    EXPECT_TRUE(a->asset->IsAlive());  // loaded objects are kept
    // A new object is expected, since the cache was emptied. The old one is still held, so the two
    // cannot share an address by chance.
    EXPECT_NE(Asset::Load("Assets/A.txt", "Object"), a);
}

}  // namespace
