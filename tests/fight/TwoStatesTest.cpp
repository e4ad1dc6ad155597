// Process-wide values that the scripts of both states reach, used from two threads at once,
// each thread in its own state (the fight state ranks above the main one, as in the player).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FightTestSupport.h"
#include "battlefield/clipping/ClippingBindings.h"
#include "core/AppConfig.h"
#include "core/CoreBindings.h"
#include "core/sharedarray/SharedArrayBindings.h"
#include "fight/FightBindings.h"
#include "fight/channels/FightChannelBindings.h"
#include "fight/helpers/ChangeMotionHelper.h"
#include "fight/helpers/FightHelperBindings.h"
#include "fight/modifiers/ModifierBindings.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/IBodyConstraint.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/QnRandom.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/World.h"
#include "platform/lua/Binder.h"

using namespace fight_test;
using Engine::Lua::LuaEnv;

namespace {

void RegisterFightSet(LuaEnv& env) {
    RegisterCoreBindings(env);
    RegisterSharedArrayBindings(env);
    RegisterFightChannelBindings(env);
    RegisterFightBindings(env);
    RegisterClippingBindings(env);
    RegisterQuendalBindings(env);
    RegisterModifierBindings(env);
    RegisterFightHelperBindings(env);
}

class TwoStates : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFightSet(mainEnv);
        RegisterFightSet(fightEnv);
        fightEnv.core()->rank = 1;
        AppConfig::Instance().init();
    }
    void TearDown() override {
        AppConfig::Instance().init();
        Quendal::QnRandom::instance.store(nullptr);
        ChangeMotionHelper::Clear();
        Quendal::Settings::VelocityIterations = 8;
        Quendal::Settings::PositionIterations = 3;
        Quendal::Settings::ContinuousPhysics = false;
    }

    // Runs `Round(i)` of each state, i from 1 to rounds, on two threads at once.
    void RunBoth(int rounds) {
        std::atomic<int> ready{0};
        auto run = [&](LuaEnv& env, std::string& error) {
            ready++;
            while (ready.load() < 2) std::this_thread::yield();
            try {
                env.DoString("for i = 1, " + std::to_string(rounds) + " do Round(i) end");
            } catch (const std::exception& e) {
                error = e.what();
            }
        };
        std::string mainError, fightError;
        std::thread a([&] { run(mainEnv, mainError); });
        std::thread b([&] { run(fightEnv, fightError); });
        a.join();
        b.join();
        EXPECT_EQ(mainError, "");
        EXPECT_EQ(fightError, "");
    }

    LuaEnv mainEnv, fightEnv;
};

TEST_F(TwoStates, AppConfigTextsAreWrittenAndReadWhole) {
    // Each side writes texts of one letter and many lengths, and checks every text it reads is
    // one of the two sides' whole texts.
    for (auto [env, letter] : {std::pair{&mainEnv, "m"}, {&fightEnv, "f"}}) {
        env->DoString(std::string("letter = '") + letter + "' bad = 0 " + R"(
            local c = AppConfig.Instance
            function Round(i)
                c.assetsPath = letter:rep(i % 200)
                c.scriptPath = c.assetsPath .. 'x'
                c.perAbMax = i
                c.isDebug = i % 2 == 0
                for _, v in ipairs({c.assetsPath, c.scriptPath}) do
                    if not (v:match('^m*x?$') or v:match('^f*x?$')) then bad = bad + 1 end
                end
            end)");
    }
    RunBoth(4000);
    EXPECT_EQ(Int(mainEnv, "bad"), 0);
    EXPECT_EQ(Int(fightEnv, "bad"), 0);
    // C++ readers get whole values too, and init restores the built-in ones.
    AppConfig::Instance().init();
    EXPECT_EQ(Str(mainEnv, "AppConfig.Instance.scriptPath"), "Src");
    EXPECT_EQ(AppConfig::Instance().assetsExportPath.load(), "../../Develop/Game");
}

TEST_F(TwoStates, TheSharedGeneratorIsReplacedAndDrawnSafely) {
    // One side keeps replacing QnRandom.instance while the other draws from it; both draw from
    // one generator they share through ChangeMotionHelper.random.
    ChangeMotionHelper::Init(Quendal::QnRandom::New(42));
    Quendal::QnRandom::instance.store(Quendal::QnRandom::New(1));
    mainEnv.DoString(R"(
        draws = {}
        function Round(i)
            Quendal.QnRandom.instance = Quendal.QnRandom.New(i)
            draws[#draws + 1] = ChangeMotionHelper.random:Next()
        end)");
    fightEnv.DoString(R"(
        draws, bad = {}, 0
        function Round(i)
            local r = Quendal.QnRandom.Range(1, 6)
            if r < 1 or r > 6 then bad = bad + 1 end
            local v = Quendal.QnRandom.insideUnitSphere
            draws[#draws + 1] = ChangeMotionHelper.random:Next()
        end)");
    RunBoth(3000);
    EXPECT_EQ(Int(fightEnv, "bad"), 0);
    // Together the two sides drew exactly the generator's first 6000 values.
    std::vector<long long> all;
    for (LuaEnv* env : {&mainEnv, &fightEnv})
        for (int i = 1; i <= 3000; ++i) all.push_back(Int(*env, "draws[" + std::to_string(i) + "]"));
    auto reference = Quendal::QnRandom::New(42);
    std::vector<long long> expected;
    for (int i = 0; i < 6000; ++i) expected.push_back(reference->Next());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

TEST_F(TwoStates, EachStateHasItsOwnWorldManager) {
    // Both sides set Physics2DWorldManager.instance and step it: each finds its own manager
    // there, so no world is stepped by two threads, and the settings both write stay whole.
    for (LuaEnv* env : {&mainEnv, &fightEnv}) {
        env->DoString(R"(
            local Q = Quendal
            m = Q.Physics2DWorldManager()
            m.Gravity = Q.QnVector2(0, -10)
            m:Init()
            Q.Physics2DWorldManager.instance = m
            local def = Q.BodyDef()
            def.BodyType = Q.BodyType.Dynamic
            local b = m:GetWorld():CreateBody(def)
            b:CreateFixture(Q.CircleShape(Q.FP(0.5)), Q.FP(1))
            m:AddBody(b, 1)
            others = 0
            function Round(i)
                Q.Settings.VelocityIterations = 6 + i % 4
                Q.Settings.ContinuousPhysics = i % 2 == 0
                if Q.Physics2DWorldManager.instance ~= m then others = others + 1 end
                Q.Physics2DWorldManager.instance:UpdateStep()
            end)");
    }
    RunBoth(1500);
    EXPECT_EQ(Int(mainEnv, "others"), 0);
    EXPECT_EQ(Int(fightEnv, "others"), 0);
    EXPECT_EQ(Int(mainEnv, "m.StepCount"), 1500);
    EXPECT_EQ(Int(fightEnv, "m.StepCount"), 1500);
    // A thread in no state has the process-wide manager, which neither state set.
    EXPECT_EQ(Quendal::Physics2DWorldManager::instance.load(), nullptr);
}

// Holds the stepping thread inside its step until `release` is set.
struct Hold : Quendal::IBodyConstraint {
    std::atomic<bool> inside{false}, release{false};
    bool PostStep() override {
        inside = true;
        while (!release.load()) std::this_thread::yield();
        return true;
    }
};

TEST(OneWorld, IsNeverSteppedByTwoThreadsAtOnce) {
    using namespace Quendal;
    auto world = std::make_shared<World>(QnVector2(FP(0), FP(-10)));
    BodyDef def;
    def.BodyType = BodyType::Dynamic;
    auto body = world->CreateBody(def);
    body->CreateFixture(std::make_shared<CircleShape>(FP(0.5f)), FP::One);
    auto hold = std::make_shared<Hold>();
    world->bodyConstraints.push_back(hold);
    std::thread stepper([&] { world->Step(FP(0.02f)); });
    ASSERT_TRUE(WaitFor([&] { return hold->inside.load(); }));
    // Meanwhile another thread's step and structural changes are refused.
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"Step", [&] { world->Step(FP(0.02f)); }, "Step: the world is being stepped on another thread"},
        {"CreateBody", [&] { world->CreateBody(def); }, "the world is being stepped on another thread"},
        {"RemoveBody", [&] { world->RemoveBody(body); }, "the world is being stepped on another thread"},
        {"CreateFixture", [&] { body->CreateFixture(std::make_shared<CircleShape>(FP::One), FP::One); },
         "the world is being stepped on another thread"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        std::thread other([&] {
            try {
                c.call();
            } catch (const std::logic_error& e) {
                error = e.what();
            }
        });
        other.join();
        EXPECT_EQ(error, c.message);
    }
    hold->release = true;
    stepper.join();
    world->bodyConstraints.clear();
    // Once the step is over, another thread may step it.
    std::thread later([&] { world->Step(FP(0.02f)); });
    later.join();
    EXPECT_FALSE(body->IsDisposed());
    EXPECT_EQ(body->FixtureList().size(), 1u);
}

// The manager's step on another thread is refused before it touches the step under way.
TEST(OneWorld, AManagersStepOnASecondThreadIsRefused) {
    using namespace Quendal;
    auto m = std::make_shared<Physics2DWorldManager>();
    m->Gravity(QnVector2(FP(0), FP(-10)));
    m->Init();
    BodyDef def;
    def.BodyType = BodyType::Dynamic;
    auto body = m->GetWorld()->CreateBody(def);
    body->CreateFixture(std::make_shared<CircleShape>(FP(0.5f)), FP::One);
    auto hold = std::make_shared<Hold>();
    m->GetWorld()->bodyConstraints.push_back(hold);
    std::thread stepper([&] { m->UpdateStep(); });
    ASSERT_TRUE(WaitFor([&] { return hold->inside.load(); }));
    std::string error;
    std::thread other([&] {
        try {
            m->UpdateStep();
        } catch (const std::logic_error& e) {
            error = e.what();
        }
    });
    other.join();
    EXPECT_EQ(error, "the world is being stepped on another thread");
    hold->release = true;
    stepper.join();
    EXPECT_EQ(m->StepCount, 1);
    m->GetWorld()->bodyConstraints.clear();
    std::thread later([&] { m->UpdateStep(); });
    later.join();
    EXPECT_EQ(m->StepCount, 2);
}

}  // namespace
