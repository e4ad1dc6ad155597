// The publisher edition on the real facade and the Java bridge: the calls it posts to the UI
// thread, the replies that come back through the frame, and what the scripts' events receive.
#include <thread>

#include "EditionFixture.h"
#include "platform/java/AndroidPlayer.h"
#include "services/Provider.h"
#include "services/ULOSDK.h"

namespace {

using namespace servicestest;
using namespace Vantor::Sdk;
using Engine::Java::AndroidPlayer;
using Engine::Java::JavaBridge;
using Engine::Java::JavaCall;
using Engine::Java::JavaObject;
using Engine::Java::JavaValue;
using Engine::Java::PublisherSdk;
using Engine::Sdks::Outcome;

// Follows requests from the publisher edition to Java and back. A request is posted to the UI
// thread with a listener that names the facade's scene object and two reply methods; the reply
// comes back in a later frame and is raised as an event, which the recorders store. Tests
// therefore act, call Settle, and then compare the stored results with the calls the bridge
// recorded. Outcomes are queued on the init, login and support scripts before the request that
// uses them. The bridge's record and the SdkMgr statics are shared, so helpers and tests clear or
// replace them in a fixed order.
class PublisherEditionTest : public EditionFixture {
protected:
    // Subscribes before Initialize is called, because some answers, such as "no activity", are
    // raised inside Initialize itself.
    std::shared_ptr<ULOSDK> Create() {
        auto sdk = std::dynamic_pointer_cast<ULOSDK>(SdkMgr::CreateULOSdk());
        EXPECT_NE(sdk, nullptr);
        sdk->OnInitResult().Add(Recorder(init));
        return sdk;
    }
    // Gives a test an edition whose initialisation is already answered. The sign-in, support and
    // deletion events belong to the auth service, which Initialize makes, so they are subscribed
    // afterwards. Clearing init and the recorded calls last lets a test count only its own.
    std::shared_ptr<ULOSDK> Initialised() {
        auto sdk = Create();
        sdk->Initialize();
        Settle();
        sdk->auth()->OnSignInResult().Add(Recorder(signIn));
        sdk->auth()->OnSurportResult().Add(Recorder(support));
        sdk->auth()->OnDeleteAccountResult().Add(Recorder(removal));
        init.clear();
        JavaBridge::ClearRecordedCalls();
        return sdk;
    }
    // Copies the matching calls in the order they were recorded, so index 0 is the earliest one.
    static std::vector<JavaCall> Calls(const std::string& method) {
        std::vector<JavaCall> out;
        for (auto& c : JavaBridge::RecordedCalls())
            if (c.method == method) out.push_back(c);
        return out;
    }
    // Gives null when the value holds some other kind, which lets the callers below return a
    // marker text.
    static JavaObject Obj(const JavaValue& v) {
        auto* o = std::get_if<JavaObject>(&v);
        return o ? *o : nullptr;
    }
    // Reads a string or int32 field as text, so a java Integer of 3 compares equal to "3". The
    // marker texts in angle brackets make a failed comparison show what went wrong.
    static std::string Field(const JavaValue& v, const std::string& field) {
        auto o = Obj(v);
        if (!o) return "<not an object>";
        auto f = o->GetField(field);
        if (auto* s = std::get_if<std::string>(&f)) return *s;
        if (auto* i = std::get_if<std::int32_t>(&f)) return std::to_string(*i);
        return "<not a string>";
    }
    // Puts a listener's class, target object and both reply methods into one line, so a single
    // comparison covers the whole reply route.
    static std::string ListenerText(const JavaValue& v) {
        auto o = Obj(v);
        if (!o) return "<none>";
        return o->className() + "(" + Field(v, "objectName") + "," + Field(v, "successMethod") + "," +
               Field(v, "failureMethod") + ")";
    }
    // Reads the facade's current activity at the time of the call; it must be set, since it is
    // dereferenced unchecked.
    JavaObject Activity() const { return SdkMgr::currentActivity->object(); }

    std::vector<Result> init, signIn, support, removal;
};

TEST_F(PublisherEditionTest, InitialisationIsPostedToTheUiThreadAndItsReplyAnswers) {
    auto sdk = Create();
    sdk->Initialize();
    ASSERT_NE(sdk->auth(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ULOAuth>(sdk->auth()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AppsFlyerAnalytics>(sdk->analytics()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<FirebaseCrashlytics>(sdk->crashlytics()), nullptr);
    EXPECT_TRUE(sdk->initialising());
    // Initialize has made the services by now, but the answer needs the UI thread and a frame, so
    // nothing has been raised yet.
    EXPECT_TRUE(init.empty());

    Settle();
    auto calls = Calls("INIT");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].thread, std::this_thread::get_id());
    ASSERT_EQ(calls[0].args.size(), 3u);
    EXPECT_EQ(Obj(calls[0].args[0]), Activity());
    EXPECT_EQ(Obj(calls[0].args[1])->className(), PublisherSdk::ListClass);
    // The second argument is a Java list, and it is passed empty.
    EXPECT_EQ(Obj(calls[0].args[1])->Call("size", {}), JavaValue(std::int32_t{0}));
    EXPECT_EQ(ListenerText(calls[0].args[2]), "NxInitListener(AppRoot,OnInitComplete,OnInitFail)");
    EXPECT_EQ(Engine::Java::UiThread::Failures(), 0u);

    // No outcome was pushed, so Next gives the same default text that the initialisation was
    // answered with.
    std::string reply = PublisherSdk::initScript().Next().text;
    EXPECT_EQ(init, (std::vector<Result>{{true, reply}}));
    EXPECT_TRUE(sdk->initialized());
    EXPECT_FALSE(sdk->initialising());
    EXPECT_TRUE(sdk->sdkInitSuccess);
    EXPECT_EQ(sdk->initializedCount, 1);
    EXPECT_EQ(sdk->userInfo, reply);
    // The count scripts can set stops at its largest value.
    sdk->initializedCount = std::numeric_limits<std::int32_t>::max();
    // Called directly, without Java. A plain increment from 2147483647 would overflow a signed
    // integer.
    sdk->OnInitFail("again");
    EXPECT_EQ(sdk->initializedCount, std::numeric_limits<std::int32_t>::max());
    // OnInitFail also overwrites userInfo, so both fields are put back before the test goes on.
    sdk->initializedCount = 1;
    sdk->userInfo = reply;
    // Each of these classes is looked up once and its handle is then kept.
    for (const char* cls : {"NXSDK", "NXSDKUtils", "Utils", "NxLoginManager"})
        EXPECT_EQ(JavaBridge::HandlesCreated(cls), 1) << cls;

    // Once initialised, Initialize answers at once and posts nothing.
    auto auth = sdk->auth();
    sdk->Initialize();
    EXPECT_EQ(init.back(), (Result{true, "<none>"}));
    Settle();
    EXPECT_EQ(Calls("INIT").size(), 1u);
    EXPECT_EQ(sdk->auth(), auth);
}

TEST_F(PublisherEditionTest, AFailedInitialisationAnswersFalseAndALaterInitializeAnswersTrue) {
    PublisherSdk::initScript().Push(Outcome::Error("network unreachable"));
    auto sdk = Create();
    sdk->Initialize();
    Settle();
    sdk->Initialize();
    // There is no Settle after the second Initialize, so its answer is raised before the call
    // returns.
    EXPECT_EQ(init, (std::vector<Result>{{false, "network unreachable"}, {true, "<none>"}}));
    // initialized() means that an answer has arrived, not that it was a good one; the outcome is
    // kept in sdkInitSuccess. The failure set the count to 1, and the immediate second answer does
    // not raise it.
    EXPECT_TRUE(sdk->initialized());
    EXPECT_FALSE(sdk->sdkInitSuccess);  // still the truth
    EXPECT_EQ(sdk->userInfo, "network unreachable");
    EXPECT_EQ(sdk->initializedCount, 1);
}

TEST_F(PublisherEditionTest, ASecondInitializeWhileWaitingNeitherPostsAgainNorRebuildsTheServices) {
    // The delay keeps the first request open while Initialize is called two more times.
    PublisherSdk::initScript().Push(Outcome::Success("{}", 0.05));
    auto sdk = Create();
    sdk->Initialize();
    auto auth = sdk->auth();
    auth->OnSignInResult().Add(Recorder(signIn));
    sdk->Initialize();
    sdk->Initialize();
    EXPECT_EQ(sdk->auth(), auth);
    EXPECT_TRUE(init.empty());
    Settle();
    EXPECT_EQ(Calls("INIT").size(), 1u);
    // Three calls to Initialize share one posted request and one answer.
    EXPECT_EQ(init, (std::vector<Result>{{true, "{}"}}));
    EXPECT_EQ(sdk->initializedCount, 1);
    EXPECT_EQ(sdk->auth()->OnSignInResult().Count(), 1u);  // the script's subscription survives
}

TEST_F(PublisherEditionTest, WithoutAnActivityEveryRequestFailsAtOnceInsteadOfWaiting) {
    // Cleared before Initialize, which checks for an activity instead of posting a call that could
    // not be answered.
    SdkMgr::currentActivity.reset();
    auto sdk = Create();
    sdk->Initialize();
    ASSERT_NE(sdk->auth(), nullptr);  // the services are still made
    EXPECT_EQ(init, (std::vector<Result>{{false, "no activity"}}));
    EXPECT_FALSE(sdk->initialized());
    EXPECT_FALSE(sdk->initialising());

    auto auth = std::dynamic_pointer_cast<ULOAuth>(sdk->auth());
    auth->OnSignInResult().Add(Recorder(signIn));
    auth->OnSurportResult().Add(Recorder(support));
    auth->SignIn(-1);
    auth->GuestLogin();
    auth->CustomSurport("r", "1", "g", "s", "c");
    auth->SignOut();
    Settle();
    // SignIn and GuestLogin give one failure each. SignOut has no result event and adds nothing.
    EXPECT_EQ(signIn, (std::vector<Result>{{false, "no activity"}, {false, "no activity"}}));
    EXPECT_EQ(support, (std::vector<Result>{{false, "no activity"}}));
    // CustomSurport logs its line before it looks for an activity. The guest login logs on the UI
    // thread, which it never reaches here.
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{"CustomSurport"}));
    EXPECT_TRUE(Calls("INIT").empty());
    EXPECT_EQ(PublisherSdk::logouts(), 0);

    // With an activity again, Initialize tries again and keeps the services.
    AndroidPlayer::SetCurrentActivity(AndroidPlayer::MakeActivity());
    // The player's activity is set first, so that the new facade finds it when the component is
    // added.
    SdkMgr::ResetForTests();
    facadeObject = Engine::SceneObject::New("AppRoot2");
    facadeObject->AddComponent<SdkMgr>();
    // The facade passes replies to the current edition, so the existing one has to be put back
    // after the reset.
    SdkMgr::current = sdk;
    sdk->Initialize();
    Settle();
    EXPECT_EQ(init.back().ok, true);
    EXPECT_EQ(sdk->auth(), auth);
}

TEST_F(PublisherEditionTest, OffAndroidInitializeAnswersNoActivity) {
    SdkMgr::ResetForTests();
    // The platform is changed before the new facade is made, so that it starts without an
    // activity.
    Engine::Application::SetPlatform(Engine::PlatformKind::Windows);
    facadeObject = Engine::SceneObject::New("Desk");
    facadeObject->AddComponent<SdkMgr>();
    auto sdk = Create();
    sdk->Initialize();
    EXPECT_EQ(init, (std::vector<Result>{{false, "no activity"}}));
    EXPECT_EQ(sdk->nxsdk, nullptr);
    // No Java class was looked up, so a query throws instead of returning an empty text.
    EXPECT_THROW(sdk->GetDeviceId(), std::runtime_error);
}

TEST_F(PublisherEditionTest, LoginsSupportAndLogoutMakeTheJavaCallsWithTheirArguments) {
    auto sdk = Initialised();
    auto auth = std::dynamic_pointer_cast<ULOAuth>(sdk->auth());
    // Ulo and the negative number -7 both end in autoLogin, while Google is passed to login as the
    // Integer 3. With the guest login that makes two calls of each kind.
    auth->SignIn(static_cast<std::int32_t>(Provider::Ulo));
    auth->SignIn(-7);
    auth->SignIn(static_cast<std::int32_t>(Provider::Google));
    auth->GuestLogin();
    Settle();  // the guest login logs on the UI thread
    auth->CustomSurport("Knight", "12", "Owls", "s-3", "my shells vanish");
    Settle();

    auto autoLogins = Calls("autoLogin");
    ASSERT_EQ(autoLogins.size(), 2u);
    for (auto& c : autoLogins) {
        ASSERT_EQ(c.args.size(), 2u);
        EXPECT_EQ(Obj(c.args[0]), Activity());
        EXPECT_EQ(ListenerText(c.args[1]), "NxLoginListener(AppRoot,OnLoginSuccess,OnLoginFail)");
        EXPECT_NE(c.thread, std::this_thread::get_id());
    }
    auto logins = Calls("login");
    ASSERT_EQ(logins.size(), 2u);
    ASSERT_EQ(logins[0].args.size(), 2u);  // SignIn(3): (Integer, listener)
    EXPECT_EQ(Obj(logins[0].args[0])->className(), PublisherSdk::IntegerClass);
    EXPECT_EQ(Field(logins[0].args[0], "value"), "3");
    EXPECT_EQ(ListenerText(logins[0].args[1]), "NxLoginListener(AppRoot,OnLoginSuccess,OnLoginFail)");
    ASSERT_EQ(logins[1].args.size(), 3u);  // GuestLogin: (Integer 5, activity, listener)
    EXPECT_EQ(Field(logins[1].args[0], "value"), "5");
    EXPECT_EQ(Obj(logins[1].args[1]), Activity());

    auto shows = Calls("showCustomerSuppport");
    ASSERT_EQ(shows.size(), 1u);
    ASSERT_EQ(shows[0].args.size(), 3u);
    EXPECT_EQ(Obj(shows[0].args[0]), Activity());
    EXPECT_EQ(Field(shows[0].args[1], "RoleName"), "Knight");
    EXPECT_EQ(Field(shows[0].args[1], "Level"), "12");
    EXPECT_EQ(Field(shows[0].args[1], "Guild"), "Owls");
    EXPECT_EQ(Field(shows[0].args[1], "ServerId"), "s-3");
    EXPECT_EQ(Field(shows[0].args[1], "Content"), "my shells vanish");
    EXPECT_EQ(ListenerText(shows[0].args[2]),
              "NxCustomerSupportListener(AppRoot,OnSurportComplete,OnSurportError)");
    std::vector<std::string> setters;
    // Only instance calls count, which leaves out the making of the object. The list also fixes
    // the order in which the setters are called.
    for (auto& c : JavaBridge::RecordedCalls())
        if (c.className == PublisherSdk::SupportInfoClass && c.kind == Engine::Java::JavaCallKind::Instance)
            setters.push_back(c.method);
    EXPECT_EQ(setters, (std::vector<std::string>{"setRoleName", "setLevel", "setGuild", "setServerId", "setContent"}));

    std::string info = PublisherSdk::loginScript().Next().text;
    // Both autoLogin calls, login(3) and the guest login are answered with the same default text
    // on one event.
    EXPECT_EQ(signIn, (std::vector<Result>(4, Result{true, info})));
    EXPECT_EQ(support, (std::vector<Result>{{true, "Surport success"}}));
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{"guest = 5", "CustomSurport", "NXSDK.CallStatic showCustomerSuppport"}));

    auth->SignOut();
    // Logout is not posted: it is recorded on the calling thread before SignOut returns, so no
    // Settle is needed.
    auto logouts = Calls("logout");
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].thread, std::this_thread::get_id());
    EXPECT_EQ(Obj(logouts[0].args[0]), Activity());
    EXPECT_EQ(PublisherSdk::logouts(), 1);
}

TEST_F(PublisherEditionTest, EachOutcomeReachesTheScriptsWithItsText) {
    auto sdk = Initialised();
    auto auth = std::dynamic_pointer_cast<ULOAuth>(sdk->auth());
    // The four outcomes are used in the order they are pushed, one for each SignIn below. Silence
    // sends no reply, so four requests give three results, and the cancelled one arrives as a
    // failure with the text "cancel".
    PublisherSdk::loginScript().Push(Outcome::Success(R"({"openid":"p-1","session":"s-77aa99bb"})"));
    PublisherSdk::loginScript().Push(Outcome::Error("account banned"));
    PublisherSdk::loginScript().Push(Outcome::Cancel());
    PublisherSdk::loginScript().Push(Outcome::Silence());
    for (int i = 0; i < 4; ++i) auth->SignIn(-1);
    PublisherSdk::supportScript().Push(Outcome::Success("ticket 12"));
    PublisherSdk::supportScript().Push(Outcome::Error("support closed for the night"));
    auth->CustomSurport("a", "b", "c", "d", "e");
    auth->CustomSurport("a", "b", "c", "d", "e");
    // Deletion replies come without a request from this side, and are still passed to the scripts.
    PublisherSdk::SendUnprompted("OnDeleteAccountSuccess", "deleted");
    PublisherSdk::SendUnprompted("OnDeleteAccountFailed", "too many fights");
    Settle();
    EXPECT_EQ(signIn, (std::vector<Result>{{true, R"({"openid":"p-1","session":"s-77aa99bb"})"},
                                           {false, "account banned"},
                                           {false, "cancel"}}));
    // A success is given a fixed text and Java's "ticket 12" is not passed on; a failure keeps its
    // own text.
    EXPECT_EQ(support, (std::vector<Result>{{true, "Surport success"}, {false, "support closed for the night"}}));
    EXPECT_EQ(removal, (std::vector<Result>{{true, "deleted"}, {false, "too many fights"}}));
    EXPECT_FALSE(auth->CanDeleteAccount());
    EXPECT_FALSE(SdkMgr::CanDeletAccount());
    // The scripts receive the session text in full, but it must not appear in the log.
    EXPECT_TRUE(LogHasNo("s-77aa99bb"));
}

TEST_F(PublisherEditionTest, AJavaFailureInAPostedCallIsAnsweredAsAFailure) {
    auto sdk = Initialised();
    // Removed only after the initialisation has succeeded, so the failure happens inside the
    // posted login, where the listener is made.
    JavaBridge::UnregisterClass(PublisherSdk::LoginListenerClass);
    sdk->auth()->SignIn(3);
    Settle();
    // The Java exception's text becomes the failure text. Without this answer a script would wait
    // forever.
    EXPECT_EQ(signIn, (std::vector<Result>{{false, "java.lang.ClassNotFoundException: NxLoginListener"}}));
    EXPECT_TRUE(log.Contains(Engine::LogKind::Error, "ULOSDK: a UI-thread call failed"));
}

TEST_F(PublisherEditionTest, CountryReplies) {
    auto sdk = Initialised();
    struct Case {
        const char* method;
        const char* json;
        bool success;
        const char *code, *login, *name;
    };
    // The rows build on each other and must stay in this order. The first sets DE, eu and Germany;
    // the second changes only the code to FR. The row with JP also has a number as a value and is
    // refused whole, so FR stays. Text that cannot be used still counts as a success, because only
    // the failure method clears the flag.
    const Case cases[] = {
        {"OnRequestCountrySuccess", R"({"country_code":"DE","country_login":"eu","country_name":"Germany"})", true,
         "DE", "eu", "Germany"},
        {"OnRequestCountrySuccess", R"({"country_code":"FR"})", true, "FR", "eu", "Germany"},  // missing keys kept
        {"OnRequestCountrySuccess", "not json", true, "FR", "eu", "Germany"},
        {"OnRequestCountrySuccess", R"(["country_code","JP"])", true, "FR", "eu", "Germany"},
        {"OnRequestCountrySuccess", R"({"country_code":"JP","country_id":81})", true, "FR", "eu", "Germany"},
        {"OnRequestCountryFail", "timeout", false, "FR", "eu", "Germany"},
    };
    for (const auto& c : cases) {
        PublisherSdk::SendUnprompted(c.method, c.json);
        Settle(2);
        EXPECT_EQ(sdk->countryInitSuccess, c.success) << c.json;
        // The raw text is compared for successes only; the failure row makes no claim about it.
        if (c.success) {
            EXPECT_EQ(sdk->countryJson, c.json);
        }
        EXPECT_EQ(sdk->countryCode, c.code) << c.json;
        EXPECT_EQ(sdk->countryLogin, c.login) << c.json;
        EXPECT_EQ(sdk->countryName, c.name) << c.json;
    }
}

TEST_F(PublisherEditionTest, QueriesAreDirectCallsAndAreGuardedBeforeInitialize) {
    auto sdk = Create();
    try {
        sdk->GetAdvertisingId();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ULOSDK.GetAdvertisingId: NXSDKUtils has not been looked up (call Initialize first)");
    }
    // The class is registered before Initialize, which looks up the handle. The missing fourth
    // value is the country, and it comes back as an empty text.
    JavaBridge::RegisterClass(PublisherSdk::MakeUtilsClass({"ad-1", "dev-2", "Phone X", std::nullopt}));
    sdk->Initialize();
    Settle();
    JavaBridge::ClearRecordedCalls();
    EXPECT_EQ(sdk->GetAdvertisingId(), "ad-1");
    EXPECT_EQ(sdk->GetDeviceId(), "dev-2");
    EXPECT_EQ(sdk->GetDeviceName(), "Phone X");
    EXPECT_EQ(sdk->GetCountry(), "");
    // Queries return a value, so they run on the calling thread and are not posted.
    for (auto& c : JavaBridge::RecordedCalls()) EXPECT_EQ(c.thread, std::this_thread::get_id()) << c.method;
    Engine::DeviceInfo::SetRegion("BR");
    // This region comes from the device information, not from Java, so it differs from the empty
    // GetCountry above.
    EXPECT_EQ(ULOSDK::GetTwoLetterISORegionName(), "BR");
}

TEST_F(PublisherEditionTest, DestroyingTheFacadeEndsTheEdition) {
    auto sdk = Initialised();
    ASSERT_TRUE(sdk->initialized());
    Engine::Object::Destroy(facadeObject.get());
    // A frame is run so that the destruction takes effect.
    Engine::Loop::RunFrame(0.016f);
    EXPECT_EQ(SdkMgr::current, nullptr);
    // The test still holds the edition, so the object lives on, but it is no longer initialised
    // and has lost its subscribers.
    EXPECT_FALSE(sdk->initialized());
    EXPECT_EQ(sdk->OnInitResult().Count(), 0u);
}

TEST_F(PublisherEditionTest, TheMakerEditionCreatedLaterTakesTheRepliesAndIgnoresCountries) {
    auto publisher = Initialised();
    auto maker = SdkMgr::CreateFBSDK();
    maker->Initialize();
    std::vector<Result> makerSignIn;
    maker->auth()->OnSignInResult().Add(Recorder(makerSignIn));
    // Sent straight to the facade's object by name, with no request before it. The edition made
    // last is the current one and takes the reply.
    JavaBridge::SendToObject("AppRoot", "OnLoginSuccess", "late");
    JavaBridge::SendToObject("AppRoot", "OnRequestCountrySuccess", R"({"country_code":"NZ"})");
    Settle(1);
    EXPECT_EQ(makerSignIn, (std::vector<Result>{{true, "late"}}));
    EXPECT_TRUE(signIn.empty());
    // The maker edition has no use for countries, and the reply must not reach the publisher
    // edition that was replaced.
    EXPECT_EQ(publisher->countryCode, "");
    EXPECT_EQ(publisher->countryJson, "");
}

}  // namespace
