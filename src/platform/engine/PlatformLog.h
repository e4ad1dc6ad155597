#pragma once
// The platform log: five message types, sinks (standard error by default, captures in tests)
// and a message event that fires for messages logged on the main thread only.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

enum class LogKind { Error = 0, Assert = 1, Warning = 2, Info = 3, Exception = 4 };

const char* LogKindName(LogKind t);

struct LogRecord {
    LogKind type;
    std::string message;
    std::string stackTrace;
    bool mainThread;
};

class PlatformLog {
public:
    using Handler = std::function<void(const std::string& message, const std::string& stackTrace, LogKind type)>;
    using Sink = std::function<void(const LogRecord&)>;

    // Sends a message to every sink, then (main thread only) to the message event.
    static void Log(LogKind type, std::string message, std::string stackTrace = {});
    static void Error(std::string message) { Log(LogKind::Error, std::move(message)); }
    static void Warning(std::string message) { Log(LogKind::Warning, std::move(message)); }
    static void Info(std::string message) { Log(LogKind::Info, std::move(message)); }
    // An exception caught by the engine (escaping a callback).
    static void Exception(const std::string& what, std::string stackTrace = {});

    // The logger's on/off switch: while off, nothing is written or raised.
    static bool logEnabled();
    static void SetLogEnabled(bool value);

    // The message event (main thread only). Handlers that throw are contained.
    static int AddHandler(Handler h);
    static void RemoveHandler(int id);

    static int AddSink(Sink s);
    static void RemoveSink(int id);
    // Writes to standard error (on by default).
    static void SetStderrEnabled(bool value);

    static void SetMainThread();  // the calling thread becomes the main thread
    static bool IsMainThread();
};

// Captures every record logged while it lives (tests).
class LogCapture {
public:
    LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const;
    bool Contains(const std::string& text) const;
    bool Contains(LogKind type, const std::string& text) const;
    size_t Count(LogKind type) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<LogRecord> _records;
    int _sink;
    bool _quiet;
};

}  // namespace Engine
