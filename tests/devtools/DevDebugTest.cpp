/*
 * Checks a debug tool that shows or hides a memory overlay when the pointer is dragged in a
 * vertical zigzag, and the Lua memory figures such an overlay can draw on. The gesture rule is
 * first tested on bare sample lists, then through real frames, where positions are sampled, judged
 * and cleared on release. Phones get a test of their own because they listen under stricter
 * conditions.
 */
#include <gtest/gtest.h>

#include "core/AppConfig.h"
#include "devtools/DevDebug.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputDevices.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/lua/LuaEnv.h"
#include "platform/lua/LuaMemory.h"

using namespace Engine;

namespace {

struct GestureCase {
    const char* name;
    std::vector<float> samples;
    // The direction taken to come before the first step, -1 for down and 1 for up. A first step in
    // the other direction already counts as a turn.
    int start;
    bool passes;
    bool windowUsedUp;
};

TEST(DevDebugGesture, TurnsAreCountedAsTheTableSays) {
    // A step counts when it is not flat and differs from the step before; four such steps pass.
    // For 0, 10, 0, 10, 0 with start -1, up, down, up and down all count. With start 1 the first
    // up is no change, which leaves three.
    const GestureCase cases[] = {
        {"four samples never pass", {0, 10, 0, 10}, -1, false, false},
        {"up down up down from below", {0, 10, 0, 10, 0}, -1, true, false},
        {"the same starting the other way", {0, 10, 0, 10, 0}, 1, false, false},
        {"down up down up from above", {10, 0, 10, 0, 10}, 1, true, false},
        {"a flat step is no turn", {0, 10, 10, 0, 10, 0}, -1, true, false},
        // The step after a pause is compared with the pause's 0, so it counts.
        {"pauses between equal directions", {0, 10, 10, 20, 20, 30}, -1, false, false},
        {"four pauses pass", {0, 10, 10, 20, 20, 30, 30, 40}, -1, true, false},
        {"one way only", {0, 1, 2, 3, 4, 5}, -1, false, false},
        {"fifteen samples still count", {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, 1, true, false},
        {"sixteen use the window up", {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, -1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DevDebug tool;
        tool._touch_position = c.samples;
        EXPECT_EQ(tool.CheckGesture(c.start), c.passes);
        EXPECT_EQ(tool._check_complete, c.windowUsedUp);
        // No case starts with an empty list, so an empty one afterwards means the check cleared
        // it.
        EXPECT_EQ(tool._touch_position.empty(), c.windowUsedUp);
    }
}

class DevDebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        // On this platform the tool follows the pointer and needs no isDebug, unlike on phones.
        Application::SetPlatform(PlatformKind::Linux);
        DevDebug::BuildScene();
        tool = SceneObject::Find("DevDebug")->FindComponent<DevDebug>();
    }
    // The config is one shared instance, so a flag left on would leak into later tests.
    void TearDown() override { AppConfig::Instance().isDebug = false; }
    // One GUI pass per frame; each sampled position is followed by ten skipped ones.
    void DragThrough(const std::vector<float>& ys) {
        PointerButtons::Press(0);
        for (float y : ys)
            for (int i = 0; i < 11; ++i) {
                Input::SetPointerPosition({100, y});
                Loop::RunFrame(0.016f);
            }
    }
    // The frame with the button up is what makes the tool drop its samples and reopen a used-up
    // window.
    void Lift() {
        PointerButtons::Release(0);
        Loop::RunFrame(0.016f);
    }
    std::shared_ptr<DevDebug> tool;
    LogCapture capture;
};

TEST_F(DevDebugTest, OneCallInElevenIsSampled) {
    PointerButtons::Press(0);
    // 23 frames at y 0 to 22: frame 0 is sampled, ten are skipped, then 11, then 22.
    for (int i = 0; i < 23; ++i) {
        Input::SetPointerPosition({0, static_cast<float>(i)});
        Loop::RunFrame(0.016f);
    }
    EXPECT_EQ(tool->_touch_position, (std::vector<float>{0, 11, 22}));
    Lift();
    EXPECT_TRUE(tool->_touch_position.empty());
}

TEST_F(DevDebugTest, ZigZagShowsThenTheOtherWayHides) {
    // Keeps a Lua state open, so that the overlay has one to report.
    Lua::LuaEnv state;
    DragThrough({500, 400, 500, 400, 500});  // down, up, down, up: shows
    EXPECT_TRUE(tool->_show_memory_overlay);
    ASSERT_TRUE(tool->_memory_instance);
    auto overlay = tool->_memory_instance->FindComponent<MemoryOverlay>();
    ASSERT_TRUE(overlay);
    Loop::RunFrame(0.016f);
    EXPECT_NE(overlay->text->text.find("Lua state"), std::string::npos);
    EXPECT_NE(overlay->text->text.find("Host: "), std::string::npos);
    // Empties the samples, so the second drag is judged on its own and not as a continuation of
    // the first.
    Lift();

    DragThrough({400, 500, 400, 500, 400});  // up, down, up, down: hides, does not show again
    EXPECT_FALSE(tool->_show_memory_overlay);
    EXPECT_FALSE(tool->_memory_instance);
    // The tool drops its reference at once, but the overlay is checked only after another frame,
    // when its removal has gone through.
    Loop::RunFrame(0.016f);
    EXPECT_FALSE(overlay->IsAlive());
}

TEST_F(DevDebugTest, SixteenSamplesUseTheWindowUpUntilRelease) {
    // Eighteen rising values hold a single direction, so no gesture passes before the sixteenth
    // sample closes the window.
    DragThrough({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    EXPECT_TRUE(tool->_check_complete);
    EXPECT_EQ(tool->_touch_position.size(), 0u);  // cleared at 16, nothing taken since
    Lift();
    EXPECT_FALSE(tool->_check_complete);
}

TEST_F(DevDebugTest, PhonesListenOnlyWithDebugOnAndOneFinger) {
    Application::SetPlatform(PlatformKind::Android);
    Touch one{0, {10, 10}, {}, TouchPhase::Moved}, two{1, {20, 20}, {}, TouchPhase::Moved};
    Input::SetTouches({one});
    Loop::RunFrame(0.016f);
    EXPECT_TRUE(tool->_touch_position.empty());  // isDebug off
    AppConfig::Instance().isDebug = true;
    Input::SetTouches({one, two});
    Loop::RunFrame(0.016f);
    EXPECT_TRUE(tool->_touch_position.empty());  // two fingers
    Input::SetTouches({one});
    Loop::RunFrame(0.016f);
    // Sampled in the first frame that qualifies: the refused frames before it did not start a
    // count of skipped calls.
    EXPECT_EQ(tool->_touch_position.size(), 1u);
    // Ten calls are now to be skipped before the next sample.
    EXPECT_EQ(tool->_sample_count, 10);
    Input::SetTouches({{0, {10, 10}, {}, TouchPhase::Ended}});
    Loop::RunFrame(0.016f);
    EXPECT_TRUE(tool->_touch_position.empty());
    EXPECT_EQ(tool->_sample_count, 0);
}

TEST(LuaMemoryTest, EachLiveStateIsCountedAndForgottenWhenClosed) {
    // Compared with a starting count rather than zero, so states that are already open do no harm.
    size_t before = Lua::LuaMemory::LiveStates().size();
    {
        Lua::LuaEnv env;
        auto states = Lua::LuaMemory::LiveStates();
        ASSERT_EQ(states.size(), before + 1);
        std::int64_t start = states.back();
        EXPECT_GT(start, 0);
        // The table is global, which keeps it reachable and safe from garbage collection while it
        // is measured.
        env.DoString("big = {} for i = 1, 100000 do big[i] = i end");
        // 100000 array slots of at least 8 bytes each come to 800000 bytes.
        EXPECT_GT(Lua::LuaMemory::LiveStates().back(), start + 800000);
        EXPECT_NEAR(static_cast<double>(Lua::LuaMemory::LiveStates().back()) / 1024.0, env.MemoryKB(), 2.0);
    }
    // The environment closed at the end of the block, and its entry went with it.
    EXPECT_EQ(Lua::LuaMemory::LiveStates().size(), before);
    EXPECT_GT(Lua::LuaMemory::HostResidentBytes(), 0);
}

}  // namespace
