// The services as the scripts see them: a real Lua state with the bindings, the facade on a
// real engine object, replies sent from the Java side and delivered in the frame.
#include <gtest/gtest.h>

#include "ServicesFakes.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/java/AndroidUtil.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/DeviceInfo.h"
#include "platform/lua/Binder.h"
#include "platform/lua/LuaEnv.h"
#include "services/GoogleAdsSDK.h"
#include "platform/sdks/Outcome.h"
#include "services/SdkMgr.h"
#include "services/ServicesBindings.h"
#include "support/LuaScripts.h"

namespace {

using namespace servicestest;
using Engine::Application;
using Engine::Loop;
using Engine::PlatformKind;
using Engine::Java::JavaBridge;
using Engine::Lua::LuaEnv;
using Engine::Lua::LuaException;

// These are globals, so later chunks in the same Lua state can use them. record builds a handler
// that appends one line for each result: record('init') called with true and '{}' adds
// 'init:true:{}'. A missing text becomes 'nil' through tostring.
constexpr const char* kPrelude = R"(
Sdk = Vantor.Sdk
results = {}
function record(tag) return function(ok, text) results[#results + 1] = tag .. ':' .. tostring(ok) .. ':' .. tostring(text) end end
)";

// Runs script chunks against the bound services and checks both sides: the script's own view
// through eq and fails, and the C++ view through the statics and the journal. A script call goes
// through the binding to the facade or the recording edition. Answers come back as bridge replies
// that the next frame delivers to the script's handlers. Chunks of one test share a Lua state, so
// globals set in one are visible in the next.
class ServicesBindingsTest : public LuaTest::Scripts<> {
protected:
    void SetUp() override {
        Engine::PlatformLog::SetMainThread();
        // The bindings must be registered first, because the prelude reads Vantor.Sdk as soon as
        // it runs.
        Engine::Lua::Require(env, &RegisterServicesBindings);
        LuaTest::DefineChecks(env);
        env.DoString(kPrelude);
    }
    void TearDown() override {
        Engine::Sdks::VendorThread::WaitUntilIdle();  // the ads adapter's start-up answer
    }
    // The edition is left uninitialised and the journal is not cleared, so a script can call
    // Initialize itself and have it recorded. Tests that need an auth at once call Initialize
    // after this.
    std::shared_ptr<RecordingSdk> MakeCurrent(const std::string& tag) {
        auto sdk = std::make_shared<RecordingSdk>(journal, tag);
        SdkMgr::current = sdk;
        return sdk;
    }
    // Runs no frame, so a test can queue several replies and have one RunFrame deliver them in
    // order.
    void Reply(const std::string& method, const std::string& text) {
        JavaBridge::SendToObject(SdkMgr::SceneNodeName, method, text);
    }

    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    Engine::LogCapture log;
};

TEST_F(ServicesBindingsTest, FacadeStaticsAndTypes) {
    // Covers reads, writes, calls, enum values and a read-only field. The rawequal checks require
    // that an edition returned by a creator and the one read back from the facade are the same Lua
    // value. The last two assignments release the objects the creators left in the statics.
    Run(R"(
        local M = Sdk.SdkMgr
        eq(M.SceneNodeName, 'MainCamera', 'before the component')
        eq(M.inst, nil, 'inst')
        eq(M.current, nil, 'current')
        eq(M.googleAdsSDK, nil, 'ads')
        eq(M.fireBaseIsOver, false)
        eq(M.hasGooglePlay, false)
        M.setFireBaseState(true)
        M.setGooglePlayState(true)
        eq(M.fireBaseIsOver, true)
        eq(M.hasGooglePlay, true)
        M.hasGooglePlay = false
        eq(M.hasGooglePlay, false)
        eq(M.CanDeletAccount(), false, 'no edition')
        M.Destroy()

        eq(Sdk.Provider.Facebook, 1) eq(Sdk.Provider.Google, 3) eq(Sdk.Provider.Guest, 5)
        eq(Sdk.Provider.Apple, 7) eq(Sdk.Provider.Ulo, -1)

        local u = Sdk.UserInfo('Ann', 'u1', 'http://p', true)
        eq(u.DisplayName, 'Ann') eq(u.UserId, 'u1') eq(u.PhotoUrl, 'http://p') eq(u.IsAnonymous, true)
        fails(function() u.UserId = 'x' end, "cannot set 'UserId' on Vantor.Sdk.UserInfo")

        local publisher = M.CreateULOSdk()
        assert(rawequal(M.current, publisher), 'the publisher edition is current')
        local maker = M.CreateFBSDK()
        assert(rawequal(M.current, maker), 'the maker edition replaces it')
        local ads = M.CreateGoogleAdsSDK()
        assert(rawequal(M.googleAdsSDK, ads), 'the ads adapter is kept')
        M.current = nil
        M.googleAdsSDK = nil
    )");
    // The script set this flag through the setter and last wrote hasGooglePlay as a plain field.
    // Both writes must have reached the C++ statics.
    EXPECT_TRUE(SdkMgr::fireBaseIsOver);
    EXPECT_FALSE(SdkMgr::hasGooglePlay);

    auto go = Engine::SceneObject::New("Main");
    auto mgr = go->AddComponent<SdkMgr>();
    // Stores the component in a global, so the chunk after the destruction still has a reference
    // to it.
    Run(R"(
        eq(Sdk.SdkMgr.SceneNodeName, 'Main')
        assert(Sdk.SdkMgr.inst ~= nil)
        inst = Sdk.SdkMgr.inst
    )");
    // Destroys at once, so no frame is needed before the next chunk. There the static reads as
    // nil, and a call through the old reference must raise a script error.
    Engine::Object::DestroyNow(go.get());
    Run(R"(
        eq(Sdk.SdkMgr.inst, nil)
        fails(function() inst:OnInitComplete('x') end, 'has been destroyed')
    )");
}

TEST_F(ServicesBindingsTest, TheAdAdapterFieldReadsAndWritesWhatTheFacadeHolds) {
    SdkMgr::googleAdsSDK = std::make_shared<GoogleAdsSDK>();
    // Empties the static when the test ends, even if it ends before the script has cleared the
    // field, so the adapter does not stay behind.
    struct Reset {
        ~Reset() { SdkMgr::googleAdsSDK.reset(); }
    } reset;
    Run(R"(
        local M = Sdk.SdkMgr
        local ads = M.googleAdsSDK
        assert(ads ~= nil, 'the adapter the facade holds')
        eq(ads, M.googleAdsSDK, 'the same object each time')
        eq(tostring(ads):match('^Vantor.Sdk.GoogleAdsSDK'), 'Vantor.Sdk.GoogleAdsSDK')
        M.googleAdsSDK = nil
        eq(M.googleAdsSDK, nil, 'scripts can clear it')
    )");
    // The nil written by the script must clear the C++ pointer itself, not just a copy kept in
    // Lua.
    EXPECT_EQ(SdkMgr::googleAdsSDK, nullptr);
    SdkMgr::googleAdsSDK.reset();
    Run("eq(Sdk.SdkMgr.googleAdsSDK, nil, 'none held')");
}

TEST_F(ServicesBindingsTest, DeviceQueriesFromScripts) {
    Engine::DeviceInfo::SetGpuName("gpu-x");
    Engine::DeviceInfo::SetDeviceId("engine-id");
    Application::SetPlatform(PlatformKind::Windows);
    Run(R"(
        local M = Sdk.SdkMgr
        eq(M.GetOSVersion(), 'pc') eq(M.GetChannel(), 'window') eq(M.GetGPUName(), 'gpu-x')
        eq(M.GetDeviceId(), 'engine-id') eq(M.GetInstallId(), 'engine-id')
    )");
    // The platform changes while the Lua state and its bindings stay the same, so the facade has
    // to look at it on each call. The version is matched as a pattern because this test sets no
    // device of its own.
    Application::SetPlatform(PlatformKind::Android);
    Run(R"(
        local M = Sdk.SdkMgr
        assert(M.GetOSVersion():match('^android %d+$'), M.GetOSVersion())
        eq(M.GetChannel(), 'android')
    )");
    // Without the helper class the query throws in C++, and the script must get it as an ordinary
    // Lua error that names the Java exception and the class.
    JavaBridge::UnregisterClass(Engine::Java::AndroidUtil::ClassName);
    Run(R"( fails(function() Sdk.SdkMgr.GetCPUName() end, 'java.lang.NoClassDefFoundError: AndroidUtil') )");
}

TEST_F(ServicesBindingsTest, ScriptsDriveTheEditionAndHearItsResults) {
    auto go = Engine::SceneObject::New("Main");
    go->AddComponent<SdkMgr>();
    auto sdk = MakeCurrent("a");
    // The init handler is added before Initialize, but the auth handlers can only follow it, since
    // auth is nil until then. onInit is a global because the later chunk must pass the same
    // function to Remove.
    Run(R"(
        local sdk = Sdk.SdkMgr.current
        eq(sdk.initialized, false)
        eq(sdk.auth, nil, 'auth before Initialize')
        onInit = record('init')
        sdk.OnInitResult:Add(onInit)
        sdk:Initialize()
        local auth = sdk.auth
        auth.OnSignInResult:Add(record('signIn'))
        auth.OnSurportResult:Add(record('support'))
        auth.OnDeleteAccountResult:Add(record('delete'))
        auth.OnIdTokenChanged:Add(function(t) results[#results + 1] = 'token:' .. t end)
        auth:SignIn(Sdk.Provider.Guest)
        auth:SignIn(Sdk.Provider.Ulo)
        auth:CustomSurport('role', '12', 'guild', 's1', 'help')
        eq(auth:CanDeleteAccount(), false)
        eq(Sdk.SdkMgr.CanDeletAccount(), false)
        auth:SignOut()
        sdk:SetUserId('u-9')
        assert(rawequal(Sdk.SdkMgr.current, sdk), 'the same edition is the same value')
    )");
    // CanDeleteAccount appears twice, once for the direct call on the auth and once for the
    // facade's CanDeletAccount, which asks the same auth. The sign-in values 5 and -1 are the
    // Guest and Ulo providers.
    EXPECT_EQ(journal->lines,
              (std::vector<std::string>{"a.Initialize", "a.auth.SignIn(5)", "a.auth.SignIn(-1)",
                                        "a.auth.CustomSurport(role,12,guild,s1,help)", "a.auth.CanDeleteAccount",
                                        "a.auth.CanDeleteAccount", "a.auth.SignOut", "a.SetUserId(u-9)"}));

    Reply("OnInitComplete", "{}");
    Reply("OnLoginSuccess", "tok/uid");
    Reply("OnLoginFail", "no");
    Reply("OnSurportComplete", "done");
    Reply("OnDeleteAccountFailed", "denied");
    // All five replies have been sent, but no handler may run before the frame.
    Run("eq(#results, 0, 'nothing before the frame')");
    Loop::RunFrame(0.016f);
    // These two events are raised directly on the fake, not through the bridge, so their handlers
    // run at once and their results follow the five delivered by the frame.
    sdk->recordingAuth()->RaiseToken("t1");
    sdk->RaiseInitWithoutText();
    // Checks the order of arrival as well as the content. The init event raised without text
    // reaches the handler as nil. Removing the handler succeeds once, and the second attempt
    // returns false because it is no longer there.
    Run(R"(
        local want = { 'init:true:{}', 'signIn:true:tok/uid', 'signIn:false:no', 'support:true:done',
                       'delete:false:denied', 'token:t1', 'init:true:nil' }
        eq(#results, #want, 'count')
        for i, w in ipairs(want) do eq(results[i], w, 'result ' .. i) end
        eq(Sdk.SdkMgr.current.initialized, true)
        eq(Sdk.SdkMgr.current.OnInitResult:Remove(onInit), true)
        eq(Sdk.SdkMgr.current.OnInitResult:Remove(onInit), false)
    )");
}

TEST_F(ServicesBindingsTest, AnalyticsAndCrashReportsFromScripts) {
    auto sdk = MakeCurrent("a");
    sdk->Initialize();
    journal->lines.clear();
    // The number decides the overload: 12 goes out as int, 5000000000 is beyond the 32-bit limit
    // of 2147483647 and goes out as long, and 3.0 stays a double. Argument #4 in the first error
    // counts the object itself as #1. The literal needs the lua delimiter because the script
    // contains a parenthesis followed by a quote, which would end a plain raw string.
    Run(R"lua(
        local a = Sdk.SdkMgr.current.analytics
        a:LogEvent('open')
        a:LogEvent('level', 'n', 12)
        a:LogEvent('level', 'n', 5000000000)
        a:LogEvent('level', 'n', 2.5)
        a:LogEvent('level', 'n', 3.0)
        a:LogEvent('level', 'n', 'text')
        a:LogEvent('level', 'n', nil)
        a:LogEvent('mix', { s = 'x', i = 7, f = 0.5, b = true })
        a:LogEvent('none', nil)
        a:SetUserId('u1')
        fails(function() a:LogEvent('bad', 'n', {}) end, "bad argument #4 to 'Vantor.Sdk.IAnalytics.LogEvent' (number or string expected, got table)")
        fails(function() a:LogEvent('bad', { x = {} }) end, "value of 'x': boolean, number or string expected, got table")
        fails(function() a:LogEvent('bad', { [1] = 'x' }) end, 'string keys expected, got number')
        fails(function() a:LogEvent() end, 'invalid arguments to Vantor.Sdk.IAnalytics.LogEvent')
        fails(function() a.LogEvent('x') end, 'Vantor.Sdk.IAnalytics expected')

        local c = Sdk.SdkMgr.current.crashlytics
        c:LogException('boom\nstack traceback:\n\tx.lua:1')
        c:Log('line')
        c:SetCustomKey('k', 'v')
        c:SetUserId('u1')
    )lua");
    // None of the rejected calls may appear here. Inside a table even the small integer 7 arrives
    // as long, and the entries are expected in key order, not in the order the script wrote them.
    // A nil value is recorded as "string:null", while nil in place of the table gives an empty
    // set.
    EXPECT_EQ(journal->lines,
              (std::vector<std::string>{
                  "a.analytics.LogEvent(open)",
                  "a.analytics.LogEvent(level,n,int:12)",
                  "a.analytics.LogEvent(level,n,long:5000000000)",
                  "a.analytics.LogEvent(level,n,double:2.5)",
                  "a.analytics.LogEvent(level,n,double:3)",
                  "a.analytics.LogEvent(level,n,string:text)",
                  "a.analytics.LogEvent(level,n,string:null)",
                  "a.analytics.LogEvent(mix,{b=bool:true;f=double:0.5;i=long:7;s=string:x;})",
                  "a.analytics.LogEvent(none,{})",
                  "a.analytics.SetUserId(u1)",
                  "a.crashlytics.LogException(boom\nstack traceback:\n\tx.lua:1)",
                  "a.crashlytics.Log(line)",
                  "a.crashlytics.SetCustomKey(k,v)",
                  "a.crashlytics.SetUserId(u1)",
              }));
}

TEST_F(ServicesBindingsTest, AScriptHandlerErrorIsLoggedAndLaterRepliesStillArrive) {
    auto go = Engine::SceneObject::New("Main");
    go->AddComponent<SdkMgr>();
    auto sdk = MakeCurrent("a");
    sdk->Initialize();
    // The handler fails only for a failed sign-in, and it does so before appending, so the bad
    // reply leaves nothing in results.
    Run(R"(
        Sdk.SdkMgr.current.auth.OnSignInResult:Add(function(ok, text)
            if not ok then error('handler failed: ' .. text) end
            results[#results + 1] = text
        end)
    )");
    // Both replies go out in the same frame, the failing one first. The error must be logged
    // without stopping the delivery of the second.
    Reply("OnLoginFail", "bad");
    Reply("OnLoginSuccess", "good");
    Loop::RunFrame(0.016f);
    EXPECT_TRUE(log.Contains(Engine::LogKind::Exception, "handler failed: bad"));
    Run("eq(results[1], 'good')");
}

TEST_F(ServicesBindingsTest, ScriptsCanReplaceTheCurrentEdition) {
    auto go = Engine::SceneObject::New("Main");
    go->AddComponent<SdkMgr>();
    auto a = MakeCurrent("a");
    a->Initialize();
    // Keeps the first edition in a Lua global so that a later chunk can put it back after the
    // second has replaced it.
    Run("first = Sdk.SdkMgr.current");
    auto b = MakeCurrent("b");
    b->Initialize();
    journal->lines.clear();
    Run(R"(
        second = Sdk.SdkMgr.current
        Sdk.SdkMgr.current = first
    )");
    // The script has made the first edition current again, so this reply belongs to "a". The next
    // one is sent after current has become nil and must be dropped, which leaves a single line in
    // the journal.
    Reply("OnLoginSuccess", "x");
    Loop::RunFrame(0.016f);
    Run("Sdk.SdkMgr.current = nil");
    Reply("OnLoginSuccess", "y");
    Loop::RunFrame(0.016f);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"a.auth.OnLoginSuccess(x)"}));
    // A value of the wrong type must be refused with an error that names both the field and the
    // expected type.
    Run(R"lua(
        fails(function() Sdk.SdkMgr.current = 5 end,
              "bad argument #1 to 'Vantor.Sdk.SdkMgr.current' (Vantor.Sdk.ISdk expected, got number)")
    )lua");
}

}  // namespace
