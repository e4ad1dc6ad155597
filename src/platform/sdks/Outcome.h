#pragma once
// What the vendor SDK stand-ins answer: each asynchronous operation takes the next scripted
// outcome (success with a text, cancel, error with a text, or silence: no answer at all) and
// answers after its latency, in real seconds, from the vendor thread. With nothing scripted
// an operation takes its default outcome.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

namespace Engine::Sdks {

enum class OutcomeKind { Success, Cancel, Error, Silence };

struct Outcome {
    OutcomeKind kind = OutcomeKind::Success;
    std::string text;      // the success value or the error's message
    double latency = 0;    // seconds before the answer

    static Outcome Success(std::string text, double latency = 0) {
        return {OutcomeKind::Success, std::move(text), latency};
    }
    static Outcome Cancel(double latency = 0) { return {OutcomeKind::Cancel, {}, latency}; }
    static Outcome Error(std::string text, double latency = 0) {
        return {OutcomeKind::Error, std::move(text), latency};
    }
    static Outcome Silence() { return {OutcomeKind::Silence, {}, 0}; }
};

// Scripted outcomes of one operation, taken in order (at most kMaxQueued waiting); thread-safe.
template <class T>
class Script {
public:
    static constexpr std::size_t kMaxQueued = 1000;

    explicit Script(T fallback = {}) : _default(fallback), _start(std::move(fallback)) {}
    // length_error when kMaxQueued outcomes are already waiting.
    void Push(T v) {
        std::lock_guard lock(_mutex);
        if (_queue.size() >= kMaxQueued) throw std::length_error("too many scripted outcomes (at most 1000 waiting)");
        _queue.push_back(std::move(v));
    }
    void SetDefault(T v) {
        std::lock_guard lock(_mutex);
        _default = std::move(v);
    }
    T Next() {
        std::lock_guard lock(_mutex);
        if (_queue.empty()) return _default;
        T v = std::move(_queue.front());
        _queue.pop_front();
        return v;
    }
    // Back to the default given at construction, nothing queued.
    void Reset() {
        std::lock_guard lock(_mutex);
        _queue.clear();
        _default = _start;
    }

private:
    std::mutex _mutex;
    std::deque<T> _queue;
    T _default;
    T _start;
};

// The thread the vendor SDKs answer on: runs functions after a delay, in order of due time
// (then of scheduling). Starts with the first call and lives for the whole process.
class VendorThread {
public:
    // Runs fn on the vendor thread once `seconds` (>= 0, finite) have passed.
    static void After(double seconds, std::function<void()> fn);
    static bool IsCurrent();
    // Blocks until every function scheduled so far has run (delays included);
    // logic_error on the vendor thread itself.
    static void WaitUntilIdle();
    static std::size_t Pending();
};

}  // namespace Engine::Sdks
