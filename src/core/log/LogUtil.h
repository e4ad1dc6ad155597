#pragma once
// The logging front end: time-stamped, optionally coloured lines for the platform log, the log
// hook that passes every main-thread error, assertion and exception to the scripts'
// "__G__TRACKBACK__" hook and to the per-user log file.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/PlatformLog.h"
#include "platform/engine/StringFormat.h"

using LogArg = Engine::FormatArg;

class LogUtil {
public:
    // When false, LogUtil's own lines are dropped (the log hook is not affected).
    static bool isDebug();
    static void setIsDebug(bool value);
    static std::string username();
    static void setUsername(std::string name);

    static void Info(std::string_view format, const std::vector<LogArg>& args = {});
    static void InfoColor(std::string_view color, std::string_view format, const std::vector<LogArg>& args = {});
    static void Warning(std::string_view format, const std::vector<LogArg>& args = {});
    static void Error(std::string_view format, const std::vector<LogArg>& args = {});
    static void Assert(bool condition, std::string_view format, const std::vector<LogArg>& args = {});

    static void SetLogEnabled(bool value);
    static void SetDebug(bool value);
    static void SetUserName(std::string name);
    static void MessageBox(std::string_view text, std::string_view title) {}

    // One record: the text and a line end. Never throws; a failure is reported as a warning.
    static void LogToFile(std::string_view text, bool append, std::string_view filename);
    static std::string GetLogPath(std::string_view filename);

    // The platform log's main-thread message event.
    static void OnLogMessage(const std::string& message, const std::string& stackTrace, Engine::LogKind type);

    // "HH:mm:ss.ffff" in local time.
    static std::string TimeStamp();

    // Set by the application object while it lives: receives every hook line.
    static void SetTracebackTarget(std::function<void(const std::string&)> target);

    // Runs the first-use initialisation now (subscribes the hook, empties the default file).
    static void EnsureInitialized();

    // Tests: a fixed clock (nullptr restores the real one) and a fresh first use.
    static void SetClockForTests(std::function<std::chrono::system_clock::time_point()> clock);
    static void ResetForTests();

    // The line formats, exposed for the script print and for tests.
    static std::string FormatLine(std::string_view color, std::string_view message);
};

// The system's logger of the asset cache: warnings and plain lines only while `Loggable` is set.
class Logger {
public:
    static std::atomic<bool> Loggable;
    static void E(std::string_view format, const std::vector<LogArg>& args = {});
    static void W(std::string_view format, const std::vector<LogArg>& args = {});
    static void I(std::string_view format, const std::vector<LogArg>& args = {});
};
