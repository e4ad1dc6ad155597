#pragma once
// The maker edition: signs the player in with an account of the account provider and
// exchanges it for an ID token of the authentication service. It does not use the Java
// bridge; the clients' answers continue on the main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sdks/AuthService.h"
#include "platform/sdks/Outcome.h"
#include "services/AppsFlyerAnalytics.h"
#include "services/FirebaseCrashlytics.h"
#include "services/ISdk.h"

namespace Vantor::Sdk {

// The one result text of every failed sign-in of the maker edition.
inline constexpr const char* kMakerSignInFailed = "signIn.ContinueWith Login cancel";

class VantorAuth : public IAuth, public std::enable_shared_from_this<VantorAuth> {
public:
    SdkResultEvent& OnSignInResult() override { return _signIn; }
    StringEvent& OnIdTokenChanged() override { return _idToken; }
    StringEvent& OnStateChanged() override { return _state; }
    SdkResultEvent& OnSurportResult() override { return _support; }
    SdkResultEvent& OnDeleteAccountResult() override { return _delete; }

    void Initialize() override {}
    // Type 3 (Google) signs in; any other type does nothing. A sign-in while one is under
    // way does nothing either (that one answers).
    void SignIn(std::int32_t loginType) override;
    void SignOut() override;
    void CustomSurport(const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&) override {}
    bool CanDeleteAccount() override { return false; }
    void DeleteAccount() override {}
    void Reauthenticate() override {}
    void OnLoginSuccess(const std::string& info) override { _signIn(true, info); }
    void OnLoginFail(const std::string& err) override { _signIn(false, err); }
    void OnSurportComplete(const std::string&) override {}
    void OnSurportError(const std::string&) override {}
    void OnDeleteAccountSuccess(const std::string& result) override { _delete(true, result); }
    void OnDeleteAccountFailed(const std::string& result) override { _delete(false, result); }
    void OnDestroy() override {}

    bool signingIn() const { return _signingIn; }

    std::int32_t loginType = 0;
    // The authentication service's instance, taken on the first sign-in.
    std::shared_ptr<Engine::Sdks::AuthService> auth;

private:
    void OnAccount(const Engine::Sdks::Outcome& account);
    void OnUser(const Engine::Sdks::Outcome& user);
    void OnToken(const std::string& userId, const Engine::Sdks::Outcome& token);
    void Fail();

    SdkResultEvent _signIn, _support, _delete;
    StringEvent _idToken, _state;
    bool _signingIn = false;
};

class PellumSDK : public ISdk {
public:
    std::shared_ptr<ICrashlytics> crashlytics() const override { return _crashlytics; }
    std::shared_ptr<IAnalytics> analytics() const override { return _analytics; }
    std::shared_ptr<IAuth> auth() const override { return _auth; }
    SdkResultEvent& OnInitResult() override { return _initResult; }
    bool initialized() const override { return _initialized; }

    // Sets the sign-in configuration when none is set, makes and initialises the three
    // services, and answers (true, no text); once initialised, only answers.
    void Initialize() override;
    // Time scale 1 while the game is shown, 0 while it is hidden.
    void OnHideGame(bool shown);
    std::string GetCountry() { return ""; }
    void InitCallBack() {}
    void SetUserId(const std::string&) override {}
    void OnInitComplete(const std::string&) override {}
    void OnInitFail(const std::string&) override {}
    void OnDestroy() override {}

private:
    std::shared_ptr<VantorAuth> _auth;
    std::shared_ptr<AppsFlyerAnalytics> _analytics;
    std::shared_ptr<FirebaseCrashlytics> _crashlytics;
    SdkResultEvent _initResult;
    bool _initialized = false;
};

}  // namespace Vantor::Sdk
