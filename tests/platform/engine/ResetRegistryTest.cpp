#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/ResetRegistry.h"

using Engine::ResetRegistry;

namespace {

int g_touched = 0;
void ResetTouched() { g_touched = 0; }
const ResetRegistry::Join kJoin("test counter", ResetRegistry::Stage::System, &ResetTouched);

// Run in either order, each of the two finds the counter reset by the test main.
TEST(ResetRegistryTest, EachTestStartsFromTheResetState) {
    EXPECT_EQ(g_touched, 0);
    g_touched = 1;
}
TEST(ResetRegistryTest, EachTestStartsFromTheResetStateToo) {
    EXPECT_EQ(g_touched, 0);
    g_touched = 2;
}

TEST(ResetRegistryTest, ResetsRunByStageWithTheLoopLast) {
    auto names = ResetRegistry::Names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "Engine::Loop");
    auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("test counter"), at("Engine::Application"));  // the system's before the stand-ins'
    g_touched = 3;
    ResetRegistry::ResetAll();
    EXPECT_EQ(g_touched, 0);
}

}  // namespace
