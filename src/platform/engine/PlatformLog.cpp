/*
 * Passes each log message to standard error, then to the sinks, then, for main-thread messages, to
 * the handlers. The callback lists and the main thread's id sit in one State guarded by its mutex,
 * while the on/off switches are atomics read without it. Log copies the lists under the lock and
 * calls out after releasing it. LogCapture is a sink with its own mutex, registered for as long as
 * it lives.
 */
#include "platform/engine/PlatformLog.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <utility>

namespace Engine {
namespace {
// Handlers and sinks draw ids from the same nextId, so an id never names one of each: a first
// handler gets 1, a sink added next gets 2.
struct State {
    std::mutex mutex;
    std::vector<std::pair<int, PlatformLog::Handler>> handlers;
    std::vector<std::pair<int, PlatformLog::Sink>> sinks;
    int nextId = 1;
    std::thread::id mainThread = std::this_thread::get_id();
};
State& St() {
    static auto* s = new State;  // never destroyed: detached threads may log at exit
    return *s;
}
// Static initialisation runs on the process's main thread.
[[maybe_unused]] const bool g_init = (St(), true);
std::atomic<bool> g_enabled{true};
std::atomic<bool> g_stderr{true};
// A count rather than a flag, so quiet captures can overlap: with two alive it is 2, and when one
// ends it is 1 and output stays muted.
std::atomic<int> g_stderrMuted{0};

void WriteStderr(const LogRecord& r) {
    std::string text;
    switch (r.type) {
        case LogKind::Info: break;
        case LogKind::Warning: text = "Warning: "; break;
        case LogKind::Error: text = "Error: "; break;
        case LogKind::Assert: text = "Assert: "; break;
        case LogKind::Exception: text = "Exception: "; break;
    }
    text += r.message;
    // Ends the message with exactly one added newline if it has none; an empty Info message
    // becomes a blank line.
    if (text.empty() || text.back() != '\n') text += '\n';
    if (!r.stackTrace.empty()) {
        text += r.stackTrace;
        if (text.back() != '\n') text += '\n';
    }
    // Message and stack trace go out in a single write, which keeps them together when several
    // threads log.
    std::fwrite(text.data(), 1, text.size(), stderr);
}
}  // namespace

const char* LogKindName(LogKind t) {
    switch (t) {
        case LogKind::Error: return "Error";
        case LogKind::Assert: return "Assert";
        case LogKind::Warning: return "Warning";
        case LogKind::Info: return "Log";
        case LogKind::Exception: return "Exception";
    }
    return "?";
}

void PlatformLog::Log(LogKind type, std::string message, std::string stackTrace) {
    if (!g_enabled) return;
    // IsMainThread locks the State mutex itself, so it has to run before the block below takes
    // that non-recursive mutex.
    LogRecord rec{type, std::move(message), std::move(stackTrace), IsMainThread()};
    // Working on copies lets a callback log, add or remove callbacks without deadlocking; such
    // changes count from the next Log call.
    std::vector<std::pair<int, Sink>> sinks;
    std::vector<std::pair<int, Handler>> handlers;
    {
        std::lock_guard lock(St().mutex);
        sinks = St().sinks;
        if (rec.mainThread) handlers = St().handlers;
    }
    if (g_stderr && g_stderrMuted == 0) WriteStderr(rec);
    for (auto& [id, s] : sinks) s(rec);
    for (auto& [id, h] : handlers) {
        // Failures are printed straight to standard error instead of through Log, which would call
        // the failing handler again.
        try {
            h(rec.message, rec.stackTrace, rec.type);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "log handler failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "log handler failed\n");
        }
    }
}

void PlatformLog::Exception(const std::string& what, std::string stackTrace) {
    Log(LogKind::Exception, what, std::move(stackTrace));
}

bool PlatformLog::logEnabled() { return g_enabled; }
void PlatformLog::SetLogEnabled(bool value) { g_enabled = value; }

int PlatformLog::AddHandler(Handler h) {
    std::lock_guard lock(St().mutex);
    int id = St().nextId++;
    St().handlers.emplace_back(id, std::move(h));
    return id;
}
// An unknown id removes nothing.
void PlatformLog::RemoveHandler(int id) {
    std::lock_guard lock(St().mutex);
    std::erase_if(St().handlers, [id](auto& p) { return p.first == id; });
}
int PlatformLog::AddSink(Sink s) {
    std::lock_guard lock(St().mutex);
    int id = St().nextId++;
    St().sinks.emplace_back(id, std::move(s));
    return id;
}
void PlatformLog::RemoveSink(int id) {
    std::lock_guard lock(St().mutex);
    std::erase_if(St().sinks, [id](auto& p) { return p.first == id; });
}
void PlatformLog::SetStderrEnabled(bool value) { g_stderr = value; }

void PlatformLog::SetMainThread() {
    std::lock_guard lock(St().mutex);
    St().mainThread = std::this_thread::get_id();
}
bool PlatformLog::IsMainThread() {
    std::lock_guard lock(St().mutex);
    return St().mainThread == std::this_thread::get_id();
}

LogCapture::LogCapture(bool quiet) : _quiet(quiet) {
    if (_quiet) ++g_stderrMuted;
    // The sink runs on whichever thread is logging, hence the capture's own lock around the list.
    _sink = PlatformLog::AddSink([this](const LogRecord& r) {
        std::lock_guard lock(_mutex);
        _records.push_back(r);
    });
}
LogCapture::~LogCapture() {
    PlatformLog::RemoveSink(_sink);
    if (_quiet) --g_stderrMuted;
}
// Returns a copy, so the caller can walk it while other threads keep logging.
std::vector<LogRecord> LogCapture::records() const {
    std::lock_guard lock(_mutex);
    return _records;
}
bool LogCapture::Contains(const std::string& text) const {
    std::lock_guard lock(_mutex);
    for (auto& r : _records)
        if (r.message.find(text) != std::string::npos) return true;
    return false;
}
bool LogCapture::Contains(LogKind type, const std::string& text) const {
    std::lock_guard lock(_mutex);
    for (auto& r : _records)
        if (r.type == type && r.message.find(text) != std::string::npos) return true;
    return false;
}
size_t LogCapture::Count(LogKind type) const {
    std::lock_guard lock(_mutex);
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& r : _records) n += r.type == type;
    return n;
}
void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _records.clear();
}

}  // namespace Engine
