/*
 * Plays a splash screen through in frames of a fixed 0.02 s and checks its fades, its scene load,
 * its scaling and its Lua fields. A fixture registers two scenes and builds a camera, a sprite and
 * a splash object, which is switched on only after its fields are set. The tests then step frames
 * and read state, alpha, the log and a counter of game scene loads.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/splash/SplashBindings.h"
#include "core/splash/SplashScreenScript.h"
#include "platform/engine/Camera.h"
#include "platform/engine/EngineTestSupport.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/BuildScenes.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/lua/LuaEnv.h"

namespace {

class SplashTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Engine::BuildScenes::AddToBuild("Splash", [] {});
        // Registered second, so it has index 1, the value MakeSplash puts in sceneIndex. The
        // builder counts its own runs, which lets a test tell one load from none or two.
        Engine::BuildScenes::AddToBuild("Game", [this] {
            ++gameLoads;
            Engine::SceneObject::New("scene object");
        });
    }

    // The splash object and its sprite, made before the first frame as a scene would be.
    std::shared_ptr<SplashScreenScript> MakeSplash(int screenW, int screenH, bool fill,
                                                   void (*configure)(SplashScreenScript&) = nullptr) {
        // The resolution must be set before the splash is switched on, because the scaling test
        // reads the sprite's scale without running a frame.
        Engine::Screen::SetResolution(screenW, screenH);
        auto camGo = Engine::SceneObject::New("Main Camera");
        camGo->SetTag("MainCamera");
        Engine::SceneObject::SurviveSceneLoads(*camGo);
        auto cam = camGo->AddComponent<Engine::Camera>();
        cam->SetOrthographic(true);
        cam->SetOrthographicSize(5.4f);
        sprite = Engine::SceneObject::New("splash sprite")->AddComponent<Engine::SpriteRenderer>();
        auto go = Engine::SceneObject::New("splash");
        // Kept inactive while the fields are filled in, so that activation works with the test's
        // values rather than the defaults.
        go->SetActive(false);
        auto s = go->AddComponent<SplashScreenScript>();
        s->spRend = sprite;
        s->scaleToFill = fill;
        s->sceneIndex = 1;
        // Runs after the common settings and can therefore override any of them.
        if (configure) configure(*s);
        go->SetActive(true);
        return s;
    }

    // Frames of 0.02 s until the splash reaches `state`; their number (or -1 past `limit`).
    static int FramesUntil(const SplashScreenScript& s, int state, int limit = 400) {
        // A frame is run before the state is looked at, so the smallest answer is 1. The -1 of a
        // timeout fails the callers' checks.
        for (int n = 1; n <= limit; ++n) {
            Frames(1, 0.02f);
            if (s.state == state) return n;
        }
        return -1;
    }

    std::shared_ptr<Engine::SpriteRenderer> sprite;
    int gameLoads = 0;
};

TEST_F(SplashTest, FadesInLoadsTheNextSceneHoldsAndFadesOut) {
    auto s = MakeSplash(1920, 1080, false);
    EXPECT_EQ(SplashScreenScript::Instance.lock(), s);
    // 0.1 s of delay, then the fade-in over 1 s.
    Frames(5, 0.02f);
    EXPECT_EQ(s->state, 0);
    EXPECT_FLOAT_EQ(sprite->color().a, 1.0f);  // untouched until the delay is over
    // 25 frames of 0.02 s make 0.5 s, half of the fade-in, hence an alpha near 0.5. The tolerance
    // of 0.03 leaves room for one frame's step of 0.02.
    Frames(25, 0.02f);
    EXPECT_EQ(s->state, 0);
    EXPECT_NEAR(sprite->color().a, 0.5f, 0.03f);
    EXPECT_EQ(gameLoads, 0);
    // The load is asked for about 1 s after the fade-in began, then 1 s of stay, 1 s of fade.
    EXPECT_NEAR(FramesUntil(*s, 1), 25, 2);
    EXPECT_EQ(gameLoads, 1);
    EXPECT_FLOAT_EQ(sprite->color().a, 1.0f);
    // The splash and its sprite survived the load.
    EXPECT_TRUE(s->IsAlive());
    EXPECT_TRUE(sprite->IsAlive());
    // 50 frames of 0.02 s are 1 s. Two frames of slack absorb the rounding of the summed frame
    // times.
    EXPECT_NEAR(FramesUntil(*s, 2), 50, 2);
    EXPECT_NEAR(FramesUntil(*s, 3), 50, 2);
    EXPECT_FLOAT_EQ(sprite->color().a, 0.0f);
    EXPECT_FALSE(s->handler != SplashScreenScript::Step::None);
    EXPECT_EQ(gameLoads, 1);
    for (const char* line : {"Awake ", "updateFadeIn ", "loadScene start ", "loadScene end ", "updateStay ",
                             "updateFadeOut "})
        EXPECT_TRUE(log.Contains(line)) << line;
}

TEST_F(SplashTest, FitsOrStretchesTheArtToTheView) {
    struct Case {
        int w, h;
        bool fill;
        float sx, sy;
    } cases[] = {
        {1920, 1080, false, 1.0f, 1.0f},           // the art's own 16:9
        {1440, 1080, false, 0.75f, 0.75f},         // 4:3 fits inside the view
        {1440, 1080, true, 0.75f, 1.0f},           // 4:3 stretched to it
    };
    // The 4:3 rows follow from 1440 / 1920 = 0.75 in width and 1080 / 1080 = 1 in height. Fitting
    // uses the smaller ratio on both axes, filling uses each ratio on its own axis.
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.fill ? " fill" : ""));
        // MakeSplash adds another camera tagged MainCamera and another splash, so each case starts
        // from a reset loop.
        Engine::Loop::ResetForTests();
        auto s = MakeSplash(c.w, c.h, c.fill);
        Engine::Vector3 scale = sprite->transform()->localScale();
        EXPECT_NEAR(scale.x, c.sx, 1e-5f);
        EXPECT_NEAR(scale.y, c.sy, 1e-5f);
        EXPECT_FLOAT_EQ(scale.z, 1.0f);
    }
}

TEST_F(SplashTest, ALongerFadeOutAndAMissingSceneName) {
    auto s = MakeSplash(1920, 1080, false, [](SplashScreenScript& s) {
        s.fadeOutDuration = 2;
        s.sceneFormat = SplashScreenScript::State::SceneByName;
        s.sceneName = "";
    });
    // Delay, fade-in and stay take about 2.1 s, or 105 frames, well inside the limit of 400. The
    // failed load logs an error but does not stop the sequence.
    ASSERT_GT(FramesUntil(*s, 2), 0);  // delay, fade-in, stay
    EXPECT_TRUE(log.Contains(Engine::LogKind::Error, "scene '' is not in the build"));
    // Zero although sceneIndex is still 1: with SceneByName the index is not used as a fallback.
    EXPECT_EQ(gameLoads, 0);
    Frames(50, 0.02f);
    EXPECT_NEAR(sprite->color().a, 0.5f, 0.03f);  // halfway through 2 s
    EXPECT_NEAR(FramesUntil(*s, 3), 50, 2);
}

TEST_F(SplashTest, ScriptsReachTheFields) {
    auto s = MakeSplash(1920, 1080, false);
    Engine::Lua::LuaEnv env;
    Engine::Lua::Require(env, &RegisterSplashBindings);
    // The pcall keeps the rejected assignment from ending the script, and match drops whatever Lua
    // puts before the message, such as the chunk name and line.
    auto r = env.DoString(R"(
        local s = SplashScreenScript.Instance
        s.stayDuration = 3
        s.sceneFormat = SplashScreenScript.State.SceneByName
        local ok, err = pcall(function() s.sceneFormat = 5 end)
        return s.startTime, s.handler, s.sceneFormat, tostring(err):match("sceneFormat must be .*")
    )");
    ASSERT_EQ(r.size(), 4u);
    lua_State* L = env.L();
    Engine::Lua::StateLock lock(env.core().get());
    // Pushed in order, so the first result ends up at -4 and the last at -1.
    for (auto& v : r) v.Push(L);
    EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(L, -4)), 0.1f);  // startTime, as made
    EXPECT_TRUE(lua_isnil(L, -3));                                    // no step before the first frame
    EXPECT_EQ(lua_tointeger(L, -2), 1);                               // SceneByName
    ASSERT_EQ(lua_type(L, -1), LUA_TSTRING);
    EXPECT_STREQ(lua_tostring(L, -1), "sceneFormat must be 0 (SceneByIndex) or 1 (SceneByName)");
    lua_pop(L, 4);
    EXPECT_FLOAT_EQ(s->stayDuration, 3.0f);
    // The refused 5 left the earlier value in place.
    EXPECT_EQ(s->sceneFormat, SplashScreenScript::State::SceneByName);
}

}  // namespace
