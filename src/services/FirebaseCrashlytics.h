#pragma once
// Crash reports over the crash-report client. An exception's message is split at its
// script traceback ("stack traceback:") when the client's traced report type is there.
// Remembered tokens are hidden from everything reported.
#include "platform/sdks/CrashReports.h"
#include "services/ICrashlytics.h"

namespace Vantor::Sdk {

class FirebaseCrashlytics : public ICrashlytics {
public:
    // The traced report type's three-string constructor, or none.
    Engine::Sdks::CrashReports::Constructor loggedException;

    void Initialize() override;
    void OnDestroy() override {}
    void SetUserId(const std::string& userId) override;
    void LogException(const std::exception& exception) override;
    void LogException(const std::string& msg) override;
    void Log(const std::string& str) override;
    void SetCustomKey(const std::string& key, const std::string& value) override;
};

}  // namespace Vantor::Sdk
