#pragma once
// Analytics over the install-attribution client: every call goes straight to the client on
// the calling thread (the main thread). Starting it also runs the platform-services check,
// whose outcome SdkMgr publishes (fireBaseIsOver, hasGooglePlay), and then passes every new
// push token on for uninstall tracking. Remembered tokens are hidden from every value sent.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "services/IAnalytics.h"

namespace Vantor::Sdk {

class AppsFlyerAnalytics : public IAnalytics, public std::enable_shared_from_this<AppsFlyerAnalytics> {
public:
    // The developer key: the host setting ServiceSettings::attributionDevKey.
    static std::string DevKey();
    static void SetDevKey(std::string key);
    // The application id given to the client; none by default.
    static std::optional<std::string>& AppID;

    AppsFlyerAnalytics() = default;
    ~AppsFlyerAnalytics() override;
    AppsFlyerAnalytics(const AppsFlyerAnalytics&) = delete;
    AppsFlyerAnalytics& operator=(const AppsFlyerAnalytics&) = delete;

    bool isStarted = false;

    void Initialize() override;
    void Start() override;
    void OnDestroy() override {}
    void SetUserId(const std::string& userId) override;
    void SetAdditionalData(const std::map<std::string, std::string>& data);
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const EventValues& values) override;
    void LogEvent(const std::string& name, const std::string& parameterName, std::int32_t parameterValue) override;
    void LogEvent(const std::string& name, const std::string& parameterName,
                  const std::optional<std::string>& parameterValue) override;
    void LogEvent(const std::string& name, const std::string& parameterName, std::int64_t parameterValue) override;
    void LogEvent(const std::string& name, const std::string& parameterName, double parameterValue) override;
    std::string GetAppsFlyerId();
    void OnTokenReceived(const void* sender, const std::string& token);

    // The text form of an event value: decimal numbers (a double in its shortest form that
    // reads back the same), "True" or "False", a string as it is.
    static std::string ValueText(const EventValue& value);

    // AppID back to none (tests).
    static void ResetForTests();

private:
    int _tokenSubscription = 0;
};

}  // namespace Vantor::Sdk
