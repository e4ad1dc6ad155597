#pragma once
// The Android UI thread: one looper thread that runs posted runnables in order. It starts
// with the first post and lives for the whole process. An exception escaping a runnable is
// logged as an exception and the next runnable still runs.
#include <cstddef>
#include <functional>

namespace Engine::Java {

class UiThread {
public:
    // Queues fn; callable from any thread. An empty function is invalid_argument.
    static void Post(std::function<void()> fn);
    // True on the UI thread.
    static bool IsCurrent();
    // Blocks until every runnable posted so far has run; logic_error on the UI thread itself.
    static void WaitUntilIdle();
    // Runnables queued or running.
    static size_t Pending();
    // Runnables that ended with an exception since the last reset.
    static size_t Failures();
    // Waits until idle, then zeroes the failure count (tests).
    static void ResetForTests();
};

}  // namespace Engine::Java
