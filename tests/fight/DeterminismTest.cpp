// A seeded fight (terrain, boxes, a shot, a crater) gives bit-identical serialised body states
// at every step in the fight manager's thread mode and in its fixed-update mode. The states'
// digest is printed, so that builds by other compilers can be compared (scripts/ci-extra).
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FightTestSupport.h"
#include "fight/FightThreadMgr.h"
#include "platform/tasks/ThreadClock.h"
#include "support/AppFixture.h"

using namespace fight_test;

namespace {

constexpr int kSteps = 100;

uint64_t Fnv1a(const std::vector<std::string>& states) {
    uint64_t h = 14695981039346656037ull;
    for (const auto& s : states) {
        for (unsigned char c : s + "\n") {
            h ^= c;
            h *= 1099511628211ull;
        }
    }
    return h;
}

class FightDeterminismTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        clock = std::make_shared<TestClock>();  // no step is ever slow: no catch-up steps
        Engine::Tasks::ThreadClock::Set(clock);
        std::ifstream in(std::string(VANTOR_TEST_DATA) + "/determinism/GameLogicMain.lua", std::ios::binary);
        ASSERT_TRUE(in);
        downloaded.Write("Src/Module/Fight/GameLogicMain.lua", std::string(std::istreambuf_iterator<char>(in), {}));
        Start("", 0.02f);  // the application object hosts the fixed-update routine
    }
    void TearDown() override {
        FightThreadMgr::Quit();
        FightThreadMgr::UseMultiThread = true;
        AppFixture::TearDown();
        Engine::Tasks::ThreadClock::Set(nullptr);
    }

    // Each step's serialised body states, from a fresh fight state run in the given mode.
    std::vector<std::string> Run(bool multiThread) {
        FightThreadMgr::UseMultiThread = multiThread;
        auto m = FightThreadMgr::inst();
        EXPECT_EQ(m->multiThread(), multiThread);
        m->CreateFight(nullptr, "{ seed = 20240305 }");
        for (int i = 1; i <= kSteps; ++i) {
            m->UpdateClient();
            if (multiThread) {
                EXPECT_TRUE(WaitFor([&] { return m->GetFrameCount() >= i; }));
            } else {
                Engine::Loop::RunFrame(0.02f);  // one fixed step, one fight step
            }
            if (m->GetFrameCount() != i) {
                ADD_FAILURE() << "step " << i << " ran " << m->GetFrameCount() << " steps";
                break;
            }
        }
        EXPECT_FALSE(m->HasError()) << m->errorMsg().value_or("");
        std::vector<std::string> states;
        for (int i = 1; i <= kSteps; ++i) states.push_back(Str(*m->luaEnv.load(), "states[" + std::to_string(i) + "]"));
        crater = static_cast<int>(Int(*m->luaEnv.load(), "craterStep"));
        FightThreadMgr::Quit();
        if (m->_fightThread) {
            EXPECT_TRUE(WaitFor([&] { return !m->_fightThread->IsAlive(); }));
        }
        return states;
    }

    std::shared_ptr<TestClock> clock;
    int crater = 0;
};

TEST_F(FightDeterminismTest, ThreadAndFixedUpdateModesGiveTheSameStatesAtEveryStep) {
    auto threaded = Run(true);
    int threadedCrater = crater;
    auto fixed = Run(false);
    ASSERT_EQ(threaded.size(), fixed.size());
    for (size_t i = 0; i < threaded.size(); ++i) {
        if (threaded[i] != fixed[i]) {
            ADD_FAILURE() << "step " << i + 1 << " differs\nthread mode: " << threaded[i]
                          << "\nfixed mode:  " << fixed[i];
            break;
        }
    }
    EXPECT_EQ(crater, threadedCrater);

    // The fight is one worth checking: the four boxes and the shell are there, the shell lands
    // and cuts its crater well before the end, and the bodies still move after it.
    EXPECT_EQ(std::count(fixed.front().begin(), fixed.front().end(), ';'), 4);
    ASSERT_GT(crater, 1);
    ASSERT_LT(crater, kSteps - 20);
    EXPECT_EQ(std::count(fixed[crater - 1].begin(), fixed[crater - 1].end(), ';'), 3);  // the shell is gone
    EXPECT_NE(fixed[crater - 1], fixed[crater + 4]);

    std::printf("fight determinism digest %016" PRIx64 " over %d steps (crater at step %d)\n", Fnv1a(fixed), kSteps,
                crater);
}

}  // namespace
