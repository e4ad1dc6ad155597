/*
 * Checks that bindings required through Require run once per Lua state, that bindings can extend
 * an overload set made by others, and that failed bindings can be required again. The Register
 * functions stand for bindings and bump global counters as they run; a test resets the counters it
 * reads, then compares them after a series of Require calls. The script checks go through Eval,
 * which turns a chunk's first result into a C++ string.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/lua/Binder.h"

using namespace Engine::Lua;

namespace {

// Two folders' bindings: `Shapes` builds on `Numbers` and adds a form to its overload set.
struct Numbers {
    static std::string Describe(double) { return "number"; }
};
struct Shape {
    float side = 2;
};

int numbersRuns = 0;
int shapesRuns = 0;

void RegisterNumbers(LuaEnv& env) {
    ++numbersRuns;
    Class<Numbers>(env, "Test.Numbers").Static("Describe", &Numbers::Describe);
}

void RegisterShapes(LuaEnv& env) {
    // The numbers go in first, because the extension below adds a form to the Describe they
    // register.
    Require(env, &RegisterNumbers);
    ++shapesRuns;
    Class<Shape>(env, "Test.Shape").Constructor([]() { return std::make_shared<Shape>(); }).Field("side", &Shape::side);
    Class<Numbers>(env, "Test.Numbers").Extending().Static("Describe", [](const Shape& s) {
        return "shape of side " + std::to_string(static_cast<int>(s.side));
    });
}

// Bindings that require each other end, each run once.
void RegisterLoopB(LuaEnv& env);
int loopRuns = 0;
void RegisterLoopA(LuaEnv& env) {
    ++loopRuns;
    Require(env, &RegisterLoopB);
}
void RegisterLoopB(LuaEnv& env) {
    ++loopRuns;
    Require(env, &RegisterLoopA);
}

bool failOnce = false;
int failingRuns = 0;
void RegisterFailing(LuaEnv&) {
    // Counted before the throw, so a failed run shows in the count too.
    ++failingRuns;
    if (failOnce) {
        failOnce = false;
        throw std::runtime_error("bindings failed");
    }
}

// The chunk must return a string or a number: for other values lua_tostring gives null, which
// std::string cannot take. The text is copied before the pop, as Lua owns it.
std::string Eval(LuaEnv& env, const std::string& code) {
    auto r = env.DoString(code);
    lua_State* L = env.L();
    r.at(0).Push(L);
    std::string s = lua_tostring(L, -1);
    lua_pop(L, 1);
    return s;
}

TEST(RequireTest, BindingsRequiredTwiceRunOncePerState) {
    numbersRuns = shapesRuns = 0;
    LuaEnv env;
    Require(env, &RegisterShapes);
    Require(env, &RegisterNumbers);
    Require(env, &RegisterShapes);
    EXPECT_EQ(numbersRuns, 1);
    EXPECT_EQ(shapesRuns, 1);

    LuaEnv other;  // recorded per state: another state runs them again
    Require(other, &RegisterNumbers);
    EXPECT_EQ(numbersRuns, 2);

    loopRuns = 0;
    Require(env, &RegisterLoopA);
    // A starts and requires B, B requires A, which has already begun and is not entered again: 1 +
    // 1 = 2.
    EXPECT_EQ(loopRuns, 2);
}

TEST(RequireTest, AnOverloadSetExtendedFromAnotherFolderKeepsBothForms) {
    LuaEnv env;
    Require(env, &RegisterShapes);
    EXPECT_EQ(Eval(env, "return Test.Numbers.Describe(1.5)"), "number");
    EXPECT_EQ(Eval(env, "return Test.Numbers.Describe(Test.Shape())"), "shape of side 2");
    EXPECT_NE(Eval(env, "local ok, e = pcall(Test.Numbers.Describe, 'x') return e")
                  .find("invalid arguments to Test.Numbers.Describe"),
              std::string::npos);
}

TEST(RequireTest, BindingsThatFailedRunAgainWhenRequiredAgain) {
    LuaEnv env;
    failingRuns = 0;
    failOnce = true;
    EXPECT_THROW(Require(env, &RegisterFailing), std::runtime_error);
    Require(env, &RegisterFailing);
    Require(env, &RegisterFailing);
    // The throwing run and the one after it count; the third call finds the bindings recorded.
    EXPECT_EQ(failingRuns, 2);
}

}  // namespace
