/*
 * Runs posted functions one at a time on a single detached thread. Post starts that thread on
 * first use and queues the function; Looper takes the front entry, runs it with the mutex released
 * and signals idle once the queue is empty, which is what WaitUntilIdle sleeps on. The one mutex
 * guards all the fields of State.
 */
#include "platform/java/UiThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/engine/PlatformLog.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/TracedError.h"

namespace Engine::Java {
namespace {

struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    // True from the moment a runnable leaves the queue until it is done; the queue alone would
    // look idle while the last one still runs.
    bool busy = false;
    bool started = false;
    std::thread::id id;
    size_t failures = 0;
};

// Never destroyed: the looper thread is detached and runs until the process ends.
State& S() {
    static auto* s = new State;
    return *s;
}

// Must be called with the mutex free, since counting a failure locks it.
void RunOne(const std::function<void()>& fn, State& s) {
    try {
        fn();
        return;
    } catch (const TracedError& e) {
        PlatformLog::Exception(e.what(), e.traceback());
    } catch (const std::exception& e) {
        PlatformLog::Exception(e.what());
    } catch (...) {
        PlatformLog::Exception("unknown exception on the UI thread");
    }
    std::lock_guard lock(s.mutex);
    ++s.failures;
}

void Looper(State& s) {
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return !s.queue.empty(); });
        auto fn = std::move(s.queue.front());
        s.queue.pop_front();
        s.busy = true;
        // Released so that the runnable can itself call Post or IsCurrent, which lock this mutex.
        lock.unlock();
        RunOne(fn, s);
        fn = nullptr;  // captures go before the runnable counts as done
        lock.lock();
        s.busy = false;
        if (s.queue.empty()) s.idle.notify_all();
    }
}

}  // namespace

void UiThread::Post(std::function<void()> fn) {
    if (!fn) throw std::invalid_argument("UiThread::Post: empty function");
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.started) {
        std::thread t([&s] { Looper(s); });
        // Read before detach, which clears it. The new thread blocks on the mutex held here, so
        // the first runnable already sees the right id.
        s.id = t.get_id();
        t.detach();
        s.started = true;
    }
    s.queue.push_back(std::move(fn));
    s.wake.notify_one();
}

bool UiThread::IsCurrent() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.started && s.id == std::this_thread::get_id();
}

void UiThread::WaitUntilIdle() {
    if (IsCurrent()) throw std::logic_error("UiThread::WaitUntilIdle: called on the UI thread");
    auto& s = S();
    std::unique_lock lock(s.mutex);
    s.idle.wait(lock, [&] { return s.queue.empty() && !s.busy; });
}

size_t UiThread::Pending() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.queue.size() + (s.busy ? 1 : 0);
}

size_t UiThread::Failures() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.failures;
}

void UiThread::ResetForTests() {
    // Comes before the lock below, because it takes the same mutex itself.
    WaitUntilIdle();
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.failures = 0;
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Engine::Java::UiThread", Engine::ResetRegistry::Stage::Threads,
                                             &UiThread::ResetForTests);
}  // namespace

}  // namespace Engine::Java
