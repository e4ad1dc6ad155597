#pragma once
// The clock that background threads and worker tasks measure and sleep with.
// It is apart from the frame clock (Engine::Time): a manual frame clock would turn every
// background sleep into a spin and every frame into a jump of the measured time. By default
// it is the host's steady clock; tests set a manual one.
#include <cstdint>
#include <memory>

#include "platform/engine/Time.h"

namespace Engine::Tasks {

class ThreadClock {
public:
    static std::shared_ptr<Engine::Clock> Get();
    // nullptr restores the host's steady clock.
    static void Set(std::shared_ptr<Engine::Clock> clock);

    static double Now();        // seconds
    static void SleepMs(int ms);  // returns at once for ms <= 0
};

// Measures elapsed time on the thread clock, in whole (truncated) milliseconds.
// Used by one thread at a time.
class Stopwatch {
public:
    void Restart();
    void Stop();
    void Reset();
    bool IsRunning() const { return _running; }
    std::int64_t ElapsedMicroseconds() const;
    std::int64_t ElapsedMilliseconds() const { return ElapsedMicroseconds() / 1000; }

private:
    std::int64_t _startUs = 0;
    std::int64_t _elapsedUs = 0;
    bool _running = false;
};

}  // namespace Engine::Tasks
