/*
 * Runs Lua scripts against the asset cache and the engine's bundles to check what the bindings
 * expose. SetUp writes the files and registers both sets of bindings; each script then makes its
 * own assertions, and the first test also reads back from C++ what its script set and logged.
 */
#include <gtest/gtest.h>

#include "AssetCacheFixture.h"
#include "assets/AssetsBindings.h"
#include "platform/engine/PlatformLog.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/LuaEnv.h"
#include "support/LuaScripts.h"

namespace {

using namespace assets_test;
using Engine::Lua::LuaEnv;

class AssetCacheBindingsTest : public LuaTest::Scripts<AssetCacheFixture> {
protected:
    void SetUp() override {
        AssetCacheFixture::SetUp();
        // Lost.txt names the bundle nope, which is not written, so loading that bundle gives the
        // script nil while its cache entry is still counted.
        WritePackagedManifest(ManifestJson("", {{"Assets/A.txt", {"x"}}, {"Assets/Lost.txt", {"nope"}}}));
        WritePackagedBundle("x", Texts({"Assets/A.txt"}));
        WritePackaged("Src/Version.lua", "local Version = \"0\"");
        Engine::Lua::Require(env, &Engine::Lua::RegisterEngineSceneBindings);
        Engine::Lua::Require(env, &RegisterAssetsBindings);
    }
    // A member, so it captures from before SetUp until the test ends, including what the script's
    // calls log.
    Engine::LogCapture log;
};

TEST_F(AssetCacheBindingsTest, ScriptsReachTheCacheTheManifestAndTheCheck) {
    // Two loads bring the count to 2; the release by path and e:Release() each take one back,
    // which puts the entry in Unused. Versions.Clear() later empties the caches, so the checks of
    // cached entries have to come before it. The sub(-14) compares the 14 characters of
    // "/Res/Android/x".
    Run(R"(
        AssetManager.Initialize()
        assert(Versions.isBuiltIn == true and Versions.Manifest.version == "")
        assert(Versions.Contains("A.txt") and Versions.Manifest:Contains("Assets/A.txt"))
        local ok, names = Versions.GetDependencies("Assets/A.txt")
        assert(ok == true and #names == 1 and names[1] == "x")
        ok, names = Versions.GetDependencies("Assets/B.txt")
        assert(ok == false)
        assert(#Versions.Manifest:GetDependencies(nil) == 0)

        local e = Asset.Load("Assets/A.txt", "TextFile")
        assert(e.refer.count == 1 and e.IsUsing and e.path == "Assets/A.txt" and e.type == "TextFile")
        assert(e.asset ~= nil and e.assetBundle ~= nil)
        assert(e.dependencies[1] == Asset.BundleCache["x"])
        assert(Asset.Cache["Assets/A.txt"] == e)
        assert(Asset.Load("Assets/A.txt") == e and e.refer.count == 2)
        Asset.ReleaseBundledAsset("Assets/A.txt")
        e:Release()
        assert(e.refer.unused and #Asset.Unused == 1 and Asset.Unused[1] == e)
        assert(Asset.LoadBundle("nope") == nil and Asset.BundleCache["nope"].refer.count == 1)

        Loadable.WaitUnloadTime = 10
        assert(Loadable.WaitUnloadTime == 10)
        assert(Updater.busy == true and Updater.maxUpdateTimeSlice == 0)
        Versions.SimulationMode = true
        assert(Versions.SimulationMode == true)
        assert(Bundle.GetActualPath("x"):sub(-14) == "/Res/Android/x")
        Versions.Clear()
        assert(next(Asset.Cache) == nil and #Asset.Unused == 0)
        assert(AssetManager.CheckResVersion() == true and AssetManager.CheckLuaVersion() == true)
    )");
    EXPECT_EQ(Loadable::WaitUnloadTime, 10.0f);
    EXPECT_TRUE(log.Contains("CheckLuaVersion True!"));
}

TEST_F(AssetCacheBindingsTest, EngineBundlesFromScripts) {
    // Offset 89 skips the prefix that the fixture puts before each bundle. After Unload(true) a
    // load through b raises a Lua error, which pcall turns into false.
    Run(R"(
        local b = Engine.AssetBundle.OpenFile(Bundle.GetActualPath("x"), 0, 89)
        assert(b ~= nil and b:Contains("Assets/A.txt"))
        assert(b:AssetNames()[1] == "Assets/A.txt")
        assert(b:LoadAsset("Assets/A.txt", "TextFile").name == "A")
        assert(b:LoadAsset("Assets/A.txt", "SpriteAtlas") == nil)
        assert(#Engine.AssetBundle.AllOpen() == 1)
        b:Unload(true)
        assert(#Engine.AssetBundle.AllOpen() == 0)
        local ok, err = pcall(b.LoadAsset, b, "Assets/A.txt")
        assert(not ok)
    )");
}

}  // namespace
