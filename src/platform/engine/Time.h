#pragma once
// Frame time, fixed step, time scale and the injectable clock.
// Frame values are main-thread state advanced by Loop::RunFrame; the clock (real time,
// wall time and sleep) may be used from any thread.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Engine {

// Time source for real time since start-up, wall-clock time and sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() = 0;  // seconds since the clock started
    virtual std::chrono::system_clock::time_point WallNow() = 0;
    virtual void Sleep(double seconds) = 0;
    // Called by the loop at the start of every frame with the frame's unscaled time.
    virtual void OnFrame(double dt) {}
};

// The host's steady clock and real sleeps (the player).
class RealClock : public Clock {
public:
    RealClock();
    double Now() override;
    std::chrono::system_clock::time_point WallNow() override;
    void Sleep(double seconds) override;

private:
    std::chrono::steady_clock::time_point _start;
};

// A clock that moves only when told (tests). By default it also advances by each frame's
// unscaled time, so real time follows the frames that tests drive.
class ManualClock : public Clock {
public:
    enum class SleepMode {
        Advance,  // Sleep moves the clock forward at once
        Block,    // Sleep waits until Advance has moved the clock past the wake time
    };

    explicit ManualClock(SleepMode mode = SleepMode::Advance, bool followFrames = true);

    double Now() override;
    std::chrono::system_clock::time_point WallNow() override;  // wall start + Now()
    void Sleep(double seconds) override;
    void OnFrame(double dt) override;

    void Advance(double seconds);
    void SetWallStart(std::chrono::system_clock::time_point t);
    int sleepCount() const;  // Sleep calls so far

private:
    mutable std::mutex _mutex;
    std::condition_variable _moved;
    double _now = 0;
    std::chrono::system_clock::time_point _wallStart;
    SleepMode _mode;
    bool _followFrames;
    int _sleeps = 0;
};

class Time {
public:
    // Scaled frame time; inside a fixed step, the fixed step length.
    static float deltaTime();
    static float unscaledFrameTime();
    // Fixed step length in scaled seconds (default 0.02); finite and at least kMinFixedStep.
    static constexpr float kMinFixedStep = 0.0001f;
    static float fixedStep();
    static void SetFixedStep(float seconds);
    // The most scaled time the fixed steps of one frame catch up on (default 1/3 s): a longer
    // frame (a huge frame time or time scale) runs that many steps and drops the rest, so
    // one frame runs at most max(1, limit / fixedStep) fixed steps. Finite and above 0.
    static float fixedCatchUpLimit();
    static void SetFixedCatchUpLimit(float seconds);
    // Scaled time at the start of this frame; inside a fixed step, that step's time.
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float fixedStepTime();  // time of the latest fixed step
    // Frames started so far: 1 during the first frame.
    static int frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);  // must be >= 0 and finite
    static bool inFixedStep();

    // From the clock; safe on any thread.
    static float realTime();
    static double realTimeAsDouble();
    static std::chrono::system_clock::time_point WallClockNow();
    static void Sleep(double seconds);

    // The default clock is a ManualClock that follows the frames.
    static void SetClock(std::shared_ptr<Clock> clock);
    static std::shared_ptr<Clock> clock();

    // Zero time, scale 1, fixed step 0.02, catch-up limit 1/3 s, a fresh manual clock.
    static void ResetForTests();
};

}  // namespace Engine
