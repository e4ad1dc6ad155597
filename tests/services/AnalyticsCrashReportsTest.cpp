// The analytics and crash-report adapters over their recording stand-ins: what the clients
// receive, the services check and push tokens, and that no token reaches them.
#include "EditionFixture.h"
#include "platform/engine/TracedError.h"
#include "services/FirebaseCrashlytics.h"
#include "services/PellumSDK.h"

namespace {

using namespace servicestest;
using namespace Vantor::Sdk;
using Engine::Sdks::Attribution;
using Engine::Sdks::AuthService;
using Engine::Sdks::CrashReport;
using Engine::Sdks::CrashReports;
using Engine::Sdks::PushTokens;
using Engine::Sdks::ServicesCheck;
using Engine::Sdks::ServicesStatus;

using AnalyticsTest = EditionFixture;
using CrashReportsTest = EditionFixture;

// Drives the analytics and crash-report adapters and compares what arrives in the recorded clients
// with what was passed in. Analytics calls go from the adapter to the attribution record, while
// the services check and push tokens come back through threads and frames, so those tests settle
// before they look. Crash reports are recorded at once, split into message and script traceback if
// the traced type was available at Initialize. Sign-in tokens must be hidden on both paths and in
// the log.
TEST_F(AnalyticsTest, InitializeHandsTheClientTheHostsKeyAndTheAppId) {
    auto a = std::make_shared<AppsFlyerAnalytics>();
    a->Initialize();
    EXPECT_EQ(Attribution::record().devKey, "Qk7rLm2XpTe9HwBn4YcJds");
    EXPECT_FALSE(Attribution::record().appId.has_value());

    // The host's key replaces the built-in one as soon as it is set, but the client sees it only
    // when Initialize runs again. The app ID was unset in the first call and so reached the client
    // as no value, not as empty text.
    ServiceSettings::SetAttributionDevKey("HostKey0123456789abcdef");
    AppsFlyerAnalytics::AppID = "com.example.game";
    EXPECT_EQ(AppsFlyerAnalytics::DevKey(), "HostKey0123456789abcdef");
    a->Initialize();
    EXPECT_EQ(Attribution::record().devKey, "HostKey0123456789abcdef");
    EXPECT_EQ(Attribution::record().appId, "com.example.game");
    a->SetUserId("player-7");
    EXPECT_EQ(Attribution::record().customerId, "player-7");
    EXPECT_EQ(a->GetAppsFlyerId(), Attribution::AttributionId());
    EXPECT_TRUE(LogHasNo("HostKey0123456789abcdef"));
}

TEST_F(AnalyticsTest, StartActsOnceAndPublishesTheServicesCheck) {
    struct Case {
        ServicesStatus status;
        bool hasGooglePlay;
        std::vector<std::string> logs;
        bool forwardsTokens;
    };
    const Case cases[] = {
        {ServicesStatus::Available, true, {"FireBase Check result--->available"}, true},
        {ServicesStatus::Missing, false,
         {"FireBase Check result--->missing", "Could not resolve all Firebase dependencies: missing"}, false},
        {ServicesStatus::Outdated, false,
         {"FireBase Check result--->outdated", "Could not resolve all Firebase dependencies: outdated"}, false},
    };
    for (const auto& c : cases) {
        // The outcome of the check is kept in statics of SdkMgr and in shared records, so each row
        // needs a full reset or the previous row's flags and counts would leak into it.
        ResetAll();
        log.Clear();
        ServicesCheck::Script({c.status, 0, false});
        auto a = std::make_shared<AppsFlyerAnalytics>();
        a->Initialize();
        a->Start();
        // The second Start must change nothing: the counts below stay at one start and one check
        // run.
        a->Start();
        EXPECT_TRUE(a->isStarted);
        EXPECT_FALSE(SdkMgr::fireBaseIsOver);  // the check answers later, on the main thread
        Settle();
        const char* name = Engine::Sdks::ServicesStatusName(c.status);
        EXPECT_EQ(Attribution::record().starts, 1) << name;
        EXPECT_EQ(ServicesCheck::runs(), 1) << name;
        EXPECT_TRUE(SdkMgr::fireBaseIsOver) << name;
        EXPECT_EQ(SdkMgr::hasGooglePlay, c.hasGooglePlay) << name;
        EXPECT_EQ(InfoLines(), c.logs) << name;

        // The token is delivered after the check has answered, because forwarding depends on that
        // answer: only the available row passes it on to the client as an uninstall token.
        PushTokens::Deliver("push-token-abc123");
        Settle(1);
        auto want = c.forwardsTokens ? std::vector<std::string>{"push-token-abc123"} : std::vector<std::string>{};
        EXPECT_EQ(Attribution::record().uninstallTokens, want) << name;
        // This drops the last reference to the adapter. Its handler on the token event has to go
        // with it; otherwise the next delivery would call into a destroyed object. The count of
        // zero handlers confirms this even for the rows that forward nothing.
        a.reset();
        PushTokens::Deliver("after-the-adapter-went");
        Settle(1);
        EXPECT_EQ(Attribution::record().uninstallTokens, want) << name;
        EXPECT_EQ(PushTokens::NewToken().Count(), 0u) << name;
    }
}

TEST_F(AnalyticsTest, EventValuesAreSentAsText) {
    auto a = std::make_shared<AppsFlyerAnalytics>();
    a->LogEvent("open");
    a->LogEvent("level", "n", std::int32_t{12});
    // Five billion does not fit in 32 bits, so this value shows that the wide overload is not
    // narrowed on its way to text.
    a->LogEvent("level", "n", std::int64_t{5000000000});
    a->LogEvent("level", "n", 2.5);
    a->LogEvent("level", "n", 0.1);
    a->LogEvent("level", "n", std::optional<std::string>("text"));
    // An optional without a value still sends its key, with empty text; the event is not dropped.
    a->LogEvent("level", "n", std::optional<std::string>());
    // Booleans become True and False with a capital letter, and a large double takes the exponent
    // form 1e+21.
    a->LogEvent("mix", EventValues{{"b", true}, {"c", false}, {"i", std::int64_t{-3}}, {"d", 1e21}, {"s", std::string("x")}});
    a->SetAdditionalData({{"campaign", "spring"}});
    using V = Attribution::Values;
    EXPECT_EQ(Attribution::record().events,
              (std::vector<Attribution::SentEvent>{{"open", {}},
                                                   {"level", V{{"n", "12"}}},
                                                   {"level", V{{"n", "5000000000"}}},
                                                   {"level", V{{"n", "2.5"}}},
                                                   {"level", V{{"n", "0.1"}}},
                                                   {"level", V{{"n", "text"}}},
                                                   {"level", V{{"n", ""}}},
                                                   {"mix", V{{"b", "True"}, {"c", "False"}, {"d", "1e+21"},
                                                             {"i", "-3"}, {"s", "x"}}}}));
    EXPECT_EQ(Attribution::record().additionalData, (V{{"campaign", "spring"}}));
}

TEST_F(AnalyticsTest, TokensHandedToTheScriptsNeverReachEventsOrCrashReports) {
    // A maker sign-in hands the scripts its ID token.
    auto sdk = SdkMgr::CreateFBSDK();
    sdk->Initialize();
    std::string result;
    sdk->auth()->OnSignInResult().Add([&](bool, std::optional<std::string> t) { result = t.value_or(""); });
    sdk->auth()->SignIn(3);
    Settle();
    // The sign-in result is the token, a slash and the user ID. Cutting at the last slash keeps
    // the token whole even if it contains slashes itself: a/b/user gives a/b.
    const std::string token = result.substr(0, result.rfind('/'));
    ASSERT_FALSE(token.empty());

    sdk->analytics()->LogEvent("login", "session", std::optional<std::string>("t=" + token));
    sdk->analytics()->LogEvent("login", EventValues{{"raw", result}});
    sdk->crashlytics()->Log("sending " + token + " to the server");
    sdk->crashlytics()->SetCustomKey("last", token);
    // The token stands both before and after the traceback marker, so hiding it has to work in
    // each half of the split report.
    sdk->crashlytics()->LogException("bad answer for " + result + "\nstack traceback:\n\tnet.lua:9: " + token);

    auto events = Attribution::record().events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].values.at("session"), "t=[hidden]");
    // Only the token is replaced; the slash and the user ID after it arrive unchanged.
    EXPECT_EQ(events[1].values.at("raw"), "[hidden]/" + result.substr(result.rfind('/') + 1));
    auto crash = CrashReports::record();
    EXPECT_EQ(crash.lines, (std::vector<std::string>{"sending [hidden] to the server"}));
    EXPECT_EQ(crash.keys.at("last"), "[hidden]");
    ASSERT_EQ(crash.reports.size(), 1u);
    EXPECT_EQ(crash.reports[0].traceback, "stack traceback:\n\tnet.lua:9: [hidden]");
    EXPECT_EQ(crash.reports[0].message.find(token), std::string::npos);
    EXPECT_TRUE(LogHasNo(token));
}

TEST_F(CrashReportsTest, ExceptionsAreSplitAtTheScriptTraceback) {
    struct Case {
        const char* name;
        std::string what;
        std::string message, traceback;
    };
    // The split falls at the first marker, and the message keeps the line break in front of it. A
    // marker at the very start leaves an empty message, no marker leaves an empty traceback, and a
    // second marker stays inside the traceback.
    const Case cases[] = {
        {"marker on line 2", "attempt to index a nil value\nstack traceback:\n\tMain.lua:3: in main chunk",
         "attempt to index a nil value\n", "stack traceback:\n\tMain.lua:3: in main chunk"},
        {"no marker", "plain failure", "plain failure", ""},
        {"marker first", "stack traceback:\n\t[C]: in ?", "", "stack traceback:\n\t[C]: in ?"},
        {"marker twice", "a\nstack traceback:\nx\nstack traceback:\ny", "a\n", "stack traceback:\nx\nstack traceback:\ny"},
    };
    FirebaseCrashlytics c;
    c.Initialize();
    // Initialize sets this callback when the traced report type is available. The assertion stops
    // the test here, since without it the reports would take the unsplit form.
    ASSERT_TRUE(static_cast<bool>(c.loggedException));
    for (const auto& k : cases) c.LogException(Engine::TracedError(k.what, "host stack"));
    auto reports = CrashReports::record().reports;
    ASSERT_EQ(reports.size(), std::size(cases));
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i], (CrashReport{CrashReports::kTracedReportType, cases[i].message, cases[i].traceback,
                                           "host stack"}))
            << cases[i].name;
    }

    // A plain string is split the same way, but it carries no host stack, so the last field is
    // empty.
    c.LogException(std::string("from a script\nstack traceback:\n\tx"));
    EXPECT_EQ(CrashReports::record().reports.back(),
              (CrashReport{CrashReports::kTracedReportType, "from a script\n", "stack traceback:\n\tx", ""}));
}

TEST_F(CrashReportsTest, WithoutTheTracedTypeExceptionsAreReportedAsTheyAre) {
    // This must come before Initialize, which is where the adapter looks for the traced type.
    // Without the type the callback stays empty, and the whole text is reported as the message,
    // with its marker still inside and an empty traceback.
    CrashReports::SetTracedTypeAvailable(false);
    FirebaseCrashlytics c;
    c.Initialize();
    EXPECT_FALSE(static_cast<bool>(c.loggedException));
    c.LogException(Engine::TracedError("boom\nstack traceback:\n\tx", "host stack"));
    c.LogException(std::string("plain"));
    c.SetUserId("player-7");
    c.Log("a line");
    c.SetCustomKey("stage", "3");
    auto r = CrashReports::record();
    EXPECT_EQ(r.reports, (std::vector<CrashReport>{{"exception", "boom\nstack traceback:\n\tx", "", "host stack"},
                                                   {"exception", "plain", "", ""}}));
    EXPECT_EQ(r.userId, "player-7");
    EXPECT_EQ(r.lines, (std::vector<std::string>{"a line"}));
    EXPECT_EQ(r.keys.at("stage"), "3");
    // Falling back to plain reports is a normal state, so it must not log a warning or an error.
    EXPECT_EQ(log.Count(Engine::LogKind::Warning) + log.Count(Engine::LogKind::Error), 0u);
}

// Text of four characters or fewer becomes four stars, so a short secret is never shown. Longer
// text gets one star for each hidden character, up to 32: five characters give one star and the
// last four, while 104 characters give 32 stars instead of 100.
TEST(SecretsTest, MaskKeepsTheLastFourCharacters) {
    EXPECT_EQ(Secrets::Mask(""), "****");
    EXPECT_EQ(Secrets::Mask("abcd"), "****");
    EXPECT_EQ(Secrets::Mask("abcde"), "*bcde");
    EXPECT_EQ(Secrets::Mask(std::string(100, 'x') + "1234"), std::string(32, '*') + "1234");
}

}  // namespace
