/*
 * Runs delayed functions one after another on a single detached thread. After files each function
 * under its due time and starts the thread on first use; Run sleeps until the earliest entry is
 * due, takes it out and calls it with the mutex released. That mutex guards all the shared state,
 * and WaitUntilIdle blocks until the queue is empty and no call is in progress.
 */
#include "platform/sdks/Outcome.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/engine/PlatformLog.h"
#include "platform/engine/ResetRegistry.h"

namespace Engine::Sdks {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    // (due time, order of scheduling) -> function
    std::map<std::pair<SteadyClock::time_point, std::uint64_t>, std::function<void()>> queue;
    std::uint64_t next = 0;
    // True from taking a function off the queue until its captures are destroyed, so Pending and
    // WaitUntilIdle still count it.
    bool busy = false;
    bool started = false;
    std::thread::id id;
};

// Never destroyed: the thread is detached and runs until the process ends.
State& S() {
    static auto* s = new State;
    return *s;
}

void RunOne(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        PlatformLog::Exception(e.what());
    } catch (...) {
        PlatformLog::Exception("unknown exception on the vendor thread");
    }
}

void Run(State& s) {
    std::unique_lock lock(s.mutex);
    for (;;) {
        if (s.queue.empty()) {
            s.wake.wait(lock);
            continue;
        }
        auto first = s.queue.begin();
        if (first->first.first > SteadyClock::now()) {
            // After can cut this wait short, because a new entry may be due sooner; the loop then
            // looks at the front again.
            s.wake.wait_until(lock, first->first.first);
            continue;
        }
        auto fn = std::move(first->second);
        s.queue.erase(first);
        s.busy = true;
        lock.unlock();
        RunOne(fn);
        // Destroys the captures while the mutex is free: a destructor that calls After would
        // deadlock if this happened after relocking.
        fn = nullptr;
        lock.lock();
        s.busy = false;
        if (s.queue.empty()) s.idle.notify_all();
    }
}

}  // namespace

void VendorThread::After(double seconds, std::function<void()> fn) {
    if (!fn) throw std::invalid_argument("VendorThread::After: empty function");
    if (!std::isfinite(seconds) || seconds < 0)
        throw std::invalid_argument("VendorThread::After: the delay must be finite and >= 0");
    // Scripted latencies are short; a day bounds the arithmetic.
    seconds = std::min(seconds, 86400.0);
    auto due = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                        std::chrono::duration<double>(seconds));
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // The new thread blocks on the mutex held here, so id and started are set before it runs any
    // function.
    if (!s.started) {
        std::thread t([&s] { Run(s); });
        s.id = t.get_id();
        t.detach();
        s.started = true;
    }
    // The counter keeps keys unique and breaks ties: two functions due at the same instant run in
    // the order they were added.
    s.queue.emplace(std::make_pair(due, s.next++), std::move(fn));
    s.wake.notify_one();
}

bool VendorThread::IsCurrent() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.started && s.id == std::this_thread::get_id();
}

void VendorThread::WaitUntilIdle() {
    // A function waiting here would wait for itself, as busy stays true until it returns.
    if (IsCurrent()) throw std::logic_error("VendorThread::WaitUntilIdle: called on the vendor thread");
    auto& s = S();
    std::unique_lock lock(s.mutex);
    s.idle.wait(lock, [&] { return s.queue.empty() && !s.busy; });
}

std::size_t VendorThread::Pending() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.queue.size() + (s.busy ? 1 : 0);
}

}  // namespace Engine::Sdks

namespace {
const Engine::ResetRegistry::Join kResetJoin0("Engine::Sdks::VendorThread", Engine::ResetRegistry::Stage::Threads, &Engine::Sdks::VendorThread::WaitUntilIdle);
}  // namespace
