/*
 * Counts attach and detach calls over all threads and keeps a separate attached flag for each
 * thread. The totals are atomic, so any thread may call in without a lock.
 */
#include "platform/tasks/JavaVM.h"

#include "platform/engine/ResetRegistry.h"

#include <atomic>

namespace Engine::Tasks {
namespace {
// Trivially destructible: detached threads detach at process exit.
std::atomic<int> attaches{0};
std::atomic<int> detaches{0};
thread_local bool attached = false;
}  // namespace

void JavaVM::AttachCurrentThread() {
    attached = true;
    // Counts calls, not threads: attaching twice adds 2 though the flag stays true.
    attaches.fetch_add(1);
}

void JavaVM::DetachCurrentThread() {
    attached = false;
    detaches.fetch_add(1);
}

int JavaVM::attachCount() { return attaches.load(); }
int JavaVM::detachCount() { return detaches.load(); }
bool JavaVM::IsCurrentThreadAttached() { return attached; }

void JavaVM::ResetForTests() {
    // Clears the totals; the per-thread flags keep their values.
    attaches.store(0);
    detaches.store(0);
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Engine::Tasks::JavaVM", Engine::ResetRegistry::Stage::Platform,
                                             &JavaVM::ResetForTests);
}  // namespace

}  // namespace Engine::Tasks
