// The maker edition: account sign-in, the authentication service and its ID token, through
// the stand-ins' scripted outcomes, with the exact log lines and results.
#include "EditionFixture.h"
#include "services/PellumSDK.h"
#include "services/Provider.h"

namespace {

using namespace servicestest;
using namespace Vantor::Sdk;
using Engine::Sdks::AccountSignIn;
using Engine::Sdks::AuthService;
using Engine::Sdks::Outcome;

// Follows a sign-in through its three steps, account, authentication service and ID token, and
// checks the result, the log and the login type at each place where it can stop. Tests push the
// outcome for each step, call the edition, and settle so that the answers arrive on the main
// thread. The recorders write into vectors of the fixture, which outlive the handlers' use because
// TearDown resets the services first. Sign-out, configuration and the stopping of time are checked
// on the same initialised edition.
class MakerEditionTest : public EditionFixture {
protected:
    std::shared_ptr<PellumSDK> Initialised() {
        auto sdk = std::dynamic_pointer_cast<PellumSDK>(SdkMgr::CreateFBSDK());
        EXPECT_NE(sdk, nullptr);
        // This recorder is added before Initialize because the answer is raised inside that call;
        // added later, it would miss it.
        sdk->OnInitResult().Add(Recorder(init));
        sdk->Initialize();
        sdk->auth()->OnSignInResult().Add(Recorder(signIn));
        return sdk;
    }
    std::shared_ptr<VantorAuth> Auth(const std::shared_ptr<PellumSDK>& sdk) {
        return std::dynamic_pointer_cast<VantorAuth>(sdk->auth());
    }

    std::vector<Result> init, signIn;
};

TEST_F(MakerEditionTest, SignInOutcomes) {
    // With nothing pushed, each script gives its default outcome. Its text is reused in the table,
    // so the test knows exactly which tokens must not turn up in the log.
    const std::string token = AuthService::Shared()->tokenScript().Next().text;
    const std::string accountToken = AccountSignIn::signInScript().Next().text;
    const std::string fail = "signIn.ContinueWith Login cancel";
    struct Case {
        const char* name;
        Outcome account, user, idToken;
        std::vector<std::string> logs;
        Result result;
        int loginType;
    };
    // Each row gets further than the one before or fails differently at the same step. The
    // failures share one result text and leave the login type at 0, so only the log tells them
    // apart. A failed ID token request still fails the sign-in, even though the service has
    // already accepted the user. The 13 characters of the user ID are logged as nine stars and the
    // last four.
    const std::vector<Case> cases = {
        {"account canceled", Outcome::Cancel(), {}, {},
         {"GoogleLogin()", "signIn.ContinueWith Login cancel"}, {false, fail}, 0},
        {"account error", Outcome::Error("no network"), {}, {},
         {"GoogleLogin()", "signIn.ContinueWith Login error : no network"}, {false, fail}, 0},
        {"service canceled", Outcome::Success(accountToken), Outcome::Cancel(), {},
         {"GoogleLogin()", "SignInWithCredentialAsync was canceled."}, {false, fail}, 0},
        {"service error", Outcome::Success(accountToken), Outcome::Error("credential rejected"), {},
         {"GoogleLogin()", "SignInWithCredentialAsync encountered an error: credential rejected"}, {false, fail}, 0},
        {"token error", Outcome::Success(accountToken), Outcome::Success("uid-123456789"), Outcome::Error("quota"),
         {"GoogleLogin()", "Login Google success", "userid:*********6789", "ID token request failed: quota"},
         {false, fail}, 0},
        {"token canceled", Outcome::Success(accountToken), Outcome::Success("uid-123456789"), Outcome::Cancel(),
         {"GoogleLogin()", "Login Google success", "userid:*********6789", "ID token request was canceled."},
         {false, fail}, 0},
        {"success", Outcome::Success(accountToken), Outcome::Success("uid-123456789"), Outcome::Success(token),
         {"GoogleLogin()", "Login Google success", "userid:*********6789", "LoginType:3"},
         {true, token + "/uid-123456789"}, 3},
    };
    for (const auto& c : cases) {
        // The reset also clears outcomes left unused by a row that stopped early, which the next
        // row would otherwise consume. It is followed by a new facade object, and the outcomes are
        // pushed after it so that they are not wiped.
        ResetAll();
        facadeObject = Engine::SceneObject::New("AppRoot");
        facadeObject->AddComponent<SdkMgr>();
        signIn.clear();
        auto sdk = Initialised();
        AccountSignIn::signInScript().Push(c.account);
        AuthService::Shared()->signInScript().Push(c.user);
        AuthService::Shared()->tokenScript().Push(c.idToken);
        // This removes the lines logged during initialisation, so the comparison covers the
        // sign-in alone.
        log.Clear();
        Auth(sdk)->SignIn(static_cast<std::int32_t>(Provider::Google));
        EXPECT_TRUE(signIn.empty()) << c.name << ": never answered inside SignIn";
        Settle();
        EXPECT_EQ(signIn, (std::vector<Result>{c.result})) << c.name;
        EXPECT_EQ(InfoLines(), c.logs) << c.name;
        EXPECT_EQ(Auth(sdk)->loginType, c.loginType) << c.name;
        EXPECT_FALSE(Auth(sdk)->signingIn()) << c.name;
        EXPECT_TRUE(LogHasNo(token)) << c.name;
        EXPECT_TRUE(LogHasNo(accountToken)) << c.name;
        EXPECT_TRUE(LogHasNo("uid-123456789")) << c.name;
    }
    // The last row went all the way: the service got the account's token and no access token,
    // and the ID token was asked for without a forced refresh.
    auto credentials = AuthService::Shared()->credentials();
    // There is one entry, not one for each row that reached the service, because each row started
    // from a reset.
    ASSERT_EQ(credentials.size(), 1u);
    EXPECT_EQ(credentials[0].idToken, accountToken);
    EXPECT_FALSE(credentials[0].accessToken.has_value());
    EXPECT_EQ(AuthService::Shared()->tokenRequests(), (std::vector<bool>{false}));
}

TEST_F(MakerEditionTest, OtherLoginTypesAndASecondSignInWhileWaitingDoNothing) {
    auto sdk = Initialised();
    // These types are ignored: they start no account sign-in and raise no result, not even a
    // failure.
    for (auto type : {Provider::Guest, Provider::Facebook, Provider::Apple, Provider::Ulo})
        sdk->auth()->SignIn(static_cast<std::int32_t>(type));
    Settle();
    EXPECT_TRUE(signIn.empty());
    EXPECT_EQ(AccountSignIn::signInsStarted(), 0);

    // The delay of 0.05 seconds keeps the first sign-in waiting while the second is called. Had
    // the second been accepted, it would have raised the number of sign-ins started to 2.
    AccountSignIn::signInScript().Push(Outcome::Success("account-token-x", 0.05));
    sdk->auth()->SignIn(3);
    sdk->auth()->SignIn(3);
    Settle();
    EXPECT_EQ(AccountSignIn::signInsStarted(), 1);
    ASSERT_EQ(signIn.size(), 1u);
    EXPECT_TRUE(signIn[0].ok);
    EXPECT_FALSE(sdk->auth()->CanDeleteAccount());
    EXPECT_FALSE(SdkMgr::CanDeletAccount());
}

TEST_F(MakerEditionTest, SignOutByLoginType) {
    auto sdk = Initialised();
    auto auth = Auth(sdk);
    // Neither this call nor the one with type 1 reaches the account or the service. The counts at
    // the end are 2, from the last two sign-outs, and not 4.
    auth->SignOut();  // type 0
    auth->loginType = 1;
    auth->SignOut();
    auth->SignIn(3);
    Settle();
    ASSERT_EQ(auth->loginType, 3);
    log.Clear();
    auth->SignOut();
    auth->SignOut();  // still 3: signs out again
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{"Google登出", "Google登出"}));
    // Signing out clears the service's current user but leaves the login type as it was, which is
    // why the repeated call acts again.
    EXPECT_EQ(auth->loginType, 3);
    EXPECT_EQ(AuthService::Shared()->signOuts(), 2);
    EXPECT_EQ(AccountSignIn::signOuts(), 2);
    EXPECT_FALSE(AuthService::Shared()->currentUserId().has_value());
    EXPECT_TRUE(log.Contains("Google登出"));
}

TEST_F(MakerEditionTest, FacebookSignOutLogsItsLine) {
    auto sdk = Initialised();
    Auth(sdk)->loginType = 1;
    log.Clear();
    Auth(sdk)->SignOut();
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{"FaceBook登出"}));
    // For type 1 the log line is the whole effect; the account sign-in is not touched.
    EXPECT_EQ(AccountSignIn::signOuts(), 0);
}

TEST_F(MakerEditionTest, InitializeConfiguresOnceAnswersAndKeepsItsServices) {
    ServiceSettings::SetWebClientId("host-client-id.example");
    auto sdk = Initialised();
    auto config = AccountSignIn::configuration();
    ASSERT_TRUE(config.has_value());
    EXPECT_TRUE(config->wantsIdToken);
    EXPECT_EQ(config->clientId, "host-client-id.example");
    EXPECT_TRUE(sdk->initialized());
    EXPECT_EQ(init, (std::vector<Result>{{true, "<none>"}}));

    auto auth = sdk->auth();
    // The configuration is set once for the process. Changing the host's setting afterwards has no
    // effect, either on a repeated Initialize or on a second edition.
    ServiceSettings::SetWebClientId("another");
    sdk->Initialize();
    EXPECT_EQ(AccountSignIn::configuration()->clientId, "host-client-id.example");
    EXPECT_EQ(sdk->auth(), auth);
    // The same auth object with its one handler shows that initialising again does not rebuild the
    // services and lose subscribers. The init event is still raised each time, so there are two
    // results by now.
    EXPECT_EQ(auth->OnSignInResult().Count(), 1u);
    EXPECT_EQ(init.size(), 2u);

    // A second maker edition keeps the process's configuration too.
    auto other = SdkMgr::CreateFBSDK();
    other->Initialize();
    EXPECT_EQ(AccountSignIn::configuration()->clientId, "host-client-id.example");
    EXPECT_TRUE(LogHasNo("host-client-id"));
}

TEST_F(MakerEditionTest, TheBuildsClientIdIsTheDefault) {
    // SetUp has reset the service settings, so no client ID from an earlier test can hide the
    // default.
    Initialised();
    EXPECT_EQ(AccountSignIn::configuration()->clientId,
              "503116827240-tq2wz8ckx4vbu0gfa1rmy7eds5hjn9io.apps.googleusercontent.com");
}

TEST_F(MakerEditionTest, HidingTheGameStopsTime) {
    auto sdk = Initialised();
    // The argument works the opposite way to what the method's name suggests: false sets the time
    // scale to 0 and true sets it back to 1.
    sdk->OnHideGame(false);
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    sdk->OnHideGame(true);
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(sdk->GetCountry(), "");
}

}  // namespace
