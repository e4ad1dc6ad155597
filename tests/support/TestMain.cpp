// The main of every test program: the singletons' state is put back before and after each test.
#include <gtest/gtest.h>

#include "platform/engine/ResetRegistry.h"

namespace {
class ResetEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Engine::ResetRegistry::ResetAll(); }
    void OnTestEnd(const ::testing::TestInfo&) override { Engine::ResetRegistry::ResetAll(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetEachTest);
    return RUN_ALL_TESTS();
}
