#pragma once
#include <exception>
#include <string>

namespace Vantor::Sdk {

// Crash reports.
class ICrashlytics {
public:
    virtual ~ICrashlytics() = default;

    virtual void Initialize() = 0;
    virtual void OnDestroy() = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    // An exception with its stack trace (Engine::TracedError carries one).
    virtual void LogException(const std::exception& exception) = 0;
    virtual void LogException(const std::string& msg) = 0;
    virtual void Log(const std::string& str) = 0;
    virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
};

}  // namespace Vantor::Sdk
