/*
 * Exercises the native asset facade against real bundle, manifest and loose files written by the
 * fixture. Most tests load or instantiate through AssetManager and then read the reference count
 * in the shared cache, which shows who still owes a release. Others follow the recorded preload
 * list, the lookup order of loose files, the teardown done by Clear and the Java calls of a
 * restart. The last ones cover path building, packets and map templates that name an asset.
 */
#include <gtest/gtest.h>

#include "AssetCacheFixture.h"
#include "assets/AssetEntities.h"
#include "assets/AssetManager.h"
#include "assets/AssetsPathUtil.h"
#include "assets/AutoReleaseAsset.h"
#include "battlefield/map/MapComponent.h"
#include "battlefield/map/MapTemplate.h"
#include "core/composition/Main.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SpriteAtlasRequests.h"
#include "platform/java/AndroidPlayer.h"
#include "platform/java/JavaBridge.h"
#include "platform/packages/uikit/UIPackage.h"

namespace {

using namespace assets_test;
using Engine::SceneObject;

// Binary mode keeps line ends as they were written, so the text can be compared exactly. A file
// that can't be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns -1 when the cache has no entry, which keeps that apart from 0, an entry that was
// released but is still cached. Using find means that asking doesn't add an entry.
int Count(const std::string& path) {
    auto it = Asset::Cache().find(path);
    return it == Asset::Cache().end() ? -1 : it->second->refer.count;
}

class AssetFacadeTest : public AssetCacheFixture {
protected:
    // The bundle and manifest are written before Versions::Initialize, so a test can load straight
    // away.
    void SetUp() override {
        AssetCacheFixture::SetUp();
        AssetManager::ResetForTests();
        Entries e = Texts({"Assets/GameAssets/A.asset", "Assets/GameAssets/Heroes/H.asset"});
        e.push_back({"Assets/Map/M.asset", {"BakeResultsAsset", R"({"resVersion": 3})"}});
        e.push_back({"Assets/GameAssets/Crate.prefab", {"ObjectTemplate", "name Crate\nposition 1 2 3\nchild Lid 0 1 0\n"}});
        e.push_back({"Assets/GameAssets/Arts/Atlas/Icons/Icons.spriteatlas", {"SpriteAtlas", "spriteatlas 1\ntag Icons\nsprite Coin 0 0 16 16\n"}});
        WritePackagedBundle("b", e);
        // Only.asset is listed here but has no entry in bundle b, which gives the Exists test a
        // path known to the manifest alone.
        WritePackagedManifest(ManifestJson("", {{"Assets/GameAssets/A.asset", {"b"}},
                                                {"Assets/GameAssets/Heroes/H.asset", {"b"}},
                                                {"Assets/GameAssets/Crate.prefab", {"b"}},
                                                {"Assets/Map/M.asset", {"b"}},
                                                {"Assets/GameAssets/Arts/Atlas/Icons/Icons.spriteatlas", {"b"}},
                                                {"Assets/GameAssets/Only.asset", {"b"}}}));
        Versions::Initialize();
    }
    // The atlas handler that one test adds is registered through a static call, so it is cleared
    // here along with the manager's state.
    void TearDown() override {
        AssetManager::ResetForTests();
        Engine::SpriteAtlasRequests::ResetForTests();
        AssetCacheFixture::TearDown();
    }
    Engine::LogCapture log;
};

TEST_F(AssetFacadeTest, PrefixedAndUnprefixedPathsShareOneEntry) {
    auto a = AssetManager::Load("GameAssets/A.asset");
    auto b = AssetManager::Load("Assets/GameAssets/A.asset");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // Both spellings lead to the same key, so two loads make 2, and one release under each
    // spelling brings it back to 0.
    EXPECT_EQ(Count("Assets/GameAssets/A.asset"), 2);
    AssetManager::UnLoad("GameAssets/A.asset");
    AssetManager::UnLoad("Assets/GameAssets/A.asset");
    EXPECT_EQ(Count("Assets/GameAssets/A.asset"), 0);
    // A path the manifest lacks loads nothing but counts as taken.
    EXPECT_FALSE(AssetManager::Load("Missing.asset"));
    // The null result still holds a reference, so a caller has to balance a failed load with
    // UnLoad as well.
    EXPECT_EQ(Count("Assets/Missing.asset"), 1);
}

// Six calls touch three paths, so the record holds 3 keys. The saved list has two, because the one
// under Heroes is filtered out on saving and not on recording.
TEST_F(AssetFacadeTest, RecordingKeepsEachPathOnceAndSavesTheFilteredSortedList) {
    AssetManager::BeginRecording();
    for (int i = 0; i < 3; ++i) AssetManager::Load("GameAssets/A.asset");
    AssetManager::Load("GameAssets/Heroes/H.asset");
    AssetManager::Instantiate("GameAssets/Crate.prefab");
    EXPECT_TRUE(AssetManager::Load("GameAssets/Heroes/H.asset"));  // loaded, not saved
    EXPECT_EQ(AssetManager::tempLoadResDictionary().size(), 3u);
    // The number ends up in the file name, so 12 gives Preload12.lua. Saving neither stops the
    // recording nor empties it; EndRecording does both.
    AssetManager::SaveRecord(12);
    EXPECT_EQ(ReadFile(packaged / "Src/Common/Config/Preload/Preload12.lua"),
              "local data = {\n"
              "    \"Assets/GameAssets/A.asset\",\n"
              "    \"Assets/GameAssets/Crate.prefab\",\n"
              "}\n"
              "return data\n");
    EXPECT_TRUE(AssetManager::isRecording());
    AssetManager::EndRecording();
    EXPECT_FALSE(AssetManager::isRecording());
    EXPECT_TRUE(AssetManager::tempLoadResDictionary().empty());
    // With recording off a load still works but leaves no trace in the dictionary.
    AssetManager::Load("GameAssets/A.asset");
    EXPECT_TRUE(AssetManager::tempLoadResDictionary().empty());
}

// Backslashes turn into slashes before sorting: "Assets/X/y" comes first because X sorts before
// the lower-case letters, while with its backslashes it would have come last. The path under UI is
// left out.
TEST_F(AssetFacadeTest, PreloadRecordEscapesWhatWouldBreakTheLuaText) {
    const std::string text = AssetManager::PreloadRecordText(
        {{"Assets/a\"b", 1}, {"Assets/c\nd", 1}, {"Assets\\X\\y", 1}, {"Assets/e\x01" "1", 1}, {"Assets/UI/z", 1}});
    EXPECT_EQ(text,
              "local data = {\n"
              "    \"Assets/X/y\",\n"
              "    \"Assets/a\\\"b\",\n"
              "    \"Assets/c\\nd\",\n"
              "    \"Assets/e\\0011\",\n"
              "}\n"
              "return data\n");
}

// Each of the four ways to instantiate takes one reference, and the copy carries a component that
// gives it back on destruction.
TEST_F(AssetFacadeTest, InstantiatedCopiesGiveBackTheirReferenceWhenDestroyed) {
    auto root = SceneObject::New("root");
    root->transform()->SetPosition({10, 0, 0});
    auto plain = AssetManager::Instantiate("GameAssets/Crate.prefab");
    auto local = AssetManager::Instantiate("GameAssets/Crate.prefab", root->transform().get());
    // The last argument decides what the template position 1,2,3 means under a parent at x = 10.
    // Without it the position is local, giving x = 11; with true the world position stays 1,2,3.
    auto world = AssetManager::Instantiate("GameAssets/Crate.prefab", root->transform().get(), true);
    auto placed = AssetManager::Instantiate("GameAssets/Crate.prefab", 5, 6, 7, 0, 0, 0, 1);
    EXPECT_EQ(Count("Assets/GameAssets/Crate.prefab"), 4);
    EXPECT_EQ(plain->name(), "Crate(Clone)");
    EXPECT_EQ(plain->transform()->position(), (Engine::Vector3{1, 2, 3}));
    EXPECT_EQ(plain->transform()->childCount(), 1);
    EXPECT_EQ(local->transform()->parent(), root->transform());
    EXPECT_EQ(local->transform()->position(), (Engine::Vector3{11, 2, 3}));
    EXPECT_EQ(world->transform()->position(), (Engine::Vector3{1, 2, 3}));
    EXPECT_EQ(placed->transform()->position(), (Engine::Vector3{5, 6, 7}));
    ASSERT_TRUE(plain->FindComponent<AutoReleaseAsset>());
    // The component stores the prefixed path, the same form the cache uses as its key.
    EXPECT_EQ(plain->FindComponent<AutoReleaseAsset>()->Path, "Assets/GameAssets/Crate.prefab");

    Engine::Object::DestroyNow(plain);
    EXPECT_EQ(Count("Assets/GameAssets/Crate.prefab"), 3);
    // Destroying the parent also runs the release of its children, so local and world go together
    // and the count drops from 3 to 1.
    Engine::Object::DestroyNow(root);  // takes two copies with it
    EXPECT_EQ(Count("Assets/GameAssets/Crate.prefab"), 1);

    // An empty path gives back nothing.
    placed->FindComponent<AutoReleaseAsset>()->Path.clear();
    Engine::Object::DestroyNow(placed);
    EXPECT_EQ(Count("Assets/GameAssets/Crate.prefab"), 1);
}

// The reference is taken before the asset is checked for being a template, so both a text asset
// and an unknown path end with a count of 1 after the throw. A caller that catches the exception
// still has that reference to give back.
TEST_F(AssetFacadeTest, NoTemplateFailsTheCopyAndKeepsTheReference) {
    EXPECT_THROW(AssetManager::Instantiate("GameAssets/A.asset"), std::invalid_argument);
    EXPECT_EQ(Count("Assets/GameAssets/A.asset"), 1);
    EXPECT_THROW(AssetManager::Instantiate("GameAssets/None.prefab"), std::invalid_argument);
    EXPECT_EQ(Count("Assets/GameAssets/None.prefab"), 1);
}

// Old and fresh copies carry the same path, but the entry behind the old one went away with Clear.
// If release went by path alone, destroying the old copy would take the fresh entry from 1 to 0
// while its copy is still in use.
TEST_F(AssetFacadeTest, ACopyThatOutlivedClearLeavesTheNewEntryAlone) {
    auto old = AssetManager::Instantiate("GameAssets/Crate.prefab");
    AssetManager::Clear();
    EXPECT_TRUE(Asset::Cache().empty());
    auto fresh = AssetManager::Instantiate("GameAssets/Crate.prefab");
    EXPECT_EQ(Count("Assets/GameAssets/Crate.prefab"), 1);
    Engine::Object::DestroyNow(old);
    EXPECT_EQ(Count("Assets/GameAssets/Crate.prefab"), 1);
    Engine::Object::DestroyNow(fresh);
    EXPECT_EQ(Count("Assets/GameAssets/Crate.prefab"), 0);
    EXPECT_EQ(log.Count(Engine::LogKind::Error), 0u);
}

// A second request for an atlas is answered from the atlas map and takes no further reference, so
// one release per map entry is enough when all are unloaded.
TEST_F(AssetFacadeTest, SpriteAtlasesAreKeptByThePathAsGivenAndReleasedTogether) {
    const std::string path = "GameAssets/Arts/Atlas/Icons/Icons.spriteatlas";
    auto atlas = AssetManager::LoadSpriteAtlas(path);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->tag(), "Icons");
    EXPECT_EQ(AssetManager::LoadSpriteAtlas(path), atlas);
    EXPECT_EQ(Count("Assets/" + path), 1);
    // An asset of another type gives null and isn't remembered, so the second try loads again and
    // the count reaches 2.
    EXPECT_FALSE(AssetManager::LoadSpriteAtlas("GameAssets/A.asset"));
    EXPECT_FALSE(AssetManager::LoadSpriteAtlas("GameAssets/A.asset"));
    EXPECT_EQ(Count("Assets/GameAssets/A.asset"), 2);  // each try keeps its reference
    AssetManager::UnloadAllSpriteAtlas();
    EXPECT_TRUE(AssetManager::spriteAtlasMap().empty());
    EXPECT_EQ(Count("Assets/" + path), 0);
}

// The request carries just the tag, and the handler has to get from "Icons" to the bundled atlas.
// The callback has run by the time RequestAtlas returns, which is why the result can be checked on
// the next line.
TEST_F(AssetFacadeTest, TheApplicationAnswersAnAtlasRequestFromItsBundle) {
    Engine::SpriteAtlasRequests::AddAtlasRequested(&Main::OnAtlasRequested);
    std::shared_ptr<Engine::SpriteAtlas> got;
    EXPECT_TRUE(Engine::SpriteAtlasRequests::RequestAtlas("Icons", [&](auto a) { got = a; }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->tag(), "Icons");
    ASSERT_TRUE(got->FindSprite("Coin"));
    EXPECT_EQ(got->FindSprite("Coin")->rect().width, 16);
    std::shared_ptr<Engine::SpriteAtlas> none;
    // This passes whether the callback is skipped or called with null; the unknown tag just must
    // not yield an atlas.
    Engine::SpriteAtlasRequests::RequestAtlas("Nope", [&](auto a) { none = a; });
    EXPECT_FALSE(none);
}

// A path counts as existing once any of the three places knows it. The manifest's word is enough,
// so true doesn't promise that a load will succeed.
TEST_F(AssetFacadeTest, ExistsAsksTheManifestThenTheDownloadedThenThePackagedFiles) {
    EXPECT_TRUE(AssetManager::Exists("GameAssets/Only.asset"));  // manifest only, no file
    EXPECT_FALSE(AssetManager::Exists("GameAssets/Loose.txt"));
    WriteDownloaded("Assets/GameAssets/Loose.txt", "x");
    EXPECT_TRUE(AssetManager::Exists("GameAssets/Loose.txt"));
    WritePackaged("Other/P.txt", "x");
    EXPECT_TRUE(AssetManager::Exists("Other/P.txt"));
    EXPECT_FALSE(AssetManager::Exists("Other/Q.txt"));
}

// The same relative path is written to both folders in turn, which shows that the downloaded copy
// wins over the packaged one.
TEST_F(AssetFacadeTest, RawFilesFlagsAndSizes) {
    WritePackaged("Audio/bank.bnk", "packaged");
    EXPECT_EQ(AssetManager::LoadByteFile("Audio/bank.bnk"), "packaged");
    WriteDownloaded("Audio/bank.bnk", "downloaded");
    EXPECT_EQ(AssetManager::LoadByteFile("Audio/bank.bnk"), "downloaded");
    // The size is the 10 bytes of the text "downloaded". A missing file and a folder both give 0,
    // so 0 can't be told apart from an empty file.
    EXPECT_EQ(AssetManager::GetFileSize((downloaded / "Audio/bank.bnk").string()), 10);
    EXPECT_EQ(AssetManager::GetFileSize((downloaded / "nothing").string()), 0);
    EXPECT_EQ(AssetManager::GetFileSize(downloaded.string()), 0);

    EXPECT_FALSE(AssetManager::IsAudioInit());
    AssetManager::SetIsAudioInit(true);
    // The setter ignores its argument: passing false after true leaves the flag set.
    AssetManager::SetIsAudioInit(false);
    EXPECT_TRUE(AssetManager::IsAudioInit());
}

// Clear has to empty several stores at once, so a package, a loaded resource and an atlas are set
// up first. The check that some bundle is open keeps the later emptiness checks from passing on
// nothing.
TEST_F(AssetFacadeTest, ClearRemovesPackagesUnloadsBundlesKeepingObjectsAndEndsTheFight) {
    int quits = 0;
    AssetManager::QuitFight = [&] { ++quits; };
    auto pkg = AssetManager::AddPackage("UI/Main_fui.bytes");
    auto res = pkg->GetResource("GameAssets/A", ".asset", "TextFile");
    ASSERT_TRUE(res);
    EXPECT_EQ(pkg->loaded().at(0).destroyMethod, Engine::UiKit::DestroyMethod::Unload);
    AssetManager::LoadSpriteAtlas("GameAssets/Arts/Atlas/Icons/Icons.spriteatlas");
    ASSERT_FALSE(Engine::AssetBundle::AllOpen().empty());

    AssetManager::Clear();
    EXPECT_TRUE(Engine::UiKit::UIPackage::Packages().empty());
    EXPECT_TRUE(Engine::AssetBundle::AllOpen().empty());
    EXPECT_TRUE(Asset::Cache().empty());
    EXPECT_TRUE(AssetManager::spriteAtlasMap().empty());
    // Bundles are closed without destroying what was loaded from them, so an object somebody still
    // holds stays usable.
    EXPECT_TRUE(res->IsAlive());
    EXPECT_EQ(quits, 1);
}

// Fakes stand in for the Java objects, and each one appends to a shared list, so a single
// comparison checks the calls, their arguments and their order. Reading an argument as the wrong
// type throws, so a wrong signature doesn't pass unnoticed.
TEST_F(AssetFacadeTest, RestartGoesThroughTheJavaBridgeInOrder) {
    using namespace Engine::Java;
    Engine::Application::SetIdentifier("com.example.game");
    std::vector<std::string> calls;
    auto intent = std::make_shared<FakeJavaObject>("android.content.Intent");
    intent->SetMethod("setFlags", [&](FakeJavaObject& self, const std::vector<JavaValue>& a) -> JavaValue {
        calls.push_back("setFlags " + std::to_string(std::get<int32_t>(a.at(0))));
        // Java's setFlags returns the intent itself for chaining, and the fake keeps to that.
        return self.shared_from_this();
    });
    auto pm = std::make_shared<FakeJavaObject>("android.content.pm.PackageManager");
    pm->SetMethod("getLaunchIntentForPackage", [&](FakeJavaObject&, const std::vector<JavaValue>& a) -> JavaValue {
        calls.push_back("getLaunchIntentForPackage " + std::get<std::string>(a.at(0)));
        return intent;
    });
    auto activity = AndroidPlayer::MakeActivity();
    activity->SetMethod("getPackageManager", [&](FakeJavaObject&, const std::vector<JavaValue>&) -> JavaValue {
        calls.push_back("getPackageManager");
        return pm;
    });
    activity->SetMethod("startActivity", [&](FakeJavaObject&, const std::vector<JavaValue>& a) -> JavaValue {
        // Comparing object identity shows that the intent obtained from the package manager is the
        // one that gets started.
        calls.push_back(std::get<JavaObject>(a.at(0)) == intent ? "startActivity intent" : "startActivity ?");
        return {};
    });
    activity->SetMethod("finish", [&](FakeJavaObject&, const std::vector<JavaValue>&) -> JavaValue {
        calls.push_back("finish");
        return {};
    });
    AndroidPlayer::SetCurrentActivity(activity);
    auto process = std::make_shared<FakeJavaClass>("android.os.Process");
    process->SetStaticMethod("myPid", [&](const std::vector<JavaValue>&) -> JavaValue {
        calls.push_back("myPid");
        // The made-up process id has to turn up again in killProcess, which proves that the value
        // is passed on.
        return int32_t{4242};
    });
    process->SetStaticMethod("killProcess", [&](const std::vector<JavaValue>& a) -> JavaValue {
        calls.push_back("killProcess " + std::to_string(std::get<int32_t>(a.at(0))));
        return {};
    });
    JavaBridge::RegisterClass(process);

    AssetManager::RestartGame();
    // The new activity is started before the old one finishes, and the kill comes last because
    // nothing in this process can run after it. The two flags are joined into one value, 268435456
    // + 32768 = 268468224.
    EXPECT_EQ(calls, (std::vector<std::string>{"getPackageManager", "getLaunchIntentForPackage com.example.game",
                                               "setFlags " + std::to_string(0x10000000 | 0x00008000),
                                               "startActivity intent", "finish", "myPid", "killProcess 4242"}));
    // Off Android the bridge fails and the caller gets it.
    Engine::Application::SetPlatform(Engine::PlatformKind::Windows);
    EXPECT_THROW(AssetManager::RestartGame(), JavaException);
}

// Script names swap dots for slashes and gain an extension, while pb paths just get the Src prefix
// and keep theirs.
TEST(AssetsPathUtilTest, ContentPathsAndWildcards) {
    EXPECT_EQ(AssetsPathUtil::GetMapDigLayerDataPath(7), "GameAssets/Map/7/7.bytes");
    EXPECT_EQ(AssetsPathUtil::GetBombCraterDataPath(12), "GameAssets/Crater/12/crater.png.bytes");
    EXPECT_EQ(AssetsPathUtil::GetBombCraterTexturePath(12), "GameAssets/Crater/12/crater.png");
    EXPECT_EQ(AssetsPathUtil::GetBombBrinkTexturePath(12), "GameAssets/Crater/12/craterBrink.png");
    EXPECT_EQ(AssetsPathUtil::GetBombCraterBrinkDataPath(12), "GameAssets/Crater/12/craterBrink.png.bytes");
    EXPECT_EQ(AssetsPathUtil::GetScriptPath("Module.Fight.X"), "Src/Module/Fight/X.lua");
    EXPECT_EQ(AssetsPathUtil::GetPbPath("pb/a.pb"), "Src/pb/a.pb");
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A star may match nothing, a question mark needs exactly one character, and the pattern must
    // cover the whole name. So *a*b fits "xaxxb" as x, a, xx, b, but the trailing c of "xaxxbc" is
    // left over. The list type is spelled out because nested braces can't be deduced in a
    // range-for.
    for (const Case& c : std::initializer_list<Case>{{"*.lua", "a.lua", true},
                                                    {"*.lua", "a.lua.bak", false},
                                                    {"a?c", "abc", true},
                                                    {"a?c", "ac", false},
                                                    {"*", "", true},
                                                    {"*a*b", "xaxxb", true},
                                                    {"*a*b", "xaxxbc", false},
                                                    {"abc", "abd", false}})
        EXPECT_EQ(AssetsPathUtil::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// The constructor already adds an item for the packet's own path with priority 1, so one AddAsset
// call makes two.
TEST(AssetEntitiesTest, APacketStartsWithItsOwnItem) {
    AssetPacketEntity p("GameAssets/A", AssetTypeEnum::Texture);
    EXPECT_EQ(p.LoaderMode, LoaderMode::Async);
    ASSERT_EQ(p.AssetList.size(), 1u);
    EXPECT_EQ(p.AssetList[0].Priority, 1);
    p.AddAsset("B", AssetTypeEnum::Audio, 3);
    EXPECT_EQ(p.AssetList.size(), 2u);
}

// The JSON names the asset without the Assets prefix, though the bundle entry has it. The kind is
// registered first so that the entry is built as bake results and not as something else.
TEST_F(AssetFacadeTest, MapTemplateTakesItsBakeResultsByAssetPath) {
    Engine::AtlasBake::BakeResultsAsset::RegisterBundleKind();
    auto root = Vantor::MapTemplate::Instantiate(
        R"({"name": "Map", "components": [{"type": "MapComponent", "mapW": 800, "BakeResults": "Map/M.asset"}]})");
    auto map = root->FindComponent<Vantor::MapComponent>();
    ASSERT_TRUE(map && map->BakeResults);
    EXPECT_EQ(map->BakeResults->name(), "M");
    EXPECT_EQ(map->BakeResults->resVersion, 3);
    Engine::Object::DestroyNow(root.get());
    // One path exists but holds text, the other isn't in the manifest. Both fail with the same
    // message, which quotes the path as given. If nothing is thrown, error stays empty and the
    // comparison fails.
    for (const char* path : {"GameAssets/A.asset", "Map/Missing.asset"}) {
        std::string error;
        try {
            Vantor::MapTemplate::Instantiate(std::string(R"({"components": [{"type": "MapComponent", "BakeResults": ")") +
                                             path + "\"}]}");
        } catch (const std::invalid_argument& e) {
            error = e.what();
        }
        EXPECT_EQ(error, std::string("MapTemplate: \"") + path + "\" is no bake results asset");
    }
}

}  // namespace
