/*
 * Gathers the user id, log lines, keys and reports in one mutex-guarded record that record()
 * copies out. A traced report takes two steps: FindConstructor gives a function that merely builds
 * the report, and Report stores it. ReportException builds and stores in one call.
 */
#include "platform/sdks/CrashReports.h"

#include <mutex>
#include "platform/engine/ResetRegistry.h"

namespace Engine::Sdks {
namespace {

constexpr size_t kKept = 1000;

struct State {
    std::mutex mutex;
    CrashReports::Record record;
    bool tracedType = true;
};
State& S() {
    static auto* s = new State;
    return *s;
}

template <class T>
void Keep(std::vector<T>& list, T v) {
    // Takes no lock itself, so callers must hold the state's mutex. At 1000 entries the oldest is
    // dropped before the new one is added.
    if (list.size() >= kKept) list.erase(list.begin());
    list.push_back(std::move(v));
}

}  // namespace

CrashReports::Constructor CrashReports::FindConstructor(const std::string& typeName, int stringParameters) {
    std::lock_guard lock(S().mutex);
    // An empty function is returned on any mismatch, so test the result before calling it.
    if (!S().tracedType || typeName != kTracedReportType || stringParameters != 3) return {};
    // Captures nothing, so a constructor obtained earlier keeps working after the type is switched
    // off.
    return [](const std::string& message, const std::string& traceback, const std::string& stackTrace) {
        return CrashReport{kTracedReportType, message, traceback, stackTrace};
    };
}

void CrashReports::SetTracedTypeAvailable(bool available) {
    std::lock_guard lock(S().mutex);
    S().tracedType = available;
}

void CrashReports::SetUser(const std::string& id) {
    std::lock_guard lock(S().mutex);
    S().record.userId = id;
}

void CrashReports::AddLine(const std::string& line) {
    std::lock_guard lock(S().mutex);
    Keep(S().record.lines, line);
}

void CrashReports::SetKey(const std::string& key, const std::string& value) {
    std::lock_guard lock(S().mutex);
    auto& keys = S().record.keys;
    // At 1000 keys a new key is ignored, while an existing one can still be updated. Unlike the
    // lists, the map keeps no insertion order from which to drop the oldest.
    if (keys.size() >= kKept && !keys.count(key)) return;
    keys[key] = value;
}

void CrashReports::ReportException(const std::string& message, const std::string& stackTrace) {
    std::lock_guard lock(S().mutex);
    Keep(S().record.reports, CrashReport{"exception", message, "", stackTrace});
}

void CrashReports::Report(const CrashReport& report) {
    std::lock_guard lock(S().mutex);
    Keep(S().record.reports, report);
}

CrashReports::Record CrashReports::record() {
    std::lock_guard lock(S().mutex);
    return S().record;
}

void CrashReports::ResetForTests() {
    std::lock_guard lock(S().mutex);
    S().record = {};
    // The switch lies outside the record, so clearing the record does not restore it.
    S().tracedType = true;
}

}  // namespace Engine::Sdks

namespace {
const Engine::ResetRegistry::Join kResetJoin0("Engine::Sdks::CrashReports", Engine::ResetRegistry::Stage::Platform, &Engine::Sdks::CrashReports::ResetForTests);
}  // namespace
