/*
 * Starts a detached thread that names itself, runs the body once and logs whatever escapes it.
 * Thread and object share a State block through a shared_ptr, so the object may be destroyed while
 * the body still runs.
 */
#include "platform/tasks/BackgroundThread.h"

#include <pthread.h>

#include <stdexcept>

#include "platform/engine/PlatformLog.h"

namespace Engine::Tasks {

void SetCurrentThreadName(const std::string& name) {
    // The system limit is 16 bytes with the terminator, and a longer name is refused rather than
    // cut.
    std::string shortName = name.substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());
}

std::string BackgroundThread::CurrentThreadName() {
    char buf[16] = {};
    if (pthread_getname_np(pthread_self(), buf, sizeof buf) != 0) return {};
    return buf;
}

BackgroundThread::BackgroundThread(std::string name, std::function<void()> body)
    : _name(std::move(name)), _body(std::move(body)) {
    if (!_body) throw std::invalid_argument("BackgroundThread: empty body");
}

void BackgroundThread::Start() {
    // The exchange lets one of several concurrent callers through; the body is moved out below and
    // could not run twice.
    if (_started.exchange(true)) throw std::logic_error("BackgroundThread '" + _name + "' was already started");
    auto state = _state;
    state->alive.store(true);
    std::thread t([state, name = _name, body = std::move(_body)] {
        state->id.store(std::this_thread::get_id());
        SetCurrentThreadName(name);
        try {
            body();
        } catch (const std::exception& e) {
            PlatformLog::Exception(std::string("thread '") + name + "': " + e.what());
        } catch (...) {
            PlatformLog::Exception("thread '" + name + "': unknown error");
        }
        state->alive.store(false);
    });
    // Both threads store the same id, so IsCurrentThread is right inside the body and after Start,
    // whichever runs first.
    state->id.store(t.get_id());
    t.detach();
}

bool BackgroundThread::IsAlive() const { return _state->alive.load(); }
bool BackgroundThread::IsStarted() const { return _started.load(); }
bool BackgroundThread::IsCurrentThread() const { return _state->id.load() == std::this_thread::get_id(); }

}  // namespace Engine::Tasks
