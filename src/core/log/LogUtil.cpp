/*
 * Formats log lines and sends them to the platform log, whose message event comes back through
 * OnLogMessage to be written to the log file and, for errors, handed to the traceback target.
 * LogUtil's logging calls first run EnsureInitialized, which subscribes that hook and empties the
 * default file; Logger goes straight to the platform log without it. InitMutex covers start and
 * reset, the state mutex covers the shared fields, and where both are needed InitMutex is taken
 * first.
 */
#include "core/log/LogUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "core/AppConfig.h"
#include "platform/engine/Application.h"
#include "platform/engine/ResetRegistry.h"

namespace fs = std::filesystem;

namespace {
struct LogState {
    std::mutex mutex;  // guards username, clock and the traceback target
    std::string username = "unknow";
    std::function<std::chrono::system_clock::time_point()> clock;
    std::function<void(const std::string&)> traceback;
    // The subscription made by EnsureInitialized, kept so that ResetForTests can remove it.
    int handlerId = 0;
    bool initialized = false;
};
LogState& St() {
    static auto* s = new LogState;  // never destroyed: the fight thread may log at exit
    return *s;
}
std::recursive_mutex& InitMutex() {
    static auto* m = new std::recursive_mutex;
    return *m;
}
std::atomic<bool> g_isDebug{true};
std::atomic<bool> g_initialized{false};
// Set while this thread runs the traceback target, so an error logged by the target does not call
// the target again. Being per thread, it does not hold back errors from other threads.
thread_local bool t_inHook = false;

// Without arguments the text is used as it stands, so braces in it are not read as placeholders. A
// format that throws falls back to the raw text, and the line is still logged.
std::string SafeFormat(std::string_view format, const std::vector<LogArg>& args) {
    if (args.empty()) return std::string(format);
    try {
        return Engine::CompositeFormat(format, args);
    } catch (const std::exception&) {
        return std::string(format);
    }
}

// One file-name component: separators, "..", NUL and control characters are replaced.
std::string SafeFileComponent(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f || c == ':') out += '_';
        else out += c;
    }
    // The search starts anew after each replacement and so catches dots left by a longer run:
    // "...." becomes "_.." and then "__".
    for (size_t p; (p = out.find("..")) != std::string::npos;) out.replace(p, 2, "_");
    return out;
}

bool UsesExportLogFolder() {
    using Engine::PlatformKind;
    auto p = Engine::Application::platform();
    return Engine::Application::isEditor() || p == PlatformKind::Windows || p == PlatformKind::MacOS;
}

void Emit(Engine::LogKind type, std::string_view color, std::string_view format, const std::vector<LogArg>& args) {
    LogUtil::EnsureInitialized();
    if (!g_isDebug) return;
    std::string line = LogUtil::FormatLine(color, SafeFormat(format, args));
    Engine::PlatformLog::Log(type, std::move(line));
}
}  // namespace

bool LogUtil::isDebug() { return g_isDebug; }
void LogUtil::setIsDebug(bool value) {
    // Initialise first: the first use sets the flag to true and would undo a false stored before
    // it. setUsername keeps the same order because the name is preset too.
    EnsureInitialized();
    g_isDebug = value;
}
std::string LogUtil::username() {
    EnsureInitialized();
    std::lock_guard lock(St().mutex);
    return St().username;
}
void LogUtil::setUsername(std::string name) {
    EnsureInitialized();
    std::lock_guard lock(St().mutex);
    St().username = std::move(name);
}

void LogUtil::EnsureInitialized() {
    // The acquire load pairs with the release store below, so a thread that sees true also sees
    // the subscription made. The second test, under the lock, keeps two first users from both
    // subscribing.
    if (g_initialized.load(std::memory_order_acquire)) return;
    std::lock_guard init(InitMutex());
    if (g_initialized.load(std::memory_order_relaxed)) return;
    g_isDebug = true;
    {
        std::lock_guard lock(St().mutex);
        St().username = "unknow";
        St().handlerId = Engine::PlatformLog::AddHandler(&LogUtil::OnLogMessage);
    }
    // Set before LogToFile, because GetLogPath calls EnsureInitialized again. The state mutex is
    // already released here, since GetLogPath also calls username(), which locks it.
    g_initialized.store(true, std::memory_order_release);
    // The empty name selects the file of the username just preset, log_unknow.log, which is left
    // holding one line end. After setUsername, records go to another file, which is not emptied
    // here.
    LogToFile("", false, "");
}

// Makes the next use subscribe and empty the file again. The clock and the traceback target stay
// as they are.
void LogUtil::ResetForTests() {
    std::lock_guard init(InitMutex());
    if (g_initialized) {
        std::lock_guard lock(St().mutex);
        Engine::PlatformLog::RemoveHandler(St().handlerId);
    }
    g_initialized = false;
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("LogUtil", Engine::ResetRegistry::Stage::System,
                                             &LogUtil::ResetForTests);
}  // namespace

std::string LogUtil::TimeStamp() {
    std::chrono::system_clock::time_point now;
    {
        std::lock_guard lock(St().mutex);
        // The clock function runs with the state mutex held, so it must not call anything that
        // locks it, such as username().
        now = St().clock ? St().clock() : std::chrono::system_clock::now();
    }
    auto secs = std::chrono::floor<std::chrono::seconds>(now);
    // Units of 100 microseconds, 0 to 9999, to fill four digits: 0.0375 s is 37500 / 100 = 375,
    // printed as 0375.
    auto frac = std::chrono::duration_cast<std::chrono::microseconds>(now - secs).count() / 100;
    std::time_t t = std::chrono::system_clock::to_time_t(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%04d", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(frac));
    return buf;
}

std::string LogUtil::FormatLine(std::string_view color, std::string_view message) {
    std::string time = TimeStamp();
    if (color.empty()) return "[" + time + "]" + std::string(message) + "\n";
    auto lf = message.find('\n');
    if (lf == std::string_view::npos)
        return "<color=" + std::string(color) + ">[" + time + "]" + std::string(message) + "</color>\n";
    // Only the first line feed splits the text: the stamped first line and all the rest get a
    // colour tag each, with an empty line between. For "a\nb\nc" the second tag holds "b\nc".
    // Unlike the other two forms, this one ends without a line feed.
    return "<color=" + std::string(color) + ">[" + time + "]" + std::string(message.substr(0, lf)) +
           "</color>\n\n<color=" + std::string(color) + ">" + std::string(message.substr(lf + 1)) + "</color>";
}

void LogUtil::Info(std::string_view f, const std::vector<LogArg>& a) { Emit(Engine::LogKind::Info, {}, f, a); }
void LogUtil::InfoColor(std::string_view c, std::string_view f, const std::vector<LogArg>& a) {
    Emit(Engine::LogKind::Info, c, f, a);
}
void LogUtil::Warning(std::string_view f, const std::vector<LogArg>& a) { Emit(Engine::LogKind::Warning, {}, f, a); }
void LogUtil::Error(std::string_view f, const std::vector<LogArg>& a) { Emit(Engine::LogKind::Error, {}, f, a); }
void LogUtil::Assert(bool condition, std::string_view f, const std::vector<LogArg>& a) {
    if (!condition) Emit(Engine::LogKind::Assert, {}, f, a);
}

// Switches the platform log as well as LogUtil's own lines; SetDebug changes only the latter.
void LogUtil::SetLogEnabled(bool value) {
    EnsureInitialized();
    Engine::PlatformLog::SetLogEnabled(value);
    g_isDebug = value;
}
void LogUtil::SetDebug(bool value) { setIsDebug(value); }
void LogUtil::SetUserName(std::string name) { setUsername(std::move(name)); }

std::string LogUtil::GetLogPath(std::string_view filename) {
    EnsureInitialized();
    // An empty filename means the current username; "a/b" becomes log_a_b.log.
    std::string name = filename.empty() ? username() : std::string(filename);
    std::string file = "log_" + SafeFileComponent(name) + ".log";
    if (UsesExportLogFolder()) return AppConfig::Instance().assetsExportPath.load() + "/Logs/" + file;
    std::string root = Engine::Application::persistentFolder();
    if (!root.empty() && root.back() != '/') root += '/';
    return root + "Logs/" + file;
}

void LogUtil::LogToFile(std::string_view text, bool append, std::string_view filename) {
    std::string path = GetLogPath(filename);
    std::string error;
    try {
        fs::path p(path);
        if (p.has_parent_path()) fs::create_directories(p.parent_path());
        if (!append) fs::remove(p);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
        if (fd < 0) {
            error = std::strerror(errno);
        } else {
            std::string record(text);
            record += '\n';
            size_t off = 0;
            // write may take only part of the record, so the loop goes on from off. A call
            // interrupted by a signal is repeated; another error ends the loop, perhaps with part
            // of the record written.
            while (off < record.size()) {
                ssize_t n = ::write(fd, record.data() + off, record.size() - off);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    error = std::strerror(errno);
                    break;
                }
                off += static_cast<size_t>(n);
            }
            ::close(fd);
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    // A warning reaches neither the hook nor the file, so this cannot loop.
    if (!error.empty()) Engine::PlatformLog::Log(Engine::LogKind::Warning, "LogToFile " + path + ": " + error);
}

void LogUtil::SetTracebackTarget(std::function<void(const std::string&)> target) {
    std::lock_guard lock(St().mutex);
    St().traceback = std::move(target);
}

void LogUtil::SetClockForTests(std::function<std::chrono::system_clock::time_point()> clock) {
    std::lock_guard lock(St().mutex);
    St().clock = std::move(clock);
}

// Errors, assertions and exceptions are stamped and written with their stack trace, after the
// target has seen them. Info lines are written as they come, except on mobile. Warnings are
// ignored, which LogToFile relies on to report its own failures.
void LogUtil::OnLogMessage(const std::string& message, const std::string& stackTrace, Engine::LogKind type) {
    using Engine::LogKind;
    if (type == LogKind::Error || type == LogKind::Assert || type == LogKind::Exception) {
        std::string line = "[" + TimeStamp() + "]" + message + "\n" + stackTrace;
        // A message logged while the hook runs goes to the file only.
        if (!t_inHook) {
            // Copied under the lock but called after its release, because the target may itself
            // log or call SetTracebackTarget, and both need the mutex.
            std::function<void(const std::string&)> target;
            {
                std::lock_guard lock(St().mutex);
                target = St().traceback;
            }
            if (target) {
                t_inHook = true;
                std::string failure;
                // Whatever the target throws is caught, so that t_inHook is cleared below; left
                // true, it would cut this thread off from the target.
                try {
                    target(line);
                } catch (const std::exception& e) {
                    failure = e.what();
                } catch (...) {
                    failure = "unknown error";
                }
                // Still inside the hook: this error reaches the platform log and the file only.
                if (!failure.empty())
                    Engine::PlatformLog::Log(LogKind::Error, "__G__TRACKBACK__ failed: " + failure);
                t_inHook = false;
            }
        }
        LogToFile(line, true, "");
    } else if (type == LogKind::Info) {
        if (!Engine::Application::isMobile()) LogToFile(message, true, "");
    }
}

std::atomic<bool> Logger::Loggable{false};

// Errors pass whatever Loggable says. Unlike SafeFormat, this runs the formatter even without
// arguments, so braces in the text are read as placeholders; if that throws, the raw text is
// logged.
void Logger::E(std::string_view f, const std::vector<LogArg>& a) {
    std::string text;
    try {
        text = Engine::CompositeFormat(f, a);
    } catch (const std::exception&) {
        text = std::string(f);
    }
    Engine::PlatformLog::Log(Engine::LogKind::Error, std::move(text));
}
void Logger::W(std::string_view f, const std::vector<LogArg>& a) {
    if (Loggable) Engine::PlatformLog::Log(Engine::LogKind::Warning, SafeFormat(f, a));
}
void Logger::I(std::string_view f, const std::vector<LogArg>& a) {
    if (Loggable) Engine::PlatformLog::Log(Engine::LogKind::Info, SafeFormat(f, a));
}
