/*
 * Answers time queries from two separate sources. Frame values sit in one unlocked TimeState, and
 * some getters switch to the fixed-step values while inFixedStep is set. Real time, wall time and
 * sleeping go to the current Clock, which is kept in a slot with its own mutex and can be swapped
 * while other threads use it.
 */
#include "platform/engine/Time.h"

#include <cmath>
#include <stdexcept>
#include <thread>

#include "platform/engine/EngineInternal.h"

namespace Engine {
namespace {
// The clock is never null: it starts as a ManualClock, and SetClock refuses null.
struct ClockSlot {
    std::mutex mutex;
    std::shared_ptr<Clock> clock = std::make_shared<ManualClock>();
};
ClockSlot& Slot() {
    static auto* s = new ClockSlot;  // never destroyed: detached threads may sleep at exit
    return *s;
}
}  // namespace

namespace detail {
TimeState& Times() {
    static TimeState t;
    return t;
}
}  // namespace detail

// Now() counts from this moment on the steady clock, so changes to the system time don't move it.
RealClock::RealClock() : _start(std::chrono::steady_clock::now()) {}
double RealClock::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
}
std::chrono::system_clock::time_point RealClock::WallNow() { return std::chrono::system_clock::now(); }
void RealClock::Sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

ManualClock::ManualClock(SleepMode mode, bool followFrames)
    : _wallStart(std::chrono::sys_days{std::chrono::year{2024} / 1 / 1}), _mode(mode), _followFrames(followFrames) {}

double ManualClock::Now() {
    std::lock_guard lock(_mutex);
    return _now;
}

std::chrono::system_clock::time_point ManualClock::WallNow() {
    std::lock_guard lock(_mutex);
    // The cast is needed because fractional seconds don't convert implicitly to the system clock's
    // integer ticks.
    return _wallStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            std::chrono::duration<double>(_now));
}

void ManualClock::Sleep(double seconds) {
    std::unique_lock lock(_mutex);
    // Counted before the test below, so a sleep of zero or less counts too.
    ++_sleeps;
    if (!(seconds > 0)) return;
    if (_mode == SleepMode::Advance) {
        _now += seconds;
        _moved.notify_all();
        return;
    }
    // The wake time is fixed on entry, and wait releases the mutex so that Advance can get in. At
    // 5 s, Sleep(2) sets wake to 7: Advance(1) leaves it waiting at 6, a second Advance(1) ends
    // it.
    double wake = _now + seconds;
    _moved.wait(lock, [&] { return _now >= wake; });
}

void ManualClock::OnFrame(double dt) {
    // Following frames also wakes threads blocked in Sleep, since Advance notifies them.
    if (_followFrames) Advance(dt);
}

void ManualClock::Advance(double seconds) {
    // Written as a negation so that NaN throws as well; time never runs backwards.
    if (!(seconds >= 0)) throw std::invalid_argument("ManualClock::Advance: seconds must be >= 0");
    {
        // The lock ends with this block, before the notify, so woken threads can take the mutex at
        // once.
        std::lock_guard lock(_mutex);
        _now += seconds;
    }
    _moved.notify_all();
}

void ManualClock::SetWallStart(std::chrono::system_clock::time_point t) {
    std::lock_guard lock(_mutex);
    _wallStart = t;
}

int ManualClock::sleepCount() const {
    std::lock_guard lock(_mutex);
    return _sleeps;
}

using detail::Times;

float Time::deltaTime() {
    auto& t = Times();
    return static_cast<float>(t.inFixedStep ? t.fixedStep : t.deltaTime);
}
float Time::unscaledFrameTime() { return static_cast<float>(Times().unscaledFrameTime); }
float Time::fixedStep() { return static_cast<float>(Times().fixedStep); }
void Time::SetFixedStep(float seconds) {
    // A step far below the frame time would never use up the frame's accumulated time.
    if (!(seconds >= kMinFixedStep) || !std::isfinite(seconds))
        throw std::invalid_argument("Time::SetFixedStep: the step must be finite and at least 0.0001 s");
    Times().fixedStep = seconds;
}
float Time::fixedCatchUpLimit() { return static_cast<float>(Times().fixedCatchUp); }
void Time::SetFixedCatchUpLimit(float seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds))
        throw std::invalid_argument("Time::SetFixedCatchUpLimit: the limit must be finite and above 0 s");
    Times().fixedCatchUp = seconds;
}
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() {
    auto& t = Times();
    // Kept as double because float gets coarse: near 100000 s its steps are about 0.008 s.
    return t.inFixedStep ? t.fixedStepTime : t.time;
}
float Time::unscaledTime() { return static_cast<float>(Times().unscaledTime); }
float Time::fixedStepTime() { return static_cast<float>(Times().fixedStepTime); }
int Time::frameCount() { return Times().frameCount; }
float Time::timeScale() { return Times().timeScale; }
void Time::SetTimeScale(float scale) {
    // Zero is allowed and stops scaled time. Infinity passes the first test, hence the second.
    if (!(scale >= 0) || !std::isfinite(scale))
        throw std::invalid_argument("Time::SetTimeScale: the scale must be >= 0 and finite");
    Times().timeScale = scale;
}
bool Time::inFixedStep() { return Times().inFixedStep; }

float Time::realTime() { return static_cast<float>(realTimeAsDouble()); }
double Time::realTimeAsDouble() { return clock()->Now(); }
std::chrono::system_clock::time_point Time::WallClockNow() { return clock()->WallNow(); }
// clock() returns a shared copy and drops the slot's lock before the sleep begins. A long sleep
// therefore doesn't hold up SetClock, and the old clock stays alive until its sleepers return.
void Time::Sleep(double seconds) { clock()->Sleep(seconds); }

void Time::SetClock(std::shared_ptr<Clock> c) {
    if (!c) throw std::invalid_argument("Time::SetClock: null clock");
    std::lock_guard lock(Slot().mutex);
    Slot().clock = std::move(c);
}

std::shared_ptr<Clock> Time::clock() {
    std::lock_guard lock(Slot().mutex);
    return Slot().clock;
}

void Time::ResetForTests() {
    // Also clears inFixedStep, so the getters are back on frame values.
    Times() = detail::TimeState{};
    SetClock(std::make_shared<ManualClock>());
}

}  // namespace Engine
