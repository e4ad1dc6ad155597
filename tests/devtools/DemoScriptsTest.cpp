/*
 * Runs the small demo scripts in their scenes and checks what they leave behind after a few
 * frames: cut tiles, animator flags and states, turning times and a scene reload. Keys and pointer
 * are set by hand before a frame is run, and the scripts react within that frame. The scene and
 * the clock are global, so a test that repeats its setup has to reset them or hold its objects
 * directly.
 */
#include <gtest/gtest.h>

#include "devtools/DemoScripts.h"
#include "platform/engine/BuildScenes.h"
#include "platform/engine/InputDevices.h"
#include "platform/engine/Input.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"

using namespace Engine;

namespace {

TEST(SpriteCutterTest, DefaultsMakeFourTilesWithTheirOffsets) {
    DemoScenes::SpriteCutterScene();
    Loop::RunFrame(0.016f);
    struct Tile {
        const char* name;
        Vector3 at;
        float offsetX, offsetY;
    };
    // The first number in a name is the row and moves y by 9, the second is the column and moves x
    // by 15. With two of each, one step shifts the texture by 0.5: part_0_1 sits at x 15 with
    // _OffsetX 0.5.
    const Tile tiles[] = {{"part_0_0", {0, 0, 0}, 0, 0},
                          {"part_0_1", {15, 0, 0}, 0.5f, 0},
                          {"part_1_0", {0, 9, 0}, 0, 0.5f},
                          {"part_1_1", {15, 9, 0}, 0.5f, 0.5f}};
    auto cutter = SceneObject::Find("SpriteCutter");
    ASSERT_EQ(cutter->transform()->childCount(), 4);
    for (const auto& t : tiles) {
        SCOPED_TRACE(t.name);
        auto go = SceneObject::Find(std::string("SpriteCutter/") + t.name);
        ASSERT_TRUE(go);
        EXPECT_EQ(go->transform()->localPosition(), t.at);
        auto r = go->FindComponent<SpriteRenderer>();
        EXPECT_EQ(r->drawMode(), SpriteDrawMode::Tiled);
        // The size equals the spacing of 15 by 9, so neighbouring tiles meet without gap or
        // overlap.
        EXPECT_EQ(r->size(), (Vector2{15, 9}));
        // The offsets live in the material, so four different pairs need a material per tile; with
        // a shared one, the tiles would all show the same part.
        auto own = r->ownMaterial();
        EXPECT_NE(own, SceneObject::Find("SpriteCutter")->FindComponent<SpriteCutter>()->Material);
        EXPECT_EQ(own->GetFloat("_OffsetX"), t.offsetX);
        EXPECT_EQ(own->GetFloat("_OffsetY"), t.offsetY);
    }
}

TEST(SpriteCutterTest, NoRowsOrColumnsMakeNothing) {
    // Rows first, then columns. One count of zero or less is enough to leave the cutter without
    // children, whatever the other says.
    for (auto rc : {std::pair{0, 2}, std::pair{2, 0}, std::pair{-1, 3}}) {
        auto go = SceneObject::New("cutter");
        auto cutter = go->AddComponent<SpriteCutter>();
        cutter->rowNum = rc.first;
        cutter->columnNum = rc.second;
        Loop::RunFrame(0.016f);
        EXPECT_EQ(go->transform()->childCount(), 0);
    }
}

class AnimatorScene : public ::testing::Test {
protected:
    void SetUp() override {
        DemoScenes::AnimatorScene();
        animator = SceneObject::Find("Pet")->FindComponent<Animator>();
        // One frame passes with no key down, so the tests press keys in a scene that is already
        // running.
        Loop::RunFrame(0.016f);
    }
    // Takes two frames, one with the key down and one with it up. Checks after a tap therefore see
    // the animator one frame later than the press.
    void Tap(const char* key) {
        Keys::Press(key);
        Loop::RunFrame(0.016f);
        Keys::Release(key);
        Loop::RunFrame(0.016f);
    }
    std::shared_ptr<Animator> animator;
    // Built with the fixture, before SetUp, so it also catches what the scene logs while starting.
    LogCapture capture;
};

TEST_F(AnimatorScene, DThenIFreezesWithIdleOn) {
    Tap("d");
    EXPECT_EQ(animator->speed(), 0);
    EXPECT_TRUE(animator->GetBool("dropStart"));
    EXPECT_FALSE(animator->GetBool("idle"));
    Tap("i");
    EXPECT_EQ(animator->speed(), 0);  // nothing restores it
    EXPECT_TRUE(animator->GetBool("idle"));
    EXPECT_FALSE(animator->GetBool("dropStart"));
}

TEST_F(AnimatorScene, ReleaseHoldsForOneFrameAfterR) {
    Keys::Press("r");
    Loop::RunFrame(0.016f);
    Keys::Release("r");
    Loop::RunFrame(0.016f);
    EXPECT_TRUE(animator->GetBool("release"));
    EXPECT_TRUE(animator->GetBool("release2"));
    // The flags part here: release falls one frame after the key came up, while release2 stays on.
    Loop::RunFrame(0.016f);
    EXPECT_FALSE(animator->GetBool("release"));
    EXPECT_TRUE(animator->GetBool("release2"));
}

TEST_F(AnimatorScene, KeysSetTriggersAndLogTheStates) {
    Tap("a");
    EXPECT_TRUE(capture.Contains("AnimatorState:hurt"));
    EXPECT_EQ(animator->currentState(0).name, "hurt");
    Tap("w");
    EXPECT_TRUE(capture.Contains("AnimatorState:die"));
    EXPECT_EQ(animator->currentState(0).name, "die");
    auto tester = SceneObject::Find("Pet")->FindComponent<TestAninator>();
    EXPECT_EQ(tester->anim, animator);
    // Called directly with numbers that belong to no state, to show that the value is logged as
    // given, negative ones included.
    tester->SetCurrentAnimatorState(animator, 1234, 0);
    tester->SetCurrentAnimtorExit(animator, -5, 0);
    EXPECT_TRUE(capture.Contains("AnimatorState:1234"));
    EXPECT_TRUE(capture.Contains("AnimatorExit:-5"));
}

TEST_F(AnimatorScene, APetButtonHoldsItsBoolUntilTheNextGuiEvent) {
    // "Slidestep" at (180, 180), 100 x 50 in GUI space (y down).
    Input::SetPointerPosition({200, static_cast<float>(Screen::height()) - 200});
    // Pointer y counts from the bottom, so this position is (200, 200) in GUI space, inside the
    // button's 180 to 280 across and 180 to 230 down.
    PointerButtons::Press(0);
    Loop::RunFrame(0.016f);
    EXPECT_TRUE(animator->GetBool("Slidestep"));
    EXPECT_FALSE(animator->GetBool("Idle"));
    EXPECT_FALSE(animator->GetBool("Jumpstep"));
    // The pointer button is still held, yet the bool falls: holding does not renew it.
    Loop::RunFrame(0.016f);
    EXPECT_FALSE(animator->GetBool("Slidestep"));
}

TEST(MoveUpDownTest, TurnsOnTheRepeatedCallWhateverTheFrames) {
    struct Case {
        const char* name;
        std::vector<float> dts;  // repeated until 4 s
    };
    // The uneven steps add up to 0.5 s a round, with 0.3 s as the longest frame.
    const Case cases[] = {{"fixed 0.1", {0.1f}}, {"uneven", {0.05f, 0.13f, 0.02f, 0.3f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop below runs until the clock reads 4 s, so without a reset the second case would
        // run no frames.
        Loop::ResetForTests();
        auto go = SceneObject::New("bob");
        auto mover = go->AddComponent<MoveUpDown>();
        std::vector<double> turns;
        Vector2 last = mover->velocity;
        double peak = 0;
        for (size_t i = 0; Time::timeAsDouble() < 4.0; ++i) {
            Loop::RunFrame(c.dts[i % c.dts.size()]);
            peak = std::max(peak, static_cast<double>(go->transform()->position().y));
            // A turn is noticed as a change of velocity since the frame before.
            if (!(mover->velocity == last)) {
                turns.push_back(Time::timeAsDouble());
                last = mover->velocity;
            }
        }
        // Turns are due every 1.5 s. The third, at 4.5 s, lies beyond the end even if the last
        // frame overshoots by 0.3 s.
        ASSERT_EQ(turns.size(), 2u);
        // Each turn falls in the first frame that reaches its due time.
        EXPECT_GE(turns[0], 1.5 - 1e-4);
        EXPECT_LT(turns[0], 1.5 + 0.3);
        EXPECT_GE(turns[1], 3.0 - 1e-4);
        EXPECT_LT(turns[1], 3.0 + 0.3);
        // The peak can miss the turning time by about one frame, at most 0.3 s, plus rounding.
        EXPECT_NEAR(peak, turns[0], 0.31);  // 1 unit per second up to the first turn
    }
}

TEST(DemoMoversTest, RIsAReloadAndTheSpinnerTurns) {
    BuildScenes::AddToBuild("movers", &DemoScenes::MoversScene);
    BuildScenes::LoadScene("movers");
    Loop::RunFrame(0.5f);
    auto target = SceneObject::Find("Target");
    // 15 degrees in a frame of 0.5 s, which is 30 degrees per second.
    EXPECT_NEAR(target->transform()->eulerAngles().z, 15, 1e-3);
    auto mover = SceneObject::Find("Mover");
    Input::SetPointerPosition({static_cast<float>(Screen::width()), static_cast<float>(Screen::height()) / 2});
    PointerButtons::Press(0);
    Loop::RunFrame(0.1f);
    Loop::RunFrame(0.1f);
    EXPECT_GT(mover->transform()->position().x, 0.3f);
    // Let go before the reload, since a held button would pull the new Mover off the origin
    // checked at the end.
    PointerButtons::Release(0);
    Keys::Press("r");
    Loop::RunFrame(0.016f);
    Loop::RunFrame(0.016f);
    EXPECT_FALSE(target->IsAlive());
    auto fresh = SceneObject::Find("Mover");
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, mover);
    EXPECT_EQ(fresh->transform()->position(), (Vector3{0, 0, 0}));
}

}  // namespace
