// The sound manager as the scripts reach it, and the sounds of the state behaviours.
#include <gtest/gtest.h>

#include <string>

#include "assets/AssetManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/lua/LuaEnv.h"
#include "presentation/animation/AnimationBindings.h"
#include "presentation/sound/SoundBindings.h"
#include "presentation/sound/SoundFixture.h"
#include "support/LuaScripts.h"

using namespace Engine;
using Engine::Sound::SoundSystem;

namespace {

// Lua chunks drive the sound manager and an animator's state behaviours through the bindings, and
// the C++ side then checks what reached SoundSystem, either in its text timeline or in its list of
// sends. The fixture prepares the engine and the content first, so each test starts with a script
// environment that has no manager in it yet. Playback depends on time: sounds are refused until
// frames have run, so the calls to Frames between chunks are part of what is tested.
class SoundScripts : public SoundTest::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        RegisterSoundBindings(env);
        WriteContent();
    }
    void Run(const std::string& code) { LuaTest::Run(env, code); }
    // One environment serves every Run of a test, so globals such as mgr, shot and ended carry
    // over from chunk to chunk, while locals end with their chunk.
    Lua::LuaEnv env;
};

TEST_F(SoundScripts, PlayStopVolumesAndCallbacksFromScripts) {
    // Before any frame has run the manager exists but is not initialised, and both ways of posting
    // answer with playing id 0 instead of raising an error.
    Run(R"(
        mgr = Engine.SceneObject("Sound"):AddComponent(Vantor.SoundMgr)
        assert(Vantor.SoundMgr.inst == mgr and not mgr.initialized)
        assert(mgr:PlaySESound(1001) == 0)
        assert(Vantor.SoundMgr.GetAudioRelativePath() == "Audio/GeneratedSoundBanks/Android")
        assert(Vantor.SoundEventStub.PostEvent(1001, mgr.sceneObject) == 0)
    )");
    Frames(6);
    // Playing ids are handed out in sequence, hence shot + 1 for the music. The final count of 3
    // covers the shot, the music and the followed sound; the two calls refused before
    // initialisation are not in it.
    Run(R"(
        assert(mgr.initialized and mgr.listenerSE.name == "ListenerSE" and mgr.SeSoundMoveObj)
        ended = {}
        local function onEnd(cookie, kind, id) ended[#ended + 1] = cookie.tag .. " " .. kind .. " " .. id end
        shot = mgr:PlaySESound(1001, onEnd, {tag = "shot"})
        assert(shot > 0 and mgr:PlayBGMSound(2001) == shot + 1)
        mgr.SoundVolumeBGM = 0.25
        assert(mgr.SoundVolumeBGM == 0.25 and mgr.SoundVolumeSE == 0)
        local shell = Engine.SceneObject("shell")
        shell.transform.position = Engine.Vector3(1, 2, 0)
        follow = mgr:PlaySESoundFollow(1002, shell.transform)
        assert(follow > shot and Engine.SoundSystem.IsPlaying(follow))
        mgr:StopPlayingID(follow, 0)
        assert(not Engine.SoundSystem.IsPlaying(follow))
        mgr:StopBMGSound()
        mgr:StopSESound()
        assert(Engine.SoundSystem.sendCount == 3)
    )");
    Frames(1);
    // The cookie table comes back to the callback intact: its tag, the kind 1 and the playing id
    // make up the text.
    Run(R"(assert(ended[1] == "shot 1 " .. shot, tostring(ended[1])))");
    EXPECT_NE(SoundSystem::Timeline().find("Play_Shot (1001) on ListenerSE  #"), std::string::npos);
    EXPECT_NE(SoundSystem::Timeline().find("Play_Crater (1002) on Emmiter"), std::string::npos);
    // A script error in the callback is logged, and the middleware goes on.
    Run(R"(
        mgr:PlaySESound(1001, function() error("callback failed") end)
        mgr:PlaySESound(1002, function(c, kind, id) ended[#ended + 1] = "after" end)
        mgr:StopSESound()
        assert(ended[#ended] == "after")
    )");
    EXPECT_TRUE(log.Contains(LogKind::Exception, "callback failed"));
}

TEST_F(SoundScripts, StateBehavioursPostTheirSoundsOnTheMainCameraOnceTheAudioIsUp) {
    RegisterAnimationBindings(env);
    auto cam = SceneObject::New("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    auto mgr = Manager();
    mgr->PlaySESound(1001);  // loads the bank that names the state's sound
    // The bool moves the animator between a and b, and the behaviour sits on b, so entering b uses
    // StartSounds and leaving it uses EndSounds.
    Run(R"==(
        a = Engine.SceneObject("m"):AddComponent(Engine.Animator)
        a:LoadController([[{"parameters": [{"name": "go", "kind": "bool"}],
          "layers": [{"name": "Base", "states": [{"name": "a"}, {"name": "b", "behaviours": ["CustomStateMachineBehaviour"]}],
            "transitions": [{"from": "a", "to": "b", "conditions": [{"parameter": "go"}]},
                            {"from": "b", "to": "a", "conditions": [{"parameter": "go", "mode": "ifNot"}]}]}]}]])
        local c = Vantor.AnimatorHelper.GetBehaviours(a)[1]
        c.StartSounds = {"Play_Crater", "", "Play_Unknown"}
        c.EndSounds = {"Play_Shot"}
        a:SetBool("go", true)
    )==");
    size_t before = SoundSystem::sends().size();
    Frames(1);
    EXPECT_EQ(SoundSystem::sends().size(), before);  // the audio is not initialised yet
    // The start sounds missed while audio was down are not queued: the next send is the end sound,
    // from leaving b.
    AssetManager::SetIsAudioInit(true);
    Run("a:SetBool('go', false)");
    Frames(1);
    Run("a:SetBool('go', true)");
    Frames(1);
    const auto& s = SoundSystem::sends();
    // One end sound plus two start sounds: the empty name is skipped, whereas the unknown name is
    // still sent and recorded with id 0.
    ASSERT_EQ(s.size(), before + 3);
    EXPECT_EQ(s[before].eventName, "Play_Shot");
    EXPECT_EQ(s[before].objectName, "Main Camera");
    EXPECT_GT(s[before].playingId, 0u);
    EXPECT_EQ(s[before + 1].eventName, "Play_Crater");
    EXPECT_EQ(s[before + 2].eventName, "Play_Unknown");
    EXPECT_EQ(s[before + 2].playingId, 0u);  // in no loaded bank
}

}  // namespace
