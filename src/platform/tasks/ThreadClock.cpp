/*
 * Keeps one replaceable clock for the whole process, behind a mutex, and builds sleeping and the
 * stopwatch on it. Each reading fetches the current clock, so a stopwatch's start and end are
 * comparable only if the clock was not replaced in between.
 */
#include "platform/tasks/ThreadClock.h"

#include <cmath>
#include <mutex>

namespace Engine::Tasks {
namespace {
struct Slot {
    std::mutex mutex;
    std::shared_ptr<Engine::Clock> clock = std::make_shared<Engine::RealClock>();
};
Slot& TheSlot() {
    static auto* s = new Slot;  // never destroyed: detached threads sleep on it at exit
    return *s;
}
// Whole microseconds, so that manual clocks give exact differences (0.041 s is 41 ms).
std::int64_t NowUs() { return std::llround(ThreadClock::Now() * 1e6); }
}  // namespace

std::shared_ptr<Engine::Clock> ThreadClock::Get() {
    std::lock_guard lock(TheSlot().mutex);
    // Returns a shared owner, so a thread can go on using this clock, with the mutex released,
    // after Set has replaced it.
    return TheSlot().clock;
}

void ThreadClock::Set(std::shared_ptr<Engine::Clock> clock) {
    if (!clock) clock = std::make_shared<Engine::RealClock>();
    std::lock_guard lock(TheSlot().mutex);
    TheSlot().clock = std::move(clock);
}

double ThreadClock::Now() { return Get()->Now(); }

void ThreadClock::SleepMs(int ms) {
    if (ms <= 0) return;
    Get()->Sleep(ms / 1000.0);
}

void Stopwatch::Restart() {
    _elapsedUs = 0;
    _startUs = NowUs();
    _running = true;
}

void Stopwatch::Stop() {
    if (!_running) return;
    // For example, a start at 2.0 s and a stop at 2.0415 s add 41500, which ElapsedMilliseconds
    // reports as 41.
    _elapsedUs += NowUs() - _startUs;
    _running = false;
}

void Stopwatch::Reset() {
    _elapsedUs = 0;
    _running = false;
}

std::int64_t Stopwatch::ElapsedMicroseconds() const {
    return _running ? _elapsedUs + (NowUs() - _startUs) : _elapsedUs;
}

}  // namespace Engine::Tasks
