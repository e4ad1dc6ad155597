/*
 * Drives the resource loaders, the HTTP downloader and the async manager one engine frame at a
 * time, with a clock the tests advance by hand. Loaders are shared through static pools and
 * counted; a released one waits in a queue of unused loaders until a periodic check in a frame
 * disposes of it. Bundle loads read a main bundle first, whose text says which bundles need which
 * others. Because pools, log level and open bundles are static, the fixtures reset them around the
 * tests, and files must be written before the load that looks for them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "assets/AssetCacheFixture.h"
#include "assets/download/DownloadTestServer.h"
#include "assets/jorvane/JHttpDownloader.h"
#include "assets/jorvane/JLoaders.h"
#include "assets/jorvane/JResourceModule.h"
#include "core/AppConfig.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"

namespace {

using namespace assets_test;
using namespace Jorvane;
using Loader = AbstractResourceLoader;

// Base of the fixtures here. Both SetUp and TearDown clear the loaders' static state, so a test
// starts with no cached loader and with the periodic check due on its first frame.
class JLoadersTest : public AssetCacheFixture {
protected:
    void SetUp() override {
        AssetCacheFixture::SetUp();
        AppConfig::Instance().init();
        wasDebug = LogUtil::isDebug();
        LogUtil::setIsDebug(true);
        Loader::ResetForTests();
        JAssetBundleLoader::ResetForTests();
        JResourceModule::ResourcePathPriorityType = JResourcePathPriorityType::PersistentFolderPriority;
        JResourceModule::LogLevel = 0;
        JResourceModule::InitResourcePath();
        JResourceModule::Instance();
    }
    void TearDown() override {
        Loader::ResetForTests();
        JAssetBundleLoader::ResetForTests();
        JResourceModule::LogLevel = 0;
        LogUtil::setIsDebug(wasDebug);
        AssetCacheFixture::TearDown();
    }
    // A frame `dt` seconds of game time after the last.
    void Frame(float dt = 0) {
        // The clock moves first, so the frame already sees the new time. With dt 0 a frame still
        // runs and pending loads still get a step.
        clock->Advance(dt);
        Engine::Loop::RunFrame(dt);
    }
    static bool Unused(const std::shared_ptr<Loader>& l) { return Loader::UnUsesLoaders().count(l) != 0; }
    static bool Cached(const char* kind, const std::string& url) { return Loader::Pool()[kind].count(url) != 0; }

    bool wasDebug = false;
    Engine::LogCapture log;
};

TEST_F(JLoadersTest, OneLoaderPerPathCountedAndDisposedAtTheNextCheck) {
    WritePackaged("Data/a.bytes", "packaged");
    WriteDownloaded("Data/a.bytes", "downloaded");
    auto a = JBytesLoader::Load("Data/a.bytes", LoaderMode::Sync);
    // The second load of a path returns the pooled loader and raises its count, so each of the two
    // loads needs its own Release before the loader is queued.
    auto b = JBytesLoader::Load("Data/a.bytes", LoaderMode::Sync);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->RefCount, 2);
    ASSERT_TRUE(a->IsSuccess());
    EXPECT_EQ(a->Bytes, "downloaded");  // the document copy comes first
    a->Release();
    EXPECT_FALSE(Unused(a));
    a->Release();
    EXPECT_TRUE(Unused(a) && a->IsReadyDisposed);
    Frame();  // the first frame always collects
    EXPECT_FALSE(Unused(a));
    EXPECT_TRUE(a->IsDisposed);
    EXPECT_FALSE(Cached(JBytesLoader::Kind, "Data/a.bytes"));
    // The disposed loader is still a valid value; a later load makes a new one.
    auto c = JBytesLoader::Load("Data/a.bytes", LoaderMode::Sync);
    // `a` still holds the old loader, so its address cannot have been reused and the comparison
    // does tell a new loader from a revived one.
    EXPECT_NE(c, a);
}

TEST_F(JLoadersTest, ReleasedThenAskedAgainBeforeTheCheckIsRevived) {
    WritePackaged("Data/a.bytes", "x");
    Frame();  // first check done; the next is 10 s later
    auto a = JBytesLoader::Load("Data/a.bytes", LoaderMode::Sync);
    a->Release();
    ASSERT_TRUE(Unused(a));
    Frame(3);
    auto again = JBytesLoader::Load("Data/a.bytes", LoaderMode::Sync);
    EXPECT_EQ(again, a);
    EXPECT_FALSE(Unused(a));
    EXPECT_FALSE(a->IsReadyDisposed);
    // Traced: the check ran at 0 s, the loader was asked for again at 3 s, and this frame at 13 s
    // is past the next check at 10 s. It survives because the second load took it out of the queue
    // and brought the count from 0 back to 1.
    Frame(10);
    EXPECT_FALSE(a->IsDisposed);
    EXPECT_EQ(a->RefCount, 1);
}

TEST_F(JLoadersTest, TheCheckRunsOnTheFirstFrameThenEveryTenSeconds) {
    WritePackaged("Data/a.bytes", "x");
    Frame(1);
    auto a = JBytesLoader::Load("Data/a.bytes", LoaderMode::Sync);
    a->Release();
    // The check ran on the frame above. 4 + 4.9 = 8.9 s later it is not yet due; another 1.2 s
    // makes 10.1 s, past the 10 s interval, and the loader goes.
    Frame(4);
    Frame(4.9f);
    EXPECT_FALSE(a->IsDisposed);
    Frame(1.2f);
    EXPECT_TRUE(a->IsDisposed);
    // A forced loader is never cached.
    auto f = Loader::AutoNew<JBytesLoader>("Data/a.bytes", nullptr, true, LoaderMode::Sync);
    EXPECT_TRUE(f->IsForceNew);
    EXPECT_FALSE(Cached(JBytesLoader::Kind, "Data/a.bytes"));
}

TEST_F(JLoadersTest, AReleaseAfterDisposalNeverQueuesTheLoaderAgain) {
    // The atlas loader holds a file loader, which gives back its own reference on finishing
    // and is disposed of first; the atlas loader's disposal then releases it once more.
    auto atlas = JSpriteAtlasLoader::Load("GameAssets/A.spriteatlas", "icon");
    Frame();
    Frame();
    ASSERT_TRUE(atlas->IsCompleted);
    EXPECT_TRUE(log.Contains("Asset is NULL: GameAssets/A.spriteatlas"));
    // Taking begin() works because one file loader exists here; the cast is unchecked and relies
    // on the kind used as the pool's key. Holding the pointer lets the test look at the loader
    // after its disposal.
    auto file = std::static_pointer_cast<JAssetFileLoader>(Loader::Pool()[JAssetFileLoader::Kind].begin()->second);
    Frame(10);
    EXPECT_TRUE(file->IsDisposed);
    // The file loader is already disposed of with its count at 0. Disposing of the atlas loader
    // releases it again, and that must neither queue it a second time nor take its count to -1.
    atlas->Release();
    Frame(10);
    EXPECT_TRUE(atlas->IsDisposed);
    EXPECT_TRUE(Loader::UnUsesLoaders().empty());
    Frame(10);
    EXPECT_EQ(file->RefCount, 0);
}

TEST_F(JLoadersTest, PathsLogLevelsAndFolders) {
    std::string full;
    fs::create_directories(downloaded / "Folder");
    EXPECT_EQ(JResourceModule::GetResourceFullPath("Folder", false, full), GetResourceFullPathType::InDocument);
    EXPECT_EQ(full, downloaded.string() + "/Folder");
    WritePackaged("Packaged.txt", "p");
    EXPECT_EQ(JResourceModule::GetResourceFullPath("Packaged.txt", true, full), GetResourceFullPathType::InApp);
    EXPECT_EQ(full, JResourceModule::ProductPathWithProtocol + "Packaged.txt");
    EXPECT_EQ(JResourceModule::GetResourceFullPath("None.txt", true, full), GetResourceFullPathType::Invalid);
    EXPECT_TRUE(log.Contains("[Not Found] StreamingAssetsPath Url Resource: None.txt"));
    EXPECT_EQ(JResourceModule::LoadSyncFromStreamingAssets("Packaged.txt"), "p");
    EXPECT_THROW(JResourceModule::LoadSyncFromStreamingAssets("None.txt"), std::runtime_error);

    // Load times are logged from level 1 and requests from level 2, so level 0 writes neither.
    JResourceModule::LogRequest("AssetBundle", "quiet");
    JResourceModule::LogLoadTime("AssetFileBridge", "quiet", 0);
    EXPECT_FALSE(log.Contains("quiet"));
    JResourceModule::LogLevel = 1;
    JResourceModule::LogRequest("AssetBundle", "level1");
    JResourceModule::LogLoadTime("AssetFileBridge", "level1", 0);
    EXPECT_FALSE(log.Contains("[Request] AssetBundle, level1"));
    EXPECT_TRUE(log.Contains("[Load] AssetFileBridge, level1"));
    JResourceModule::LogLevel = 2;
    JResourceModule::LogRequest("AssetBundle", "level2");
    EXPECT_TRUE(log.Contains("[Request] AssetBundle, level2"));
}

TEST_F(JLoadersTest, ABundleLoaderReleasesItselfAndLeavesItsBundleOpen) {
    // Each manifest line names a bundle and then what it needs: ui needs common, common needs
    // nothing. No file for common is written, so the load below also shows that a need which
    // cannot be read does not fail the bundle.
    WritePackaged("Res/Android/Android",
                  Engine::AssetBundle::Write({{"AssetBundleManifest", {"AssetBundleManifest", "ui common\ncommon\n"}}}));
    WritePackaged("Res/Android/ui", Engine::AssetBundle::Write(Texts({"Assets/UI/A.txt"})));
    std::shared_ptr<Engine::Object> got;
    auto loader = JAssetBundleLoader::Load("UI", [&](bool ok, std::shared_ptr<Engine::Object> r) { got = r; },
                                           LoaderMode::Sync);
    EXPECT_EQ(loader->Url, "ui");
    ASSERT_TRUE(loader->IsSuccess());
    auto bundle = std::dynamic_pointer_cast<Engine::AssetBundle>(got);
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->Contains("Assets/UI/A.txt"));
    ASSERT_TRUE(JAssetBundleLoader::Manifest());
    EXPECT_EQ(JAssetBundleLoader::Manifest()->GetAllDependencies("ui"), std::vector<std::string>{"common"});
    // The test has not called Release: the loader gave back its own reference when it finished, so
    // it is already queued for disposal. The bundle it opened outlives it.
    EXPECT_EQ(loader->RefCount, 0);
    EXPECT_TRUE(Unused(loader));
    Frame();
    EXPECT_TRUE(loader->IsDisposed);
    EXPECT_TRUE(bundle->IsAlive());

    // Asynchronous: progress passes 0.5 on the way.
    WritePackaged("Res/Android/map", Engine::AssetBundle::Write(Texts({"Assets/Map/M.txt"})));
    auto async = JAssetBundleLoader::Load("map");
    EXPECT_FALSE(async->IsCompleted);
    for (int i = 0; i < 5 && !async->IsCompleted; ++i) Frame(0.02f);
    EXPECT_TRUE(async->IsSuccess());
}

TEST_F(JLoadersTest, AMissingMainBundleFinishesWithNone) {
    auto loader = JAssetBundleLoader::Load("ui", nullptr, LoaderMode::Sync);
    EXPECT_TRUE(loader->IsCompleted);
    EXPECT_TRUE(loader->IsError);
    EXPECT_FALSE(JAssetBundleLoader::MainBundle());
}

// The server is a member of the fixture, so it still runs while TearDown resets the loaders and
// stops only when the fixture is destroyed.
class JHttpDownloaderTest : public JLoadersTest {
protected:
    // IsFinished alone does not end the wait: it also takes an error or a progress of 1. After
    // 2000 rounds, at least 4 s of sleeping, it returns without a word, so callers check the state
    // themselves.
    void WaitFinished(const std::shared_ptr<JHttpDownloader>& d) {
        for (int i = 0; i < 2000 && !(d->IsFinished && (d->IsError || d->Progress == 1)); ++i) {
            Frame(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Frame(0.01f);  // the routine joins the worker
    }
    DownloadTestServer server;
};

TEST_F(JHttpDownloaderTest, ResumesFromTheTemporaryFileAndUsesAnUnexpiredCache) {
    const std::string body = RandomBytes(50000, 7);
    server.AddFile("f.bin", body);
    // The first 20000 of 50000 bytes lie in the temporary file, so the request asks for
    // "bytes=20000-" and the other 30000 are appended. Comparing the whole content catches a part
    // joined at the wrong place.
    WriteDownloaded("dl/f.bin.download", body.substr(0, 20000));
    auto d = JHttpDownloader::Load(server.Url("/file/f.bin"), "dl/f.bin", false);
    EXPECT_EQ(d->sceneObject()->name(), "HttpDownloader+" + server.Url("/file/f.bin"));
    WaitFinished(d);
    ASSERT_FALSE(d->IsError);
    EXPECT_EQ(server.Ranges("/file/f.bin"), std::vector<std::string>{"bytes=20000-"});
    EXPECT_EQ(d->TotalSize, 50000);
    EXPECT_EQ(d->GetDatas(), body);
    EXPECT_FALSE(fs::exists(downloaded / "dl/f.bin.download"));

    auto cached = JHttpDownloader::Load(server.Url("/file/f.bin"), "dl/f.bin");
    // Finished before any frame has run, and the hit count stays at 1: the file on disk answers
    // without a request. The log line looked for says that the cached file has not expired.
    EXPECT_TRUE(cached->IsFinished);
    EXPECT_EQ(cached->GetDatas(), body);
    EXPECT_EQ(server.Hits("/file/f.bin"), 1);
    EXPECT_TRUE(log.Contains("缓存文件未过期"));
}

TEST_F(JHttpDownloaderTest, ErrorsAndEscapingPathsEndWithoutData) {
    auto missing = JHttpDownloader::Load(server.Url("/missing"), "dl/m.bin", false);
    WaitFinished(missing);
    EXPECT_TRUE(missing->IsError);
    EXPECT_THROW(missing->GetDatas(), std::runtime_error);
    // Paths that climb out of the download folder, absolute ones and the empty one are refused
    // inside Load, before a request is made. "a/../../b" goes one level down and two up, so it
    // ends outside although it starts inside.
    for (const std::string bad : {"../out.bin", "/tmp/abs.bin", "a/../../b", ""}) {
        auto d = JHttpDownloader::Load(server.Url("/file/f.bin"), bad, false);
        EXPECT_TRUE(d->IsFinished && d->IsError) << bad;
        EXPECT_THROW(d->GetDatas(), std::runtime_error);
    }
    EXPECT_EQ(server.Hits("/file/f.bin"), 0);
}

}  // namespace

#include "assets/AssetsBindings.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/LuaEnv.h"

namespace {

TEST_F(JLoadersTest, ScriptsReachTheLoadersAndTheDownloader) {
    Engine::Lua::LuaEnv env;
    Engine::Lua::RegisterEngineSceneBindings(env);
    RegisterAssetsBindings(env);
    // `loader` and `results` are globals, so the second chunk can look at them after the frames in
    // between. The downloader's escaping path fails at once, hence no frame is needed before its
    // asserts.
    env.DoString(R"LUA(
        results = {}
        local l = Jorvane.JAssetFileLoader.Load("GameAssets/A.prefab", function(ok, obj)
            results.ok, results.obj = ok, obj
        end)
        loader = l
        assert(l.RefCount == 1 and not l.IsCompleted and l.Url == "GameAssets/A.prefab")
        local d = Jorvane.JHttpDownloader.Load("http://127.0.0.1:1/x", "../escape.bin", false)
        assert(d.IsFinished and d.IsError)
        assert(not pcall(d.GetDatas, d))
        assert(Jorvane.AbstractResourceLoader.GcIntervalTime == 10)
    )LUA");
    Frame();
    Frame();
    // ok == false proves the callback ran, since an unset field would be nil; obj alone could not
    // tell.
    env.DoString(R"LUA(
        assert(results.ok == false and results.obj == nil)
        assert(loader.IsCompleted and loader.IsError and loader.RefCount == 0)
    )LUA");
}

}  // namespace

#include "assets/jorvane/JBehaviour.h"

namespace {

TEST_F(JLoadersTest, TheAsyncManagerRunsQueuedCallsNextFrameAndStopsItsThreadsOnQuit) {
    auto m = JAsyncManager::Instance();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->sceneObject()->name(), "[AsyncManager]");
    EXPECT_EQ(JAsyncManager::Instance(), m);
    std::atomic<int> calls{0};
    std::atomic<bool> stopped{false};
    // The worker uses this test's locals by reference, so it has to be joined before they go out
    // of scope; OnQuit does that. The queued call itself runs on the main thread, inside one of
    // the frames below.
    m->StartThread([&](const std::atomic<bool>& stop) {
        m->AddMainThreadCall([&] { ++calls; });
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopped = true;
    });
    for (int i = 0; i < 500 && calls == 0; ++i) {
        Frame(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(calls, 1);
    m->OnQuit();  // stops and joins the worker
    EXPECT_TRUE(stopped);
    EXPECT_EQ(m->threadCount(), 0u);
    EXPECT_TRUE(JBehaviour::IsApplicationQuited());
    // After quitting, Instance gives null instead of a new manager. The quit flag is static, so it
    // is cleared again for the tests that follow.
    EXPECT_FALSE(JAsyncManager::Instance());
    JBehaviour::SetApplicationQuited(false);
}

}  // namespace

namespace {

TEST_F(JHttpDownloaderTest, AWebLoaderFetchesOverHttpAndFailsOnAnErrorStatus) {
    server.SetText("hello");
    auto ok = JWWWLoader::Load(server.Url("/text"));
    auto bad = JWWWLoader::Load(server.Url("/missing"));
    // Both requests run side by side and the loop ends when the slower one is done. Here a 404 is
    // an error, whereas the URL text component reads the error page as a reply.
    for (int i = 0; i < 2000 && !(ok->IsCompleted && bad->IsCompleted); ++i) {
        Frame(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(ok->IsSuccess());
    EXPECT_EQ(ok->Bytes, "hello");
    EXPECT_TRUE(bad->IsCompleted && bad->IsError);
}

}  // namespace

#include "assets/Versions.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SpriteAtlas.h"

namespace {

// The main bundle of the framework with its manifest of needs ("name needed ..." lines).
std::string MainBundle(const std::string& needs) {
    return Engine::AssetBundle::Write({{"AssetBundleManifest", {"AssetBundleManifest", needs}}});
}

// True if a bundle opened from bytes in memory is open for this relative path; such a bundle has
// "memory:" before its path.
bool OpenInMemory(const std::string& rel) {
    for (const auto& b : Engine::AssetBundle::AllOpen())
        if (b->filePath() == "memory:" + rel) return true;
    return false;
}

TEST_F(JLoadersTest, ABundleLoaderLoadsTheBundlesItNeedsFirst) {
    WritePackaged("Res/Android/Android", MainBundle("ui common\ncommon base\nbase\nmap tiles\ntiles\n"));
    for (const char* name : {"ui", "common", "map", "tiles"})
        WritePackaged(std::string("Res/Android/") + name, Engine::AssetBundle::Write(Texts({std::string("Assets/") + name})));
    // As the content build writes it: behind the packed-file prefix.
    WritePackaged("Res/Android/base", BundleFile(Texts({"Assets/base"})));

    auto ui = JAssetBundleLoader::Load("UI", nullptr, LoaderMode::Sync);
    ASSERT_TRUE(ui->IsSuccess());
    auto deps = ui->DependencyLoaders();
    // base counts too although ui names only common: needs are followed through, in the order they
    // are found.
    ASSERT_EQ(deps.size(), 2u);
    EXPECT_EQ(deps[0]->Url, "common");
    EXPECT_EQ(deps[1]->Url, "base");
    for (const auto& d : deps) EXPECT_TRUE(d->IsSuccess()) << d->Url;
    EXPECT_TRUE(OpenInMemory("Res/Android/base"));
    EXPECT_TRUE(deps[1]->Bundle()->Contains("Assets/base"));

    // Asynchronous: the bundle opens only once what it needs has opened.
    auto map = JAssetBundleLoader::Load("map");
    for (int i = 0; i < 10 && !map->IsCompleted; ++i) {
        Frame(0.02f);
        // Checked after each frame, not just at the end, so a bundle that finished before its need
        // would be caught in that very frame.
        EXPECT_FALSE(map->IsCompleted && !map->DependencyLoaders().at(0)->IsCompleted);
    }
    ASSERT_TRUE(map->IsSuccess());
    EXPECT_TRUE(map->DependencyLoaders().at(0)->IsSuccess());

    // Every loader is disposed of at the next check (one that a disposed loader held, at the
    // check after); the bundles stay open.
    Frame(10);
    Frame(10);
    EXPECT_TRUE(ui->IsDisposed);
    for (const auto& d : deps) EXPECT_TRUE(d->IsDisposed);
    EXPECT_TRUE(Loader::UnUsesLoaders().empty());
    EXPECT_TRUE(OpenInMemory("Res/Android/common") && OpenInMemory("Res/Android/tiles"));

    // A needed bundle that cannot be read is logged; the bundle itself still opens.
    JAssetBundleLoader::ResetForTests();
    // The main bundle and the open bundles are both forgotten, so the next load reads the list of
    // needs written below.
    Engine::AssetBundle::ResetForTests();
    WritePackaged("Res/Android/Android", MainBundle("lonely missing\n"));
    WritePackaged("Res/Android/lonely", Engine::AssetBundle::Write(Texts({"Assets/lonely"})));
    auto lonely = JAssetBundleLoader::Load("lonely", nullptr, LoaderMode::Sync);
    EXPECT_TRUE(lonely->IsSuccess());
    EXPECT_TRUE(log.Contains("[AssetBundleLoader]Error Load Dependency: missing, needed by lonely"));
}

TEST_F(JLoadersTest, CyclesAndOverlongChainsOfNeedsAreRefused) {
    // a, b and c form a ring; d is outside it but leads into it, so its refusal names b, where the
    // ring is entered.
    std::string needs = "a b\nb c\nc a\nd b\n";
    // e0 reaches e17 in 17 steps, one more than allowed; e1 does it in 16, through e2 to e17.
    for (int i = 0; i < 17; ++i) needs += "e" + std::to_string(i) + " e" + std::to_string(i + 1) + "\n";  // e0 .. e17
    // 257 needs, w0 to w256, one past the bound of 256. They need no files, as the refusal loads
    // none of them.
    needs += "wide";
    for (int i = 0; i < 257; ++i) needs += " w" + std::to_string(i);
    needs += "\n";
    WritePackaged("Res/Android/Android", MainBundle(needs));
    for (int i = 0; i <= 17; ++i)
        WritePackaged("Res/Android/e" + std::to_string(i), Engine::AssetBundle::Write(Texts({"Assets/e" + std::to_string(i)})));
    std::vector<std::string> refused;
    // The event is static and the listener refers to a local, so it must be removed before the
    // test ends.
    int sub = JAssetBundleLoader::AssetBundlerLoaderErrorEvent.Add([&](const std::string& url) { refused.push_back(url); });

    struct Case {
        const char* bundle;
        const char* why;
    };
    for (const Case& c : {Case{"a", "a, its needs run in a cycle through a"},
                          Case{"d", "d, its needs run in a cycle through b"},
                          Case{"e0", "e0, its needs are chained deeper than 16"},
                          Case{"wide", "wide, it needs more than 256 bundles"}}) {
        SCOPED_TRACE(c.bundle);
        auto l = JAssetBundleLoader::Load(c.bundle, nullptr, LoaderMode::Sync);
        EXPECT_TRUE(l->IsCompleted && l->IsError);
        // The needs are checked as a whole before a loader is made for any of them.
        EXPECT_TRUE(l->DependencyLoaders().empty());
        EXPECT_TRUE(log.Contains(std::string("[AssetBundleLoader]Refused: ") + c.why));
    }
    EXPECT_EQ(refused, (std::vector<std::string>{"a", "d", "e0", "wide"}));
    EXPECT_TRUE(Loader::Pool()[JAssetBundleLoader::Kind].count("b") == 0) << "nothing of a refused bundle is loaded";
    // Sixteen steps of needs are allowed.
    auto e1 = JAssetBundleLoader::Load("e1", nullptr, LoaderMode::Sync);
    EXPECT_TRUE(e1->IsSuccess());
    EXPECT_EQ(e1->DependencyLoaders().size(), 16u);
    JAssetBundleLoader::AssetBundlerLoaderErrorEvent.Remove(sub);
}

// Two lists of needs are in play: the main bundle says that icons needs common, and the packaged
// manifest says which bundles go with an asset. Initialize comes last, once the files it reads are
// written.
class JBundledAssetsTest : public JLoadersTest {
protected:
    void SetUp() override {
        JLoadersTest::SetUp();
        WritePackaged("Res/Android/Android", MainBundle("icons common\ncommon\n"));
        Entries e = Texts({"Assets/GameAssets/A.txt"});
        // Two 16 x 16 sprites side by side: Coin at x 0 and Star at x 16, so the x of a sprite's
        // rect tells which one was given.
        e.push_back({"Assets/GameAssets/Arts/Atlas/Icons/Icons.spriteatlas",
                     {"SpriteAtlas", "spriteatlas 1\ntag Icons\nsprite Coin 0 0 16 16\nsprite Star 16 0 16 16\n"}});
        WritePackagedBundle("icons", e);
        WritePackagedBundle("common", Texts({"Assets/GameAssets/C.txt"}));
        WritePackagedManifest(ManifestJson("", {{"Assets/GameAssets/A.txt", {"icons", "common"}},
                                                {"Assets/GameAssets/Arts/Atlas/Icons/Icons.spriteatlas", {"icons"}}}));
        Versions::Initialize();
    }
    void TearDown() override {
        Versions::ResetForTests();
        Engine::AssetBundle::ResetForTests();
        JLoadersTest::TearDown();
    }
    // Loaders take paths without the leading "Assets/" that the names inside the bundles have.
    static constexpr const char* kAtlas = "GameAssets/Arts/Atlas/Icons/Icons.spriteatlas";
};

TEST_F(JBundledAssetsTest, TheAtlasLoaderGivesTheNamedSpriteOfTheAtlasFromItsBundle) {
    bool ok = false;
    std::shared_ptr<Engine::Object> got;
    auto atlasLoader = JSpriteAtlasLoader::Load(kAtlas, "Star", [&](bool k, std::shared_ptr<Engine::Object> r) {
        ok = k;
        got = r;
    });
    for (int i = 0; i < 30 && !atlasLoader->IsCompleted; ++i) Frame(0.02f);
    ASSERT_TRUE(atlasLoader->IsSuccess());
    EXPECT_TRUE(ok);
    auto star = std::dynamic_pointer_cast<Engine::Sprite>(got);
    ASSERT_TRUE(star);
    EXPECT_EQ(star->name(), "Star");
    EXPECT_EQ(star->rect().x, 16);
    auto atlas = atlasLoader->Asset();
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->tag(), "Icons");
    EXPECT_EQ(atlas->name(), std::string("Icons~") + kAtlas);
    EXPECT_EQ(atlas->FindSprite("Star"), star);

    // The same loader again: answered at once; no such sprite gives (false, none).
    ok = true;
    got = star;
    auto again = JSpriteAtlasLoader::Load(kAtlas, "Moon", [&](bool k, std::shared_ptr<Engine::Object> r) {
        ok = k;
        got = r;
    });
    // The pool goes by path alone, so another sprite name finds the same loader. ok and got were
    // preset to the opposite, so the callback must have run for the checks to pass.
    EXPECT_EQ(again, atlasLoader);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(got);
    again->Release();
    atlasLoader->Release();
    Frame(10);
    EXPECT_TRUE(atlasLoader->IsDisposed);
    // An object of a bundle is not unloaded with its loader, and is named only once.
    EXPECT_TRUE(atlas->IsAlive());
    auto third = JSpriteAtlasLoader::Load(kAtlas, "Coin");
    for (int i = 0; i < 30 && !third->IsCompleted; ++i) Frame(0.02f);
    ASSERT_TRUE(third->IsSuccess());
    EXPECT_EQ(third->Asset()->name(), std::string("Icons~") + kAtlas);
}

TEST_F(JBundledAssetsTest, TheAssetLoaderOpensTheHoldingBundleWithWhatItNeeds) {
    std::shared_ptr<Engine::Object> got;
    auto file = JAssetFileLoader::Load("GameAssets/A.txt", [&](bool, std::shared_ptr<Engine::Object> r) { got = r; });
    for (int i = 0; i < 30 && !file->IsCompleted; ++i) Frame(0.02f);
    auto text = std::dynamic_pointer_cast<Engine::TextFile>(got);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "text of Assets/GameAssets/A.txt");
    EXPECT_EQ(text->name(), "A~GameAssets/A.txt");
    EXPECT_TRUE(OpenInMemory("Res/Android/common")) << "the main bundle's manifest says icons needs common";
    EXPECT_EQ(file->Progress(), 1);
    // Not listed: none, as before.
    auto none = JAssetFileLoader::Load("GameAssets/Missing.txt");
    for (int i = 0; i < 3; ++i) Frame(0.02f);
    EXPECT_TRUE(none->IsCompleted && none->IsError);
    EXPECT_TRUE(log.Contains("Asset is NULL: GameAssets/Missing.txt"));
}

TEST_F(JLoadersTest, RefreshingShadersTakesTheProgramsRegisteredUnderTheirNames) {
    // Registering a name twice makes two programs, and the material keeps pointing at the first
    // until the refresh looks its shader's name up again.
    auto old = Engine::ShaderProgram::Register("Sprites/Lit");
    auto material = std::make_shared<Engine::Material>(old);
    auto go = Engine::SceneObject::New("r");
    auto renderer = go->AddComponent<Engine::SpriteRenderer>();
    renderer->SetBaseMaterial(material);
    auto fresh = Engine::ShaderProgram::Register("Sprites/Lit");
    JAssetFileLoader::RefreshMaterialsShaders(renderer);
    EXPECT_EQ(material->shader(), fresh);
    // No program of that name any more: the material keeps its shader; none, or no
    // material, changes nothing.
    Engine::ShaderProgram::ResetForTests();
    JAssetFileLoader::RefreshMaterialsShaders(renderer);
    EXPECT_EQ(material->shader(), fresh);
    // A material without a shader has no name to look up, so the refresh must leave it as it is.
    renderer->SetBaseMaterial(std::make_shared<Engine::Material>(nullptr));
    JAssetFileLoader::RefreshMaterialsShaders(renderer);
    EXPECT_FALSE(renderer->baseMaterial()->shader());
    JAssetFileLoader::RefreshMaterialsShaders(nullptr);
    Engine::Object::DestroyNow(go);
}

}  // namespace
