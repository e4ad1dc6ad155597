// The sound manager over the recording middleware.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/ResetRegistry.h"
#include "presentation/sound/SoundFixture.h"

using namespace Engine;
using Engine::Sound::SoundSystem;
using SoundTest::SoundFixture;
using Vantor::SoundMgr;

namespace {

// Posts events through the manager and compares what the middleware recorded (sends, stops, bank
// loads, volumes) with the manager's own state. An event id is looked up in the bank description,
// its bank is loaded on first use, and the post goes out from a listener object, a pooled emitter
// that follows a target, or an object given by the caller. When a sound ends, its callback runs
// and a pooled emitter is returned. Content has to be written before the manager is brought up,
// because the description is read once the 0.1 s delay is over. A frame here is 0.02 s, which is
// what the frame counts in the tests are based on.
class SoundMgrTest : public SoundFixture {};

TEST_F(SoundMgrTest, PlaysWarnBeforeTheListenersExistThenTheDescriptionIsRead) {
    WriteContent();
    auto m = SceneObject::New("Sound")->AddComponent<SoundMgr>();
    EXPECT_EQ(SoundMgr::inst(), m);
    EXPECT_FALSE(m->initialized);
    // The three Play calls give up before posting and return 0, with one warning apiece, hence the
    // count of 3 below.
    EXPECT_EQ(m->PlayBGMSound(2001), 0u);
    EXPECT_EQ(m->PlaySESound(1001), 0u);
    EXPECT_EQ(m->PlaySESoundFollow(1001, m->transform()), 0u);
    EXPECT_TRUE(log.Contains(LogKind::Warning, "BGM 还未初始化"));
    EXPECT_EQ(log.Count(LogKind::Warning), 3u);
    // PostEvent posts anyway: the description is not read yet, so the id is unknown.
    auto other = SceneObject::New("crate");
    EXPECT_EQ(m->PostEvent(1001, other), 0u);
    EXPECT_TRUE(log.Contains(LogKind::Warning, "加载event（1001）失败,没有找到所属的SoundEvent"));
    // The send is recorded although the post returned 0, and under the caller's object, not a
    // listener.
    EXPECT_EQ(LastSend().objectName, "crate");
    ASSERT_TRUE(m->soundRoot);
    EXPECT_TRUE(m->soundRoot->transform()->parent() == m->transform());

    Frames(4);  // 0.08 s
    EXPECT_FALSE(m->listenerBGM);
    // Six frames make 0.12 s, past the 0.1 s delay that four frames (0.08 s) had not reached.
    Frames(2);
    ASSERT_TRUE(m->initialized);
    // Two events of Fight and one of Music; the Init bank lists none and adds no entry.
    EXPECT_EQ(m->_bankInfoDict.size(), 3u);
    EXPECT_EQ(m->_bankInfoDict.at(1002), "Fight");
    EXPECT_EQ(SoundSystem::rootPath(), "Audio/GeneratedSoundBanks/Android");
    // The downloaded folder is added as an absolute path, while the root path stays relative.
    // Neither ends in a slash.
    EXPECT_EQ(SoundSystem::addedRootPaths(),
              std::vector<std::string>{downloaded.str() + "/Audio/GeneratedSoundBanks/Android"});
    for (auto [obj, id] : {std::pair(m->listenerBGM, 1), std::pair(m->listenerSE, 2)}) {
        ASSERT_TRUE(obj);
        EXPECT_TRUE(obj->transform()->parent() == m->soundRootTransform);
        auto l = obj->FindComponent<Sound::SoundListener>();
        auto e = obj->FindComponent<Sound::SoundEmitter>();
        ASSERT_TRUE(l && e);
        EXPECT_EQ(l->listenerId, id);
        EXPECT_FALSE(l->isDefault);
        EXPECT_FALSE(e->environmentAware);
        // The emitter is heard by the listener on its own object and no other, which keeps music
        // and effects apart.
        ASSERT_EQ(e->hearers().size(), 1u);
        EXPECT_EQ(e->hearers()[0], l);
    }
    EXPECT_EQ(m->listenerBGM->name(), "ListenerBGM");
    EXPECT_EQ(m->SeSoundMoveObj, m->listenerSE->FindComponent<Vantor::SoundMoveObj>());
}

TEST_F(SoundMgrTest, BanksLoadOnFirstUseOnceAndAFailedBankIsTriedAgain) {
    WriteContent();
    // Replaces the good bank written a line earlier, so the description still names Music but its
    // file cannot be read.
    packaged.Write(Folder() + "Music.bnk", "not json");
    auto m = Manager();
    uint32_t a = m->PlaySESound(1001);
    uint32_t b = m->PlaySESound(1002);
    EXPECT_GT(a, 0u);
    EXPECT_GT(b, a);
    EXPECT_EQ(m->sePlayingID, b);
    EXPECT_EQ(m->_loadBankList, std::vector<std::string>{"Fight"});
    // Two events of one bank cost a single attempt: the second play found Fight in the list.
    EXPECT_EQ(SoundSystem::bankLoadAttempts(), std::vector<std::string>{"Fight"});

    // A bank that does not load is not counted as loaded: the post fails, the next use retries.
    EXPECT_EQ(m->PlayBGMSound(2001), 0u);
    EXPECT_EQ(m->_loadBankList, std::vector<std::string>{"Fight"});
    EXPECT_FALSE(m->LoadSound(2001));
    // The same path now holds a valid bank, and the next play picks it up without any reset of the
    // manager.
    packaged.Write(Folder() + "Music.bnk", SoundTest::kMusicBank);
    uint32_t music = m->PlayBGMSound(2001);
    EXPECT_GT(music, b);
    EXPECT_EQ(m->bgmPlayingID, music);
    EXPECT_EQ(m->_loadBankList, (std::vector<std::string>{"Fight", "Music"}));
    EXPECT_EQ(LastSend().objectName, "ListenerBGM");
    EXPECT_EQ(LastSend().eventName, "Play_Music");

    // Id 0 warns and is still posted, on the effect listener.
    log.Clear();
    EXPECT_EQ(m->PlaySESound(0), 0u);
    EXPECT_TRUE(log.Contains(LogKind::Warning, "soundID不能为0"));
    EXPECT_EQ(LastSend().eventId, 0u);
    EXPECT_EQ(LastSend().objectName, "ListenerSE");

    // The downloaded copy of a bank is found before the packaged one.
    m->ClearBanks();
    EXPECT_TRUE(m->_loadBankList.empty());
    EXPECT_TRUE(SoundSystem::loadedBanks().empty());
    // Same id, different name: the name in the send tells which of the two files was loaded.
    downloaded.Write(Folder() + "Fight.bnk", R"({"events": [{"id": 1001, "name": "Downloaded_Shot"}]})");
    m->PlaySESound(1001);
    EXPECT_EQ(LastSend().eventName, "Downloaded_Shot");
}

TEST_F(SoundMgrTest, FollowEmittersTrackTheirTargetAndGoBackToThePool) {
    WriteContent();
    auto m = Manager();
    auto target = SceneObject::New("shell");
    target->transform()->SetPosition({3, 4, 0});
    uint32_t id = m->PlaySESoundFollow(1001, target->transform());
    ASSERT_GT(id, 0u);
    EXPECT_EQ(m->sePlayingID, id);
    EXPECT_EQ(LastSend().objectName, "Emmiter");
    // The lookup needs this exact spelling, which is the name the manager gives its emitters.
    auto emitterObj = SceneObject::Find("Emmiter");
    ASSERT_TRUE(emitterObj);
    auto emitter = emitterObj->FindComponent<Vantor::SoundMoveObj>();
    // The emitter is already at the target before any frame has run, so the sound does not start
    // at a stale place.
    EXPECT_TRUE(emitterObj->transform()->position() == Vector3(3, 4, 0));
    EXPECT_TRUE(emitter->position() == Vector3(3, 4, 0));
    EXPECT_FALSE(emitter->environmentAware);
    ASSERT_EQ(emitter->hearers().size(), 1u);
    EXPECT_EQ(emitter->hearers()[0], m->_seListener);
    target->transform()->SetPosition({5, 6, 0});
    Frames(1);  // a fixed step
    EXPECT_TRUE(emitterObj->transform()->position() == Vector3(5, 6, 0));

    // The effect volume reaches sounds on the listener only, not those on pooled emitters.
    m->SetSoundVolumeSE(0);
    // The follow sound is heard by the effect listener and still keeps volume 1, because the
    // volume is tied to the object a sound is posted on.
    EXPECT_EQ(m->SoundVolumeSE(), 0.0f);
    EXPECT_EQ(SoundSystem::PlayingVolume(id), 1.0f);
    EXPECT_EQ(SoundSystem::PlayingVolume(m->PlaySESound(1002)), 0.0f);

    // The end returns the emitter, without its follower; the next follow sound reuses it.
    EXPECT_EQ(m->_pool->Count(), 0);
    EXPECT_TRUE(SoundSystem::FinishNow(id));
    EXPECT_EQ(m->_pool->Count(), 1);
    EXPECT_FALSE(emitter->Follower());
    Frames(1);
    uint32_t again = m->PlaySESoundFollow(1002, target->transform());
    EXPECT_EQ(LastSend().playingId, again);
    EXPECT_EQ(m->_pool->Count(), 0);
    EXPECT_EQ(emitter->Follower(), target->transform());
    EXPECT_EQ(m->soundRoot->transform()->childCount(), 3);  // the two listeners and one emitter

    // A failed post never ends, so its emitter goes back at once.
    SoundSystem::FailSends(true);
    // The earlier emitter is still playing, so this post had to make a second one; the 1 below is
    // that emitter, given back without an end callback.
    EXPECT_EQ(m->PlaySESoundFollow(1001, m->transform()), 0u);
    EXPECT_EQ(m->_pool->Count(), 1);
    SoundSystem::FailSends(false);

    // A destroyed target is no longer followed.
    Object::Destroy(target);
    Frames(2);
    // The emitter drops the lost target and stays at its last position while its sound plays on.
    EXPECT_FALSE(emitter->Follower());
    EXPECT_TRUE(emitterObj->transform()->position() == Vector3(5, 6, 0));
}

TEST_F(SoundMgrTest, EmittersPastThePoolsKeptMaximumAreDestroyed) {
    WriteContent();
    auto m = Manager();
    std::vector<uint32_t> ids;
    // The loop runs one past the maximum, so kPoolMax + 1 emitters play at once; with the two
    // listeners that gives kPoolMax + 3 children.
    for (int i = 0; i <= SoundMgr::kPoolMax; ++i) ids.push_back(m->PlaySESoundFollow(1002, m->transform()));
    EXPECT_EQ(m->soundRoot->transform()->childCount(), SoundMgr::kPoolMax + 3);
    for (auto id : ids) SoundSystem::FinishNow(id);
    EXPECT_EQ(m->_pool->Count(), SoundMgr::kPoolMax);
    // The surplus emitter is destroyed rather than parked, and the frame lets that take effect
    // before the children are counted.
    Frames(1);
    EXPECT_EQ(m->soundRoot->transform()->childCount(), SoundMgr::kPoolMax + 2);
}

TEST_F(SoundMgrTest, StopAllStopsMusicThenEffectsAndLeavesPooledEmittersPlaying) {
    WriteContent();
    auto m = Manager();
    uint32_t music = m->PlayBGMSound(2001);
    uint32_t se = m->PlaySESound(1002);
    uint32_t follow = m->PlaySESoundFollow(1002, m->transform());
    m->StopAll();
    // One stop per listener object, music first. The follow sound was posted on its own emitter,
    // so neither stop reaches it.
    ASSERT_EQ(SoundSystem::stops().size(), 2u);
    EXPECT_EQ(SoundSystem::stops()[0].objectName, "ListenerBGM");
    EXPECT_EQ(SoundSystem::stops()[1].objectName, "ListenerSE");
    EXPECT_FALSE(SoundSystem::IsPlaying(music));
    EXPECT_FALSE(SoundSystem::IsPlaying(se));
    EXPECT_TRUE(SoundSystem::IsPlaying(follow));

    // A stop with a fade ends the instance once the fade has passed.
    m->StopPlayingID(follow, 100);
    Frames(4);
    EXPECT_TRUE(SoundSystem::IsPlaying(follow));
    Frames(2);
    EXPECT_FALSE(SoundSystem::IsPlaying(follow));
    // An end by stopping returns the emitter just as a natural end does.
    EXPECT_EQ(m->_pool->Count(), 1);
}

TEST_F(SoundMgrTest, EndCallbacksCarryTheCookieAndReachNothingDestroyed) {
    WriteContent();
    auto m = Manager();
    std::vector<std::string> told;
    // Joins cookie, callback type and playing id into one line, so a single comparison checks all
    // three.
    auto note = [&](std::any cookie, int type, uint32_t id) {
        told.push_back(std::any_cast<std::string>(cookie) + " " + std::to_string(type) + " " + std::to_string(id));
    };
    uint32_t shot = m->PlaySESound(1001, note, std::string("shot"));
    // The shot lasts 0.5 s: 24 frames fall short of it and 26 (0.52 s) are past it.
    Frames(24);  // 0.48 s
    EXPECT_TRUE(told.empty());
    Frames(2);
    EXPECT_EQ(told, std::vector<std::string>{"shot 1 " + std::to_string(shot)});

    // After the manager is gone no callback of its posts runs, nor its pool's return.
    m->PlayBGMSound(2001, note, std::string("music"));
    m->PlaySESoundFollow(1002, m->transform());
    auto crate = SceneObject::New("crate");
    m->PostEvent(1002, crate, note, std::string("crate"));
    Object::Destroy(crate);
    // The newest manager becomes the instance as soon as it is added, while the first is still
    // alive.
    auto second = SceneObject::New("Sound2")->AddComponent<SoundMgr>();
    EXPECT_EQ(SoundMgr::inst(), second);
    Object::Destroy(m->sceneObject());
    Frames(1);
    EXPECT_EQ(SoundMgr::inst(), second);  // an older manager leaves the newer one alone
    // 60 frames are 1.2 s, longer than the 1 s crater sound, so a late callback would have shown
    // up in the list by now.
    Frames(60);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_FALSE(log.Contains(LogKind::Exception, ""));
    // Destroying the manager that is the current instance does clear it, unlike the older one
    // above.
    Object::Destroy(second->sceneObject());
    Frames(1);
    EXPECT_FALSE(SoundMgr::inst());
}

TEST_F(SoundMgrTest, ABadDescriptionEndsTheStartWithTheListenersMadeAndTheIdsReadSoFar) {
    // One faulty description: message is a part of the logged exception, idsKept the number of
    // events still in the dictionary afterwards.
    struct Case {
        const char* what;
        std::string xml;  // empty: no file
        const char* message;
        size_t idsKept;
    };
    // Left open after event 5 so that each case can append its own fault and closing tags. Event 5
    // is read before the fault, which is why those cases keep 1 id.
    const std::string head = "<SoundBanksInfo><SoundBank><ShortName>A</ShortName><IncludedEvents><Event Id=\"5\"/>";
    const std::vector<Case> cases = {
        {"missing", "", "SoundbanksInfo.xml is missing", 0},
        {"malformed", "<SoundBanksInfo><SoundBank>", "is not XML", 0},
        {"letters", head + "<Event Id=\"12a\"/></IncludedEvents></SoundBank></SoundBanksInfo>", "\"12a\" is not", 1},
        {"negative", head + "<Event Id=\"-1\"/></IncludedEvents></SoundBank></SoundBanksInfo>", "\"-1\" is not", 1},
        {"too large", head + "<Event Id=\"4294967296\"/></IncludedEvents></SoundBank></SoundBanksInfo>",
         "\"4294967296\" is not", 1},
        {"no id", head + "<Event/></IncludedEvents></SoundBank></SoundBanksInfo>", "\"\" is not", 1},
        {"twice", head + "</IncludedEvents></SoundBank><SoundBank><ShortName>B</ShortName><IncludedEvents>"
                         "<Event Id=\"5\"/></IncludedEvents></SoundBank></SoundBanksInfo>",
         "event 5 is listed in bank A and again in bank B", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The manager and the middleware hold static state, so it is reset for each case, and
        // SetUp runs again to set the folders and config.
        ResetRegistry::ResetAll();
        SetUp();
        // The temporary folder is shared by the cases, so the file of the previous one is
        // overwritten or removed.
        if (!c.xml.empty()) packaged.Write(Folder() + "SoundbanksInfo.xml", c.xml);
        else std::filesystem::remove(packaged.path() / (Folder() + "SoundbanksInfo.xml"));
        log.Clear();
        auto m = Manager();
        EXPECT_FALSE(m->initialized);
        // The listeners are made before the description is read, so a bad file leaves them in
        // place while initialized stays false.
        EXPECT_TRUE(m->listenerBGM && m->listenerSE);
        EXPECT_EQ(m->_bankInfoDict.size(), c.idsKept);
        EXPECT_TRUE(log.Contains(LogKind::Exception, c.message)) << c.message;
        Object::DestroyNow(m->sceneObject());
    }
    // The 4294967295 edge and elements nested anywhere are read.
    SoundMgr m;
    // Called directly on a manager without a scene object. The id is the largest 32-bit value, one
    // below the case rejected as too large, and the bank without events adds nothing, so the size
    // is 1.
    m.ReadDescription("<a><b><SoundBank><ShortName>Deep</ShortName><IncludedEvents><Event Id=\"4294967295\"/>"
                      "</IncludedEvents></SoundBank></b><SoundBank><ShortName>NoEvents</ShortName></SoundBank></a>");
    EXPECT_EQ(m._bankInfoDict.at(4294967295u), "Deep");
    EXPECT_EQ(m._bankInfoDict.size(), 1u);
}

TEST_F(SoundMgrTest, TheAudioFolderFollowsThePlatformWithWindowsForTheRest) {
    // The Mac editor has its own folder but a Mac player falls to Windows, as do Linux and the
    // browser.
    const std::vector<std::pair<PlatformKind, const char*>> cases = {
        {PlatformKind::Android, "Android"},   {PlatformKind::IPhone, "iOS"},
        {PlatformKind::MacEditor, "Mac"},     {PlatformKind::MacOS, "Windows"},
        {PlatformKind::Linux, "Windows"},     {PlatformKind::LinuxEditor, "Windows"},
        {PlatformKind::WindowsEditor, "Windows"}, {PlatformKind::Browser, "Windows"},
    };
    for (auto [platform, folder] : cases) {
        Application::SetPlatform(platform);
        EXPECT_EQ(SoundMgr::GetAudioRelativePath(), std::string("Audio/GeneratedSoundBanks/") + folder);
    }
}

}  // namespace
