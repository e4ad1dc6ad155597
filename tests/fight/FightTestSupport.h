#pragma once
// Shared helpers of the fight tests: a thread clock the tests move by hand, waiting helpers
// and reading values out of a Lua state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Time.h"
#include "platform/lua/LuaEnv.h"
#include "support/LuaScripts.h"

namespace fight_test {

// Time moves only through Advance (the scripts call it to make a step "take" that long).
// Sleeps do not move it: they are counted by length (and recorded in order when asked) and
// yield the processor for a moment, so waiting threads poll without spinning.
class TestClock : public Engine::Clock {
public:
    double Now() override {
        std::lock_guard lock(_mutex);
        return _now;
    }
    std::chrono::system_clock::time_point WallNow() override {
        return std::chrono::system_clock::time_point{} +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(Now()));
    }
    void Sleep(double seconds) override {
        {
            std::lock_guard lock(_mutex);
            int ms = static_cast<int>(std::llround(seconds * 1000));
            ++_counts[ms];
            if (_record) _sleeps.push_back(ms);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    void Advance(double seconds) {
        std::lock_guard lock(_mutex);
        _now += seconds;
    }
    int Count(int ms) const {
        std::lock_guard lock(_mutex);
        auto it = _counts.find(ms);
        return it == _counts.end() ? 0 : it->second;
    }
    int Total() const {
        std::lock_guard lock(_mutex);
        int n = 0;
        for (auto& [ms, c] : _counts) n += c;
        return n;
    }
    void Record(bool on) {
        std::lock_guard lock(_mutex);
        _record = on;
        _sleeps.clear();
    }
    std::vector<int> Recorded() const {
        std::lock_guard lock(_mutex);
        return _sleeps;
    }

private:
    mutable std::mutex _mutex;
    double _now = 100;
    std::map<int, int> _counts;
    bool _record = false;
    std::vector<int> _sleeps;
};

template <class F>
bool WaitFor(F done, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The value of a Lua expression in the state, taken under the state's lock (0 when it is not
// a number).
inline long long Int(Engine::Lua::LuaEnv& env, const std::string& expr) {
    std::lock_guard lock(env.mutex());
    auto r = env.DoString("return " + expr);
    lua_State* L = env.L();
    r.at(0).Push(L);
    long long v = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return v;
}
inline std::string Str(Engine::Lua::LuaEnv& env, const std::string& expr) {
    return LuaTest::Eval(env, "return tostring(" + expr + ")");
}

}  // namespace fight_test
