// The pieces no edition makes, which the scripts may: the publisher's own event reporting, the
// empty edition and push messages.
#include "EditionFixture.h"
#include "platform/java/PublisherEvents.h"
#include "platform/lua/LuaEnv.h"
#include "services/FBSDK.h"
#include "services/PushMessaging.h"
#include "services/ServicesBindings.h"
#include "services/ULOAppsFlyerAnalytics.h"

namespace {

using namespace servicestest;
using namespace Vantor::Sdk;
using Engine::Java::PublisherEvents;
using Value = PublisherEvents::Value;

// Runs three optional pieces, first from C++ and then from Lua, and checks what comes out at their
// far ends. Analytics events pass through the Java bridge and are read back from
// PublisherEvents::received() with their Java types. Push messages wait after delivery until
// Settle runs a frame, and only then reach the handlers. The script tests register the services
// bindings first, run a chunk of Lua and then inspect the same recorders from C++.
class OptionalEditionsTest : public EditionFixture {};

TEST_F(OptionalEditionsTest, ThePublishersReportingGetsEachEventWithJavaValues) {
    ULOAppsFlyerAnalytics a;
    a.LogEvent("early");  // before Initialize: dropped
    EXPECT_TRUE(log.Contains("ULOAppsFlyerAnalytics.LogEvent: PublisherEvents has not been looked up"));
    a.Initialize();
    a.Start();
    EXPECT_TRUE(a.isStarted);
    // A remembered text is replaced wherever it occurs inside a string value: "id
    // secret-token-123" leaves as "id [hidden]" in the sixth event.
    Secrets::Remember("secret-token-123");
    a.LogEvent("open");
    a.LogEvent("level_up", "level", std::int32_t{12});
    a.LogEvent("coins", "total", std::int64_t{5000000000});
    a.LogEvent("ratio", "r", 0.25);
    // An empty optional still sends its key, as a java.lang.String with empty text.
    a.LogEvent("name", "who", std::optional<std::string>());
    // The explicit lengths keep the NUL characters: the key has 4 bytes and the value 3. Built
    // from the plain literals, both would end at the first NUL and the lookup of the full key
    // below would throw.
    a.LogEvent("mixed", EventValues{{"b", true},
                                    {"s", std::string("id secret-token-123")},
                                    {"i", std::int32_t{-3}},
                                    {std::string("k\0:3", 4), std::string("v\0\0", 3)}});
    auto got = PublisherEvents::received();
    // Seven events were logged, but "early" came before Initialize and leaves no entry, so "open"
    // is at index 0.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].name, "open");
    EXPECT_TRUE(got[0].values.empty());
    EXPECT_EQ(got[1].values.at("level"), (Value{"java.lang.Integer", "12"}));
    EXPECT_EQ(got[2].values.at("total"), (Value{"java.lang.Long", "5000000000"}));
    EXPECT_EQ(got[3].values.at("r"), (Value{"java.lang.Double", "0.25"}));
    EXPECT_EQ(got[4].values.at("who"), (Value{"java.lang.String", ""}));
    EXPECT_EQ(got[5].values.at("b"), (Value{"java.lang.Boolean", "true"}));
    EXPECT_EQ(got[5].values.at("s"), (Value{"java.lang.String", "id [hidden]"}));
    EXPECT_EQ(got[5].values.at("i"), (Value{"java.lang.Integer", "-3"}));
    EXPECT_EQ(got[5].values.at(std::string("k\0:3", 4)), (Value{"java.lang.String", std::string("v\0\0", 3)}));

    // Off Android there is no bridge: Initialize warns once and events are dropped.
    Engine::Application::SetPlatform(Engine::PlatformKind::Windows);
    ULOAppsFlyerAnalytics off;
    off.Initialize();
    off.LogEvent("x");
    EXPECT_EQ(PublisherEvents::received().size(), 6u);
    EXPECT_TRUE(log.Contains("ULOAppsFlyerAnalytics.Initialize: "));
}

TEST_F(OptionalEditionsTest, PushMessagesReachTheHandlersOnTheMainThreadOnceInitialised) {
    auto m = std::make_shared<PushMessaging>();
    std::vector<std::string> got;
    m->OnMessageReceived().Add([&](std::string text) {
        EXPECT_TRUE(Engine::PlatformLog::IsMainThread());
        got.push_back(text);
    });
    Engine::Sdks::PushMessages::Deliver("before");
    Settle(1);
    EXPECT_TRUE(got.empty());
    m->Initialize();
    // If the second call subscribed again, "hello" would be recorded twice below.
    m->Initialize();  // once
    // Delivery comes from another thread, while the handler checks that it runs on the main one.
    // The join makes sure the message is waiting before the frame is run.
    std::thread([] { Engine::Sdks::PushMessages::Deliver("hello"); }).join();
    // One byte over the limit, 65537 against 65536, so the message is dropped whole and not cut
    // short.
    Engine::Sdks::PushMessages::Deliver(std::string(PushMessaging::kMaxMessageBytes + 1, 'x'));
    EXPECT_TRUE(got.empty()) << "raised in a frame, not on delivery";
    Settle(1);
    EXPECT_EQ(got, std::vector<std::string>{"hello"});
    EXPECT_TRUE(log.Contains("PushMessaging: a message of 65537 bytes was dropped (at most 65536)"));
    m->SetUserId("player-7");
    EXPECT_EQ(Engine::Sdks::PushMessages::userId(), "player-7");
    // OnDestroy ends the subscription but leaves the object usable: "after" is not received, and
    // Initialize can be called again below.
    m->OnDestroy();
    EXPECT_FALSE(m->initialized());
    Engine::Sdks::PushMessages::Deliver("after");
    Settle(1);
    EXPECT_EQ(got.size(), 1u);
    // A messaging object that is gone leaves no handler behind.
    m->Initialize();
    m.reset();
    Engine::Sdks::PushMessages::Deliver("late");
    Settle(1);
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(OptionalEditionsTest, ScriptsMakeTheEmptyEditionTheReportingAndPushMessages) {
    Engine::Lua::LuaEnv env;
    RegisterServicesBindings(env);
    // Initialize has to return normally although the handler on OnInitResult raises an error. The
    // globals matter: messages is read by the second chunk, and keep holds the messaging object so
    // that garbage collection cannot remove it before the frame that delivers 'news'.
    env.DoString(R"(
        local Sdk = Vantor.Sdk
        local e = Sdk.FBSDK()
        e.OnInitResult:Add(function() error('raised') end)
        e:Initialize()
        assert(e.initialized == false and e.auth == nil and e.analytics == nil and e.crashlytics == nil)
        assert(e:GetCountry() == '')
        e:OnHideGame(false)
        Sdk.SdkMgr.current = e
        assert(Sdk.SdkMgr.CanDeletAccount() == false)
        Sdk.SdkMgr.inst:OnLoginSuccess('dropped')

        local a = Sdk.ULOAppsFlyerAnalytics()
        a:Initialize()
        assert(a.isStarted == false)
        a:Start()
        assert(a.isStarted)
        a:LogEvent('level_up', 'level', 12)
        a:LogEvent('coins', { n = 2.5 })

        messages = {}
        local m = Sdk.PushMessaging()
        m.OnMessageReceived:Add(function(text) messages[#messages + 1] = text end)
        m:Initialize()
        assert(m.initialized)
        Engine.Sdks.DeliverPushMessage('news')
        keep = m
    )");
    // Time stands still after the script, yet the next frame must still deliver the push message.
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    Settle(1);
    env.DoString("assert(#messages == 1 and messages[1] == 'news')");
    auto got = PublisherEvents::received();
    ASSERT_EQ(got.size(), 2u);
    // The Lua number decides the Java type: 12 becomes an Integer and 2.5 a Double.
    EXPECT_EQ(got[0].values.at("level"), (Value{"java.lang.Integer", "12"}));
    EXPECT_EQ(got[1].values.at("n"), (Value{"java.lang.Double", "2.5"}));
}

TEST_F(OptionalEditionsTest, ScriptsReadThePublishersJavaHandlesAndPassPushTokensOn) {
    Engine::Lua::LuaEnv env;
    RegisterServicesBindings(env);
    // The Java handles are nil until Initialize looks them up, and scripts cannot assign them. In
    // the last call the object itself counts as argument 1 and nil as 2, so the number 7 is
    // reported as argument 3.
    env.DoString(R"(
        local sdk = Vantor.Sdk.SdkMgr.CreateULOSdk()
        assert(sdk.nxsdk == nil and sdk.utils == nil)
        sdk:Initialize()
        assert(sdk.nxsdk.className == 'NXSDK' and sdk.nxsdk:IsValid())
        assert(sdk.nxsdkUtils.className == 'NXSDKUtils' and sdk.utils.className == 'Utils')
        assert(not pcall(function() sdk.nxsdk = nil end))
        sdk.analytics:OnTokenReceived(nil, 'push-token-1')
        local ok, err = pcall(sdk.analytics.OnTokenReceived, sdk.analytics, nil, 7)
        assert(not ok and tostring(err):find('bad argument #3', 1, true), err)
    )");
    // Only the string token was passed on; the number 7 was refused and not converted to text.
    EXPECT_EQ(Engine::Sdks::Attribution::record().uninstallTokens, std::vector<std::string>{"push-token-1"});
}

}  // namespace
