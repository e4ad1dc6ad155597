// The preset shake: the steps it builds, its routines on the camera framework's updates, and the
// preset loaded through the asset facade.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "assets/AssetCacheFixture.h"
#include "assets/AssetManager.h"
#include "platform/engine/Random.h"
#include "platform/packages/camera2d/ShakePreset.h"
#include "presentation/camera/AnimShake.h"
#include "presentation/view/ViewFixture.h"

using namespace Engine;
using Vantor::AnimShake;

namespace {

// Runs the shake on a prop and checks the list of steps it plans as well as the movement that
// follows. A call to Shake fills the durations and offsets at once, while routines carry them out
// on the camera's updates, one per frame. The value cd is 1 during the first step and blocks
// further calls; it drops to 0 before the whole shake is over. The second fixture feeds the same
// component from presets stored in a bundle.
class AnimShakes : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        MakeCamera2D(4);  // moves in every late update: one framework update per frame
        // A fixed seed keeps the random part of a shake the same from run to run.
        Random::InitState(7);
        auto go = SceneObject::New("prop");
        // A tilted rest pose tells a return to the starting rotation apart from a plain reset to
        // zero.
        go->transform()->SetLocalEulerAngles({0, 0, 30});
        shake = go->AddComponent<AnimShake>();
    }
    void Frame() { Loop::RunFrame(0.02f); }
    std::shared_ptr<AnimShake> shake;
};

TEST_F(AnimShakes, StepsGrowLinearlyAndEndAtRest) {
    shake->Shake(1, {1, 1}, 0, 0, 0, {}, 0.05f, false);
    EXPECT_EQ(shake->lastDurations().size(), 2u);  // vibrato 0: one move, then rest
    // Waits for cd to clear, with a limit so that a stuck shake cannot hang the test. The loop
    // after it lets the remaining step finish, since cd clears while the routine may still be
    // running.
    for (int i = 0; i < 200 && shake->cd > 0; ++i) Frame();
    for (int i = 0; i < 200; ++i) Frame();
    shake->Shake(1, {1, 1}, 3, 0, 0, {}, 0.05f, false);
    const auto& d = shake->lastDurations();
    ASSERT_EQ(d.size(), 4u);
    // Vibrato 3 gives three moves and the return to rest. The 1 s is shared out as 1:2:3:4, so the
    // first step gets 1/10 and the last 4/10.
    const float want[] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(d[i], want[i], 1e-6f) << i;
    EXPECT_EQ(shake->lastOffsets()[3], Vector2(0, 0));
}

TEST_F(AnimShakes, AStartAtNinetyDegreesGoesStraightUpByTheVerticalStrength) {
    shake->Shake(0.5f, {1, 2}, 4, 0, 90, {}, 0.05f, false);
    Vector2 first = shake->lastOffsets()[0];
    // The strength works per axis: at 90 degrees the direction is (0, 1), and (1, 2) scales it to
    // (0, 2). With randomness 0 the result is exact enough to compare.
    EXPECT_NEAR(first.x, 0, 1e-5f);
    EXPECT_NEAR(first.y, 2, 1e-5f);
    // Then the direction turns by 180 degrees each step, shrinking.
    Vector2 second = shake->lastOffsets()[1];
    EXPECT_LT(second.y, 0);
    EXPECT_LT(std::fabs(second.y), 2);
}

TEST_F(AnimShakes, ItMovesThenComesBackToRestAndReportsOnce) {
    Quaternion rest = shake->transform()->localRotation();
    int completed = 0;
    shake->OnShakeCompleted = [&] { ++completed; };
    shake->Shake(0.3f, {1, 1}, 3, 0.5f, -1, {0, 0, 20}, 0.02f, false);
    float largest = 0;
    // 300 frames of 0.02 s are 6 s, far longer than the 0.3 s shake, so a second completion report
    // would be caught as well.
    for (int i = 0; i < 300; ++i) {
        Frame();
        largest = std::max(largest, shake->transform()->localPosition().magnitude());
    }
    EXPECT_GT(largest, 0.3f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(shake->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(shake->transform()->localRotation(), rest);
    EXPECT_FALSE(shake->_shakeRoutine.isRunning());
}

TEST_F(AnimShakes, ASecondShakeDuringTheFirstStepIsDroppedAndOneAfterItIsTaken) {
    shake->Shake(1, {1, 1}, 3, 0, 0, {}, 0.05f, false);
    // A copy, not a reference, since the next call could overwrite the list being compared.
    auto firstOffsets = shake->lastOffsets();
    shake->Shake(1, {3, 3}, 1, 0, 0, {}, 0.05f, false);
    EXPECT_EQ(shake->lastOffsets(), firstOffsets);
    // The step ends on the framework update after its 0.1 s (one update late: the camera
    // moves after the routines in each frame).
    for (int i = 0; i < 8; ++i) Frame();
    // Eight frames are 0.16 s, past the first step but well inside the second, so a new shake is
    // accepted while the old one still moves.
    EXPECT_EQ(shake->cd, 0);
    shake->Shake(1, {3, 3}, 1, 0, 0, {}, 0.05f, false);
    // Vibrato 1 plans two steps where the first shake had four, which shows that the new call
    // replaced the plan.
    EXPECT_EQ(shake->lastOffsets().size(), 2u);
    EXPECT_EQ(shake->cd, 1);
}

TEST_F(AnimShakes, DeactivatingTheObjectMidShakeLeavesItAtRestAndReady) {
    shake->Shake(1, {1, 1}, 3, 0, 0, {}, 0.05f, false);
    for (int i = 0; i < 3; ++i) Frame();
    // Proves that the prop is away from rest at this moment, otherwise the checks after the
    // deactivation would pass without a shake.
    EXPECT_NE(shake->transform()->localPosition(), Vector3(0, 0, 0));
    shake->sceneObject()->SetActive(false);
    shake->sceneObject()->SetActive(true);
    EXPECT_EQ(shake->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(shake->cd, 0);
    // Deactivating also has to free cd, or this call would be dropped.
    shake->Shake(1, {1, 1}, 1, 0, 0, {}, 0.05f, false);
    EXPECT_EQ(shake->cd, 1);
}

class AnimShakePresets : public assets_test::AssetCacheFixture {
protected:
    // The preset kind is registered before anything is loaded, and the bundle and manifest are on
    // disk before Versions::Initialize. "Text" is a real asset in the same bundle but of another
    // kind, so a test can tell a wrong type from a missing file.
    void SetUp() override {
        AssetCacheFixture::SetUp();
        AssetManager::ResetForTests();
        Camera2D::ShakePreset::RegisterBundleKind();
        assets_test::Entries e;
        e.push_back({"Assets/GameAssets/Prefabs/Camera/shake/Hit.asset",
                     {"ShakePreset", R"({"Strength": [0, 1.5, 0], "Duration": 0.4, "Vibrato": 3,
                                         "Randomness": 0, "UseRandomInitialAngle": false,
                                         "InitialAngle": 90, "Smoothness": 0.05})"}});
        e.push_back({"Assets/GameAssets/Prefabs/Camera/shake/Text.asset", {"TextFile", "not a preset"}});
        WritePackagedBundle("shakes", e);
        WritePackagedManifest(assets_test::ManifestJson(
            "", {{"Assets/GameAssets/Prefabs/Camera/shake/Hit.asset", {"shakes"}},
                 {"Assets/GameAssets/Prefabs/Camera/shake/Text.asset", {"shakes"}}}));
        Versions::Initialize();
        shake = SceneObject::New("prop")->AddComponent<AnimShake>();
    }
    void TearDown() override {
        AssetManager::ResetForTests();
        AssetCacheFixture::TearDown();
    }
    // A path that is not in the cache counts as 0, the same as an entry that has no users left.
    static int References(const std::string& path) {
        auto it = Asset::Cache().find(path);
        return it == Asset::Cache().end() ? 0 : it->second->refer.count;
    }
    LogCapture log;
    std::shared_ptr<AnimShake> shake;
};

TEST_F(AnimShakePresets, APresetIsLoadedThroughTheFacadeAndItsReferenceGivenBack) {
    shake->Shake("Hit");
    ASSERT_EQ(shake->lastOffsets().size(), 4u);
    // The preset starts at 90 degrees with a vertical strength of 1.5, so the first offset is (0,
    // 1.5). The last of the four steps takes 4/10 of 0.4 s, which is 0.16 s.
    EXPECT_NEAR(shake->lastOffsets()[0].y, 1.5f, 1e-5f);
    EXPECT_NEAR(shake->lastDurations()[3], 0.16f, 1e-6f);
    // The preset's values have been taken over into the steps, so the shake holds no reference to
    // the asset once the call returns.
    EXPECT_EQ(References("Assets/GameAssets/Prefabs/Camera/shake/Hit.asset"), 0);
}

TEST_F(AnimShakePresets, AMissingOrForeignPresetOnlyWarns) {
    for (const char* name : {"Missing", "Text"}) {
        // Cleared for each name, so a warning left from the first pass cannot satisfy the second.
        log.Clear();
        shake->Shake(name);
        EXPECT_TRUE(log.Contains(LogKind::Warning, std::string("Could not find a AnimShake preset with the name: ") + name));
        // A failed load plans no steps and leaves cd at 0, so the component is ready for the next
        // call.
        EXPECT_TRUE(shake->lastOffsets().empty());
        EXPECT_EQ(shake->cd, 0);
    }
}

}  // namespace
