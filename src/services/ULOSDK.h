#pragma once
// The publisher edition: sign-in, customer support and the player's country through the
// publisher's Android login SDK, reached over the Java bridge. Calls that show or change
// something are posted to the Android UI thread; their outcomes come back as Java replies to
// SdkMgr, which hands them here on the main thread. Everything else runs on the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/java/JavaBridge.h"
#include "services/AppsFlyerAnalytics.h"
#include "services/FirebaseCrashlytics.h"
#include "services/ISdk.h"

namespace Vantor::Sdk {

// The result text of a sign-in, support or initialisation that cannot be asked for because
// there is no current activity.
inline constexpr const char* kNoActivity = "no activity";

class ULOAuth : public IAuth {
public:
    SdkResultEvent& OnSignInResult() override { return _signIn; }
    StringEvent& OnIdTokenChanged() override { return _idToken; }
    StringEvent& OnStateChanged() override { return _state; }
    SdkResultEvent& OnSurportResult() override { return _support; }
    SdkResultEvent& OnDeleteAccountResult() override { return _delete; }

    // Looks up NxLoginManager once.
    void Initialize() override;
    // A negative type logs in automatically; any other logs in with that type.
    void SignIn(std::int32_t loginType) override;
    void GuestLogin();
    void SignOut() override;
    void CustomSurport(const std::string& roleName, const std::string& level, const std::string& guild,
                       const std::string& serverId, const std::string& content) override;
    bool CanDeleteAccount() override { return false; }
    void DeleteAccount() override {}
    void Reauthenticate() override {}
    void OnLoginSuccess(const std::string& info) override;
    void OnLoginFail(const std::string& err) override;
    void OnSurportComplete(const std::string& result) override;
    void OnSurportError(const std::string& result) override;
    void OnDeleteAccountSuccess(const std::string& result) override;
    void OnDeleteAccountFailed(const std::string& result) override;
    void OnDestroy() override {}

    std::shared_ptr<Engine::Java::JavaClass> loginManager;  // NxLoginManager
    std::shared_ptr<Engine::Java::JavaClass> nxsdk;         // NXSDK, looked up by the first CustomSurport

private:
    void PostLogin(std::int32_t loginType, bool guest);

    SdkResultEvent _signIn, _support, _delete;
    StringEvent _idToken, _state;
};

class ULOSDK : public ISdk {
public:
    std::shared_ptr<ICrashlytics> crashlytics() const override { return _crashlytics; }
    std::shared_ptr<IAnalytics> analytics() const override { return _analytics; }
    std::shared_ptr<IAuth> auth() const override { return _auth; }
    SdkResultEvent& OnInitResult() override { return _initResult; }
    bool initialized() const override { return _initialized; }
    void SetInitialized(bool value) { _initialized = value; }
    // True from the posting of the initialisation until its reply.
    bool initialising() const { return _initialising; }

    // Initialised: answers (true, no text) at once. Initialising: does nothing (the reply
    // answers). Otherwise looks up the Java classes, posts the initialisation when there is a
    // current activity, and makes the three services once; without an activity (or without
    // the SDK's class) it answers (false, "no activity") (or the lookup's error) at once.
    void Initialize() override;
    void SetUserId(const std::string& /*userId*/) override {}
    void OnInitComplete(const std::string& json) override;
    void OnInitFail(const std::string& msg) override;
    void OnDestroy() override;
    void OnRequestCountrySuccess(const std::string& json);
    void OnRequestCountryFail(const std::string& json);

    // Direct calls on NXSDKUtils ("" for Java null); runtime_error before the class was
    // looked up by Initialize.
    std::string GetAdvertisingId();
    std::string GetDeviceId();
    std::string GetDeviceName();
    std::string GetCountry();
    static std::string GetTwoLetterISORegionName();

    std::int32_t initializedCount = 0;
    bool sdkInitSuccess = false;
    bool countryInitSuccess = false;
    std::string countryName, countryCode, countryLogin, countryJson, userInfo;

    std::shared_ptr<Engine::Java::JavaClass> nxsdk;       // NXSDK
    std::shared_ptr<Engine::Java::JavaClass> nxsdkUtils;  // NXSDKUtils
    std::shared_ptr<Engine::Java::JavaClass> utils;       // Utils (looked up, not called)

private:
    void FinishInitialisation();
    void CountInitialisation();
    std::string Query(const char* method);

    std::shared_ptr<ULOAuth> _auth;
    std::shared_ptr<AppsFlyerAnalytics> _analytics;
    std::shared_ptr<FirebaseCrashlytics> _crashlytics;
    SdkResultEvent _initResult;
    bool _initialized = false;
    bool _initialising = false;
    std::string _lookupError;
};

}  // namespace Vantor::Sdk
