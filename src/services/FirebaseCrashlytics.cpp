/*
 * Passes exceptions, log lines, keys and the user id to the static CrashReports client, redacting
 * texts first. Initialize looks up the traced report constructor, and whether it was found decides
 * which report form LogException uses.
 */
#include "services/FirebaseCrashlytics.h"

#include "platform/engine/TracedError.h"
#include "services/Secrets.h"

namespace Vantor::Sdk {

using Engine::Sdks::CrashReports;

void FirebaseCrashlytics::Initialize() {
    loggedException = CrashReports::FindConstructor(CrashReports::kTracedReportType, 3);
}

void FirebaseCrashlytics::SetUserId(const std::string& userId) { CrashReports::SetUser(Secrets::Redact(userId)); }

void FirebaseCrashlytics::LogException(const std::exception& exception) {
    std::string message = Secrets::Redact(exception.what());
    std::string stack;
    // Other exception types carry no traceback, so stack stays empty for them.
    if (auto* traced = dynamic_cast<const Engine::TracedError*>(&exception))
        stack = Secrets::Redact(traced->traceback());
    if (!loggedException) {
        CrashReports::ReportException(message, stack);
        return;
    }
    std::string traceback;
    if (auto at = message.find("stack traceback:"); at != std::string::npos) {
        // Copied before the resize cuts it off: "boom stack traceback: x" leaves "boom " as the
        // message and "stack traceback: x" as the traceback.
        traceback = message.substr(at);
        message.resize(at);
    }
    CrashReports::Report(loggedException(message, traceback, stack));
}

// The wrapped text takes the same path, with an empty stack.
void FirebaseCrashlytics::LogException(const std::string& msg) { LogException(std::runtime_error(msg)); }

void FirebaseCrashlytics::Log(const std::string& str) { CrashReports::AddLine(Secrets::Redact(str)); }

void FirebaseCrashlytics::SetCustomKey(const std::string& key, const std::string& value) {
    CrashReports::SetKey(key, Secrets::Redact(value));
}

}  // namespace Vantor::Sdk
