#pragma once
// The crash-report client, as a stand-in that records what it receives: the user id, log
// lines, custom keys and reports (the latest 1000 of each list). Its library has report
// types found by name; the type named kTracedReportType has a constructor taking three
// strings (message, script traceback, stack trace) unless it is switched off.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Sdks {

struct CrashReport {
    std::string type;  // "exception" for an exception reported as it is, else the report type
    std::string message;
    std::string traceback;
    std::string stackTrace;
    bool operator==(const CrashReport&) const = default;
};

class CrashReports {
public:
    static constexpr const char* kTracedReportType = "TracedReport";

    using Constructor = std::function<CrashReport(const std::string& message, const std::string& traceback,
                                                  const std::string& stackTrace)>;
    // The constructor of a report type taking that many strings; empty when there is none.
    static Constructor FindConstructor(const std::string& typeName, int stringParameters);
    static void SetTracedTypeAvailable(bool available);

    static void SetUser(const std::string& id);
    static void AddLine(const std::string& line);
    static void SetKey(const std::string& key, const std::string& value);
    // An exception as it is: its message and stack trace.
    static void ReportException(const std::string& message, const std::string& stackTrace);
    // A report made by a report type's constructor.
    static void Report(const CrashReport& report);

    struct Record {
        std::optional<std::string> userId;
        std::vector<std::string> lines;
        std::map<std::string, std::string> keys;
        std::vector<CrashReport> reports;
    };
    static Record record();
    static void ResetForTests();
};

}  // namespace Engine::Sdks
