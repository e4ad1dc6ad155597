/*
 * Tests how asset and bundle entries are cached, counted, queued and unloaded. Loading an asset
 * counts its entry once per load and its bundles once per entry; the last release queues the
 * entry, and an updater frame unloads it when more than 300 seconds have passed and the time slice
 * allows. An unloaded asset entry releases its bundles, which then wait in the same queue. The
 * tests set the clock by hand, so their times are exact, and frames unload nothing until the
 * updater has started.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>

#include "AssetCacheFixture.h"
#include "assets/Updater.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/PlatformLog.h"

namespace {

using namespace assets_test;
using Engine::LogCapture;
using Engine::LogKind;

class AssetCacheTest : public AssetCacheFixture {
protected:
    void SetUp() override {
        AssetCacheFixture::SetUp();
        // A and B share bundle x, C needs y and x, and Lost names a bundle that has no file. The
        // files must exist before Versions::Initialize reads the manifest.
        WritePackagedManifest(ManifestJson("", {{"Assets/A.txt", {"x"}},
                                                {"Assets/B.txt", {"x"}},
                                                {"Assets/C.txt", {"y", "x"}},
                                                {"Assets/Lost.txt", {"nope"}}}));
        WritePackagedBundle("x", Texts({"Assets/A.txt", "Assets/B.txt"}));
        WritePackagedBundle("y", Texts({"Assets/C.txt"}));
        Versions::Initialize();
        ASSERT_TRUE(Versions::Manifest);
    }
    // An updater that has started, so the unloader runs in every frame.
    void StartUpdater() {
        Updater::InitializeOnLoad();
        // A frame with no time added: it starts the updater, which raises the slice from 0 to 2
        // ms.
        FrameAt(clock->Now());
        ASSERT_FLOAT_EQ(Updater::maxUpdateTimeSlice, 0.002f);
    }
    static std::shared_ptr<Bundle> CachedBundle(const std::string& name) {
        auto it = Asset::BundleCache().find(name);
        return it == Asset::BundleCache().end() ? nullptr : it->second;
    }
};

TEST_F(AssetCacheTest, LoadsTheAssetOutOfItsBundleAndCountsEveryBundleItNames) {
    auto c = Asset::Load("Assets/C.txt", "TextFile");
    ASSERT_TRUE(c->asset);
    auto text = std::dynamic_pointer_cast<Engine::TextFile>(c->asset);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "text of Assets/C.txt");
    ASSERT_EQ(c->dependencies.size(), 2u);
    EXPECT_EQ(c->dependencies[0]->path, "y");
    EXPECT_EQ(c->dependencies[1]->path, "x");
    EXPECT_EQ(c->assetBundle(), c->dependencies[0]->assetBundle);
    EXPECT_EQ(c->refer.count, 1);
    EXPECT_EQ(CachedBundle("x")->refer.count, 1);

    // A second load is the cached entry, whatever type it asks for.
    auto again = Asset::Load("Assets/C.txt", "SpriteAtlas");
    EXPECT_EQ(again, c);
    EXPECT_EQ(c->refer.count, 2);
    EXPECT_EQ(c->type, "TextFile");
    // Bundles are counted per entry, not per load: x stays at 1 while c stands at 2. Loading A
    // below makes it 2.
    EXPECT_EQ(CachedBundle("x")->refer.count, 1);

    // A type the entry is not gives no object, but the entry is cached and counted.
    auto wrongType = Asset::Load("Assets/A.txt", "SpriteAtlas");
    EXPECT_FALSE(wrongType->asset);
    EXPECT_EQ(wrongType->refer.count, 1);
    EXPECT_EQ(CachedBundle("x")->refer.count, 2);
}

TEST_F(AssetCacheTest, ReloadBeforeTheWaitKeepsTheEntryAndDropsItsQueueSlot) {
    StartUpdater();
    auto a = Asset::Load("Assets/A.txt", "Object");
    a->Release();
    EXPECT_EQ(Asset::Unused().size(), 1u);
    FrameAt(100);
    auto again = Asset::Load("Assets/A.txt", "Object");
    EXPECT_EQ(again, a);
    EXPECT_EQ(a->refer.count, 1);
    EXPECT_EQ(a->unusedTime, Loadable::InUse);

    // By now the first release is more than 300 s old, so only the reset unusedTime keeps a
    // loaded; its slot is gone from the queue without an unload.
    FrameAt(400);
    EXPECT_TRUE(Asset::Unused().empty());
    EXPECT_EQ(Asset::Cache().at("Assets/A.txt"), a);
    EXPECT_TRUE(a->asset->IsAlive());
}

TEST_F(AssetCacheTest, BundleWaitsItsOwnTimeAfterTheLastAssetEntryHoldingItIsUnloaded) {
    StartUpdater();
    auto a = Asset::Load("Assets/A.txt", "Object");
    auto b = Asset::Load("Assets/B.txt", "Object");
    auto x = CachedBundle("x");
    auto engineBundle = x->assetBundle;
    auto objectA = a->asset;
    EXPECT_EQ(x->refer.count, 2);

    // a is released at 10 and b at 110, so they fall due just after 310 and 410.
    FrameAt(10);
    a->Release();
    FrameAt(110);
    b->Release();

    FrameAt(310);  // a released exactly 300 s ago: not yet
    EXPECT_EQ(Asset::Cache().count("Assets/A.txt"), 1u);
    FrameAt(310.5);  // a is due, b is not and stops the walk
    EXPECT_EQ(Asset::Cache().count("Assets/A.txt"), 0u);
    EXPECT_EQ(Asset::Cache().count("Assets/B.txt"), 1u);
    EXPECT_EQ(x->refer.count, 1);
    EXPECT_TRUE(a->path.empty());
    EXPECT_TRUE(a->dependencies.empty());
    EXPECT_FALSE(a->asset);

    FrameAt(411);  // b unloaded: x's count falls to zero now
    EXPECT_EQ(Asset::Cache().count("Assets/B.txt"), 0u);
    EXPECT_EQ(x->refer.count, 0);
    EXPECT_TRUE(engineBundle->IsAlive());
    // x was queued at 411, so 711 is exactly 300 s later and still too early.
    FrameAt(711);
    EXPECT_TRUE(engineBundle->IsAlive());
    EXPECT_EQ(CachedBundle("x"), x);
    FrameAt(711.5);
    EXPECT_FALSE(CachedBundle("x"));
    EXPECT_FALSE(engineBundle->IsAlive());
    EXPECT_FALSE(objectA->IsAlive());  // the objects go with their bundle
    EXPECT_FALSE(x->assetBundle);

    // Unloaded entries are reused for the next loads, the last pooled first.
    auto reused = Asset::Load("Assets/C.txt", "Object");
    // a was pooled at 310.5 and b at 411, so C's entry is b. Only one bundle entry is pooled, the
    // old x: C lists y first, so y takes it and the new x gets a fresh entry.
    EXPECT_EQ(reused, b);
    EXPECT_EQ(Asset::BundleCache().at("y"), x);
    ASSERT_TRUE(reused->asset);
    EXPECT_EQ(x->path, "y");
    EXPECT_TRUE(x->assetBundle->IsAlive());
    EXPECT_NE(Asset::BundleCache().at("x"), x);
}

TEST_F(AssetCacheTest, ReleaseWithoutAReferenceLogsAndDoesNotQueue) {
    auto a = Asset::Load("Assets/A.txt", "Object");
    a->Release();
    EXPECT_EQ(Asset::Unused().size(), 1u);
    float released = a->unusedTime;
    LogCapture log;
    // Time moves so that a second time stamp would show up as a different unusedTime.
    clock->Advance(5);
    a->Release();
    EXPECT_TRUE(log.Contains(LogKind::Error, "refer.count <= 0 path:Assets/A.txt"));
    EXPECT_EQ(a->refer.count, 0);
    EXPECT_EQ(a->unusedTime, released);
    EXPECT_EQ(Asset::Unused().size(), 1u);

    // Many releases of one entry take one queue slot.
    a->Retain();
    a->Release();
    Asset::AddUnused(a);
    EXPECT_EQ(Asset::Unused().size(), 1u);

    Asset::ReleaseBundledAsset("Assets/NotCached.txt");  // nothing
    EXPECT_EQ(log.Count(LogKind::Error), 1u);
}

TEST_F(AssetCacheTest, NothingUnloadsBeforeTheUpdaterStartsOrOnceTheSliceIsSpent) {
    auto a = Asset::Load("Assets/A.txt", "Object");
    a->Release();
    clock->Advance(1000);
    EXPECT_TRUE(Updater::busy());
    // The slice is still 0, so even a direct call unloads nothing although a is long overdue.
    Asset::UnloadUnusedBundles();
    EXPECT_EQ(Asset::Unused().size(), 1u);

    StartUpdater();  // its first frame unloads the entry; the bundle it released waits now
    EXPECT_EQ(Asset::Cache().count("Assets/A.txt"), 0u);
    // x joined the queue only in this frame, so its own wait starts here and not at a's release.
    ASSERT_EQ(Asset::Unused().size(), 1u);
    EXPECT_EQ(Asset::Unused().front(), CachedBundle("x"));
}

// Real time that moves 3 ms at every reading, as if each step took that long.
class SlowClock : public Engine::Clock {
public:
    // The step is added before the return, so two readings in a row differ by 3 ms; while running
    // is false, time stands still for the set-up.
    double Now() override { return running ? (t += 0.003) : t; }
    std::chrono::system_clock::time_point WallNow() override { return {}; }
    void Sleep(double s) override { t += s; }
    double t = 0;
    bool running = false;
};

TEST_F(AssetCacheTest, TheSliceIsTestedBeforeEachEntry) {
    StartUpdater();
    auto slow = std::make_shared<SlowClock>();
    Engine::Time::SetClock(slow);
    auto a = Asset::Load("Assets/A.txt", "Object");
    auto b = Asset::Load("Assets/B.txt", "Object");
    a->Release();
    b->Release();
    // Both entries are overdue from here on, so only the slice can hold them back: one step of 3
    // ms already exceeds 2 ms.
    slow->t = 1000;
    slow->running = true;
    Engine::Loop::RunFrame(0);  // the first test already finds the slice used up
    EXPECT_EQ(Asset::Unused().size(), 2u);

    // A slice that covers one reading: one entry is unloaded, the next is not started.
    Updater::maxUpdateTimeSlice = 0.0045f;
    Engine::Loop::RunFrame(0);
    EXPECT_EQ(Asset::Unused().size(), 1u);
    EXPECT_EQ(Asset::Cache().count("Assets/A.txt"), 0u);
    EXPECT_EQ(Asset::Cache().count("Assets/B.txt"), 1u);
}

TEST_F(AssetCacheTest, MissingBundleIsWarnedEveryTimeAndNeverReopened) {
    LogCapture log;
    auto lost = Asset::Load("Assets/Lost.txt", "Object");
    EXPECT_FALSE(lost->asset);
    ASSERT_EQ(lost->dependencies.size(), 1u);
    EXPECT_FALSE(lost->dependencies[0]);
    EXPECT_TRUE(log.Contains(LogKind::Warning, "assets bundle not found: nope"));

    WritePackagedBundle("nope", Texts({"Assets/Lost.txt"}));  // appears too late
    EXPECT_FALSE(Asset::LoadBundle("nope"));
    EXPECT_FALSE(Asset::LoadBundle("nope"));
    // One from the asset load and two from the calls above; failed tries also count as references,
    // hence the 3 below.
    EXPECT_EQ(log.Count(LogKind::Warning), 3u);
    auto failed = CachedBundle("nope");
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->assetBundle);
    EXPECT_EQ(failed->refer.count, 3);

    // The cached asset entry is counted like any other.
    EXPECT_EQ(Asset::Load("Assets/Lost.txt", "Object"), lost);
    EXPECT_EQ(lost->refer.count, 2);
}

TEST_F(AssetCacheTest, ABundleNameThatLeavesTheBundleFolderOpensNothing) {
    // Bundle files outside Res/<platform>/ of both roots, and a downloaded manifest naming them.
    WriteDownloaded("outside", BundleFile(Texts({"Assets/Out.txt"})));
    Write(root / "beside", BundleFile(Texts({"Assets/Out.txt"})));
    const std::string absolute = (root / "beside").string();
    // Each name points to a real bundle file, so a null asset means the name was refused, not that
    // the file is missing. From Res/Android, ../../ reaches the root of the downloads and one more
    // step leaves it.
    for (const std::string& name : {std::string("../../outside"), std::string("../../../beside"), absolute,
                                    std::string("sub/../../../outside")}) {
        SCOPED_TRACE(name);
        // Clears what the last name left cached, or the next load would return the old entry for
        // the same path.
        Asset::ResetForTests();
        WriteDownloadedManifest(ManifestJson("", {{"Assets/Out.txt", {name}}}));
        Versions::Initialize();
        LogCapture log;
        auto out = Asset::Load("Assets/Out.txt", "TextFile");
        EXPECT_FALSE(out->asset);
        EXPECT_TRUE(log.Contains(LogKind::Error, "bundle name \"" + name + "\" leaves the bundle folder"));
        EXPECT_TRUE(Engine::AssetBundle::AllOpen().empty());
        EXPECT_THROW(Bundle::GetActualPath(name), std::invalid_argument);
    }
    EXPECT_EQ(Bundle::GetActualPath("x"), (packaged / ResDir()).string() + "x");
}

TEST_F(AssetCacheTest, AssetsTheManifestDoesNotNameAreWarnedAndCached) {
    struct Case {
        const char* path;
    };
    for (Case c : {Case{"Assets/Unknown.txt"}, Case{"A.txt"}}) {  // the unprefixed form names no bundle
        SCOPED_TRACE(c.path);
        LogCapture log;
        auto e = Asset::Load(c.path, "Object");
        EXPECT_FALSE(e->asset);
        EXPECT_TRUE(e->dependencies.empty());
        EXPECT_TRUE(log.Contains(LogKind::Warning, std::string("找不到资源所在的AssetBundle！！！path=") + c.path +
                                                       "，可能是打包时没包括进去"));
        // A failed load is cached under the path as given, like a good one.
        EXPECT_EQ(Asset::Cache().at(c.path), e);
        EXPECT_EQ(e->refer.count, 1);
    }
    Logger::Loggable = false;
    LogCapture quiet;
    Asset::Load("Assets/Other.txt", "Object");
    EXPECT_EQ(quiet.Count(LogKind::Warning), 0u);
}

TEST_F(AssetCacheTest, StaleEntryFromBeforeAClearDoesNotEvictTheCurrentOne) {
    StartUpdater();
    auto old = Asset::Load("Assets/A.txt", "Object");
    auto oldX = CachedBundle("x");
    Asset::ClearCache();
    // A file can be open only once, so the old x must be closed before the next load opens it;
    // false leaves its objects alive.
    Engine::AssetBundle::UnloadAll(false);

    auto current = Asset::Load("Assets/A.txt", "Object");
    ASSERT_NE(current, old);
    ASSERT_TRUE(current->asset);
    auto currentX = CachedBundle("x");
    ASSERT_NE(currentX, oldX);

    old->Release();  // a holder from before the clear gives its reference back
    // At 301 old is unloaded and oldX queued; at 602 oldX has waited 301 s. Both carry the same
    // path as the current entries, so removal has to go by identity and not by path.
    FrameAt(301);
    FrameAt(602);  // the old entry and then its old bundle have been unloaded
    EXPECT_TRUE(Asset::Unused().empty());
    EXPECT_EQ(Asset::Cache().at("Assets/A.txt"), current);
    EXPECT_EQ(Asset::BundleCache().at("x"), currentX);
    EXPECT_TRUE(currentX->assetBundle->IsAlive());
    EXPECT_TRUE(current->asset->IsAlive());
    EXPECT_EQ(Asset::Load("Assets/A.txt", "Object"), current);
}

TEST_F(AssetCacheTest, UpdaterIsMadeOnceAndSurvivesSceneLoads) {
    Updater::InitializeOnLoad();
    Updater::InitializeOnLoad();
    auto go = Engine::SceneObject::Find("Updater");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->FindComponents<Updater>().size(), 1u);
    Engine::Loop::LoadScene();
    EXPECT_EQ(Engine::SceneObject::Find("Updater"), go);
    Updater::InitializeOnLoad();
    EXPECT_EQ(Engine::SceneObject::Find("Updater"), go);
    // The object exists, but the updater starts only in its first frame, so the slice is still 0.
    EXPECT_FLOAT_EQ(Updater::maxUpdateTimeSlice, 0.0f);
    FrameAt(1);
    EXPECT_FLOAT_EQ(Updater::maxUpdateTimeSlice, 0.002f);
    EXPECT_FLOAT_EQ(Updater::_realtimeSinceUpdateStartup, 1.0f);
}

}  // namespace

// The count can be set to any int: one step past either limit would be signed overflow, undefined
// in C++, so Retain stays at INT_MAX and Release at INT_MIN.
TEST(ReferenceTest, ACountTheScriptsSetSaturatesAtTheIntLimits) {
    Reference r;
    r.count = INT_MAX;
    r.Retain();
    EXPECT_EQ(r.count, INT_MAX);
    r.count = INT_MIN;
    r.Release();
    EXPECT_EQ(r.count, INT_MIN);
}
