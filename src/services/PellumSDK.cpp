/*
 * Implements Google sign-in as a chain of asynchronous steps and sets up the edition's services.
 * SignIn asks for an account, OnAccount exchanges its ID token for a user, OnUser requests that
 * user's ID token, and OnToken reports success. A failure at any step ends in Fail. _signingIn
 * stays true along the chain, so one attempt runs at a time.
 */
#include "services/PellumSDK.h"

#include "platform/engine/PlatformLog.h"
#include "platform/engine/Time.h"
#include "platform/sdks/AccountSignIn.h"
#include "services/Secrets.h"
#include "services/ServiceSettings.h"

namespace Vantor::Sdk {

using Engine::PlatformLog;
using Engine::Sdks::AccountSignIn;
using Engine::Sdks::AuthService;
using Engine::Sdks::Outcome;
using Engine::Sdks::OutcomeKind;

// ---------------------------------------------------------------- VantorAuth

void VantorAuth::SignIn(std::int32_t type) {
    if (type != 3 || _signingIn) return;
    // Set before Begin, so that an answer given during the call can clear it; set afterwards, it
    // would stay true and block later attempts.
    _signingIn = true;
    PlatformLog::Info("GoogleLogin()");
    // Taken before the chain begins because OnAccount and OnUser use auth without a null test.
    if (!auth) auth = AuthService::Shared();
    // If the object is destroyed before the answer, the chain simply stops and no event fires.
    AccountSignIn::Begin([self = weak_from_this()](const Outcome& account) {
        if (auto me = self.lock()) me->OnAccount(account);
    });
}

void VantorAuth::OnAccount(const Outcome& account) {
    if (account.kind == OutcomeKind::Cancel) {
        PlatformLog::Info("signIn.ContinueWith Login cancel");
        return Fail();
    }
    if (account.kind != OutcomeKind::Success) {
        PlatformLog::Info("signIn.ContinueWith Login error : " + Secrets::Redact(account.text));
        return Fail();
    }
    // On success the text is the ID token, otherwise an error text. Remembering it first lets
    // later Redact calls hide it from logs.
    Secrets::Remember(account.text);
    auto credential = AuthService::CredentialFromIdToken(account.text, std::nullopt);
    auth->SignIn(credential, [self = weak_from_this()](const Outcome& user) {
        if (auto me = self.lock()) me->OnUser(user);
    });
}

void VantorAuth::OnUser(const Outcome& user) {
    if (user.kind == OutcomeKind::Cancel) {
        PlatformLog::Info("SignInWithCredentialAsync was canceled.");
        return Fail();
    }
    if (user.kind != OutcomeKind::Success) {
        PlatformLog::Info("SignInWithCredentialAsync encountered an error: " + Secrets::Redact(user.text));
        return Fail();
    }
    PlatformLog::Info("Login Google success");
    PlatformLog::Info("userid:" + Secrets::Mask(user.text));
    // The user id is copied into the callback, as the Outcome reference need not outlive this
    // call.
    auth->RequestIdToken(false, [self = weak_from_this(), userId = user.text](const Outcome& token) {
        if (auto me = self.lock()) me->OnToken(userId, token);
    });
}

void VantorAuth::OnToken(const std::string& userId, const Outcome& token) {
    if (token.kind != OutcomeKind::Success) {
        if (token.kind == OutcomeKind::Cancel)
            PlatformLog::Info("ID token request was canceled.");
        else
            PlatformLog::Info("ID token request failed: " + Secrets::Redact(token.text));
        return Fail();
    }
    Secrets::Remember(token.text);
    // Cleared before the event, so a handler may start another sign-in. A token "tok" for user
    // "u1" is reported as "tok/u1".
    _signingIn = false;
    OnLoginSuccess(token.text + "/" + userId);
    loginType = 3;
    PlatformLog::Info("LoginType:" + std::to_string(loginType));
}

void VantorAuth::Fail() {
    // Cleared first here too, so a handler can retry at once.
    _signingIn = false;
    OnLoginFail(kMakerSignInFailed);
}

void VantorAuth::SignOut() {
    if (loginType == 3) {
        // Scripts can write loginType, so it may be 3 although no sign-in has ever set auth.
        if (auth) auth->SignOut();
        AccountSignIn::SignOut();
        PlatformLog::Info("Google登出");
    } else if (loginType == 1) {
        PlatformLog::Info("FaceBook登出");
    }
}

// ---------------------------------------------------------------- PellumSDK

void PellumSDK::Initialize() {
    if (_initialized) {
        _initResult(true, kNoText);
        return;
    }
    if (!AccountSignIn::configuration())
        AccountSignIn::Configure({true, ServiceSettings::webClientId()});
    // Shared ownership is required: VantorAuth and AppsFlyerAnalytics pass weak pointers to
    // themselves into their callbacks.
    _auth = std::make_shared<VantorAuth>();
    _analytics = std::make_shared<AppsFlyerAnalytics>();
    _crashlytics = std::make_shared<FirebaseCrashlytics>();
    _auth->Initialize();
    // This only prepares the client; a separate Start call begins sending.
    _analytics->Initialize();
    _crashlytics->Initialize();
    // Set before the event, so a handler that asks initialized() gets true.
    _initialized = true;
    _initResult(true, kNoText);
}

void PellumSDK::OnHideGame(bool shown) { Engine::Time::SetTimeScale(shown ? 1.0f : 0.0f); }

}  // namespace Vantor::Sdk
