/*
 * Drives the asset facade from one Lua script, so names, arguments and return values are checked
 * as scripts see them. The fixture writes a bundle and a manifest, registers three sets of
 * bindings in one Lua state, and a runner turns a Lua error into a test failure. The steps share
 * one asset cache, so the counts asserted depend on the loads and releases before them.
 */
#include <gtest/gtest.h>

#include "AssetCacheFixture.h"
#include "assets/AssetManager.h"
#include "assets/AssetsBindings.h"
#include "core/scene/SceneBindings.h"
#include "platform/engine/PlatformLog.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/LuaEnv.h"

namespace {

using namespace assets_test;
using Engine::Lua::LuaEnv;
using Engine::Lua::LuaException;

class AssetFacadeBindingsTest : public AssetCacheFixture {
protected:
    void SetUp() override {
        AssetCacheFixture::SetUp();
        // The manager is reached through static calls and its state can outlive a test, so it is
        // reset here and again in TearDown.
        AssetManager::ResetForTests();
        Entries e = Texts({"Assets/GameAssets/A.asset"});
        e.push_back({"Assets/GameAssets/Crate.prefab", {"ObjectTemplate", "name Crate\n"}});
        WritePackagedBundle("b", e);
        // Both paths lead to bundle b. The text entry is needed as well as the template, so that
        // the script can see Instantiate refuse it.
        WritePackagedManifest(ManifestJson("", {{"Assets/GameAssets/A.asset", {"b"}},
                                                {"Assets/GameAssets/Crate.prefab", {"b"}}}));
        WritePackaged("Src/Version.lua", "local Version = \"0\"");
        Engine::Lua::RegisterEngineSceneBindings(env);
        RegisterSceneBindings(env);
        RegisterAssetsBindings(env);
    }
    void TearDown() override {
        AssetManager::ResetForTests();
        AssetCacheFixture::TearDown();
    }
    // A failed Lua assert raises and ends the chunk, so the first failure hides any later ones.
    void Run(const std::string& code) {
        try {
            env.DoString(code);
        } catch (const LuaException& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Members are destroyed in reverse order, so the log capture outlives the Lua state.
    Engine::LogCapture log;
    LuaEnv env;
};

// A released asset stays in Asset.Cache with a count of zero, which is why the script can still
// index it. A second AutoReleaseAsset call on the holder returns the component it already has,
// with its path changed to Assets/X. Assigning false to IsAudioInit makes it true.
TEST_F(AssetFacadeBindingsTest, ScriptsLoadCopyReleaseAndRecord) {
    Run(R"LUA(
        AssetManager.Initialize()
        AssetManager.BeginRecording()
        local a = AssetManager.Load("GameAssets/A.asset")
        assert(a ~= nil and Asset.Cache["Assets/GameAssets/A.asset"].refer.count == 1)
        AssetManager.UnLoad("GameAssets/A.asset")
        assert(Asset.Cache["Assets/GameAssets/A.asset"].refer.count == 0)

        local copy = AssetManager.Instantiate("GameAssets/Crate.prefab", 1, 2, 3, 0, 0, 0, 1)
        assert(copy.name == "Crate(Clone)")
        local rel = copy:FindComponent(AutoReleaseAsset)
        assert(rel.Path == "Assets/GameAssets/Crate.prefab")
        Engine.Object.DestroyNow(copy)
        assert(Asset.Cache["Assets/GameAssets/Crate.prefab"].refer.count == 0)

        local go = Engine.SceneObject("holder")
        local r = go:AutoReleaseAsset("GameAssets/A.asset")
        assert(r.Path == "Assets/GameAssets/A.asset")
        assert(SceneNodeExtension.AutoReleaseAsset(go, "X") == r and r.Path == "Assets/X")

        local ok, err = pcall(AssetManager.Instantiate, "GameAssets/A.asset")
        assert(not ok and tostring(err):find("not an object template"), tostring(err))

        assert(AssetManager.Exists("GameAssets/A.asset"))
        assert(AssetManager.IsAudioInit == false)
        AssetManager.IsAudioInit = false  -- any value sets it
        AssetManager.IsAudioInit = false
        assert(AssetManager.IsAudioInit == true)
        assert(AssetsPathUtil.GetScriptPath("Module.Fight.X") == "Src/Module/Fight/X.lua")
        local p = AssetPacketEntity("GameAssets/A", AssetTypeEnum.Texture)
        assert(p.LoaderMode == LoaderMode.Async and #p.AssetList == 1 and p.AssetList[1].Priority == 1)
        assert(AssetManager.tempLoadResDictionary["Assets/GameAssets/A.asset"] == 1)
        AssetManager.EndRecording()
        assert(AssetManager.UnZipHotUpdate("nothing.pkg", "out") == false)
        AssetManager.Clear()
        assert(AssetPacker.RoundToNearestPositivePowerOfTwo(1000) == 1024)
        local m = Engine.AtlasBake.Material("m")
        assert(m.name == "m" and m:GetTexture(AssetPacker.MainTex) == nil)
        assert(AssetPacker.Instance.useCache == true)
    )LUA");
}

}  // namespace
