// The editions as the scripts see them: a real Lua state driving the publisher edition, the
// maker edition and the ads adapter through the facade, with answers from the stand-ins.
#include "EditionFixture.h"
#include "platform/lua/LuaEnv.h"
#include "services/ServicesBindings.h"

namespace {

using namespace servicestest;
using namespace Vantor::Sdk;
using Engine::Lua::LuaEnv;
using Engine::Lua::LuaException;
using Engine::Sdks::Attribution;

// Runs Lua chunks against the bound services and checks the results from inside the scripts.
// Handlers made by the prelude's record function append tag:ok:text lines to a global list, and
// want compares that list and then empties it, so each check sees just what arrived since the last
// one. A test usually starts work in one chunk, settles threads and frames in C++, and checks the
// answers in the next chunk. What a later chunk needs is kept in globals, because locals end with
// their chunk.
constexpr const char* kPrelude = R"(
Sdk = Vantor.Sdk
function eq(got, want, what)
    if got ~= want then error((what or 'value') .. ': got ' .. tostring(got) .. ', want ' .. tostring(want), 2) end
end
function fails(f, text)
    local ok, err = pcall(f)
    if ok then error('no error, want ' .. text, 2) end
    if not tostring(err):find(text, 1, true) then error('error "' .. tostring(err) .. '", want ' .. text, 2) end
end
results = {}
function record(tag) return function(ok, text) results[#results + 1] = tag .. ':' .. tostring(ok) .. ':' .. tostring(text) end end
function want(list)
    eq(#results, #list, 'count of results (' .. table.concat(results, ' | ') .. ')')
    for i, w in ipairs(list) do eq(results[i], w, 'result ' .. i) end
    results = {}
end
-- The same, in any order (results of different services).
function wantSorted(list)
    table.sort(results)
    table.sort(list)
    want(list)
end
)";

class EditionsBindingsTest : public EditionFixture {
protected:
    void SetUp() override {
        EditionFixture::SetUp();
        // The bindings have to be registered before the prelude runs, because its first line reads
        // the Vantor.Sdk table.
        RegisterServicesBindings(env);
        env.DoString(kPrelude);
    }
    // A failed check in a script raises a Lua error, which is turned into a test failure here. The
    // rest of that chunk is skipped, but the C++ code after it still runs, so one mistake can
    // cause several failures.
    void Run(const std::string& code) {
        try {
            env.DoString(code);
        } catch (const LuaException& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // As a member, the Lua state is new for each test and still exists while TearDown resets the
    // services to which scripts have added handlers.
    LuaEnv env;
};

TEST_F(EditionsBindingsTest, PublisherEditionFromScripts) {
    // Before Initialize the device query fails with a clear error, as the Java class has not been
    // looked up yet. The init handler is added first so that it cannot miss the answer, and the
    // sign-in and guest calls are both expected to give the same account text.
    Run(R"(
        local sdk = Sdk.SdkMgr.CreateULOSdk()
        eq(sdk.initialized, false) eq(sdk.initializedCount, 0) eq(sdk.sdkInitSuccess, false)
        eq(sdk.countryCode, '') eq(sdk.userInfo, '')
        fails(function() sdk:GetDeviceId() end, 'ULOSDK.GetDeviceId: NXSDKUtils has not been looked up')
        sdk.OnInitResult:Add(record('init'))
        sdk:Initialize()
        sdk.auth.OnSignInResult:Add(record('signIn'))
        sdk.auth.OnSurportResult:Add(record('support'))
        sdk.auth:SignIn(Sdk.Provider.Ulo)
        sdk.auth:GuestLogin()
        sdk.auth:CustomSurport('r', '1', 'g', 's', 'c')
        edition = sdk
    )");
    Settle();
    // The second Initialize answers within the call, with no text, so the script can check it
    // without settling. The country reply is passed in as JSON, and its two fields show up as
    // properties of the edition.
    Run(R"(
        want({ 'init:true:{"code":0,"msg":"init ok"}',
               'signIn:true:{"openid":"nx-10001","session":"nx-session-7f3a"}',
               'signIn:true:{"openid":"nx-10001","session":"nx-session-7f3a"}',
               'support:true:Surport success' })
        eq(edition.initialized, true) eq(edition.initializedCount, 1) eq(edition.sdkInitSuccess, true)
        eq(edition:GetDeviceName(), 'Headless Phone')
        eq(edition:GetCountry(), 'US')
        eq(edition:GetTwoLetterISORegionName(), 'US')
        assert(#edition:GetAdvertisingId() > 0)
        edition:Initialize()
        want({ 'init:true:nil' })
        edition:OnRequestCountrySuccess('{"country_name":"Chile","country_code":"CL"}')
        eq(edition.countryName, 'Chile') eq(edition.countryCode, 'CL') eq(edition.countryInitSuccess, true)
        edition.initialized = false
        eq(edition.initialized, false)
        edition.countryLogin = 'x'
        eq(edition.countryLogin, 'x')
    )");
}

TEST_F(EditionsBindingsTest, MakerEditionAndAnalyticsFromScripts) {
    // This edition answers Initialize within the call, unlike sign-in, whose loginType is still 0
    // right after the request. The handler passes both positions found by the pattern to sub,
    // which keeps the text from the last slash on: token/auth-user-0001 becomes /auth-user-0001.
    // The script's key and app ID are set before the analytics Initialize, which hands them to the
    // client.
    Run(R"(
        local sdk = Sdk.SdkMgr.CreateFBSDK()
        sdk.OnInitResult:Add(record('init'))
        sdk:Initialize()
        want({ 'init:true:nil' })
        eq(sdk.initialized, true)
        sdk.auth.OnSignInResult:Add(function(ok, text)
            results[#results + 1] = tostring(ok) .. ':' .. text:sub(text:find('/[^/]*$'))
        end)
        sdk.auth:SignIn(Sdk.Provider.Google)
        eq(sdk.auth.loginType, 0)
        sdk:OnHideGame(true)
        sdk:OnHideGame(false)
        eq(sdk:GetCountry(), '')
        sdk:InitCallBack()

        local A = Sdk.AppsFlyerAnalytics
        eq(A.DevKey, 'Qk7rLm2XpTe9HwBn4YcJds')
        A.DevKey = 'ScriptKey'
        eq(A.AppID, nil)
        A.AppID = 'com.example'
        local a = sdk.analytics
        eq(a.isStarted, false)
        a:Initialize()
        a:Start()
        eq(a.isStarted, true)
        fails(function() a.isStarted = false end, "cannot set 'isStarted'")
        a:SetAdditionalData({ campaign = 'spring' })
        a:LogEvent('level_up', 'level', 12)
        assert(#a:GetAppsFlyerId() > 0)
        edition = sdk
    )");
    Settle();
    Run(R"(
        want({ 'true:/auth-user-0001' })
        eq(edition.auth.loginType, 3)
        eq(Sdk.SdkMgr.fireBaseIsOver, true)
        eq(Sdk.SdkMgr.hasGooglePlay, true)
    )");
    auto r = Attribution::record();
    EXPECT_EQ(r.devKey, "ScriptKey");
    EXPECT_EQ(r.appId, "com.example");
    EXPECT_EQ(r.additionalData.at("campaign"), "spring");
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].values.at("level"), "12");
    // The script's last OnHideGame call passed false, which stops the game's time.
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
}

TEST_F(EditionsBindingsTest, RewardedAdFromScripts) {
    // Asking to watch before anything is loaded produces no result. The load handler then shows
    // the ad itself, so the payment and reward can come only after the load, while the advertising
    // ID arrives in between. Once the ad has been shown it no longer counts as loaded.
    Run(R"(
        eq(Sdk.SdkMgr.googleAdsSDK, nil)
        local ads = Sdk.SdkMgr.CreateGoogleAdsSDK()
        assert(rawequal(Sdk.SdkMgr.googleAdsSDK, ads))
        ads.OnAdsLoadResult:Add(function(ok, text)
            record('load')(ok, text)
            if ok then ads:UserChoseToWatchAd() end
        end)
        ads.OnGetAdsRewardResult:Add(record('reward'))
        ads.OnAdsPaidResult:Add(record('paid'))
        ads.OnGetIdfaResult:Add(record('idfa'))
        eq(ads:IsAdLoaded(), false)
        ads:UserChoseToWatchAd()
        ads:CreateAndLoadRewardedAd('unit-demo')
        ads:GetIdfaStr()
    )");
    Settle();
    Run(R"(
        want({ 'load:true:AdLoaded event received', 'idfa:true:38400000-8cf0-11bd-b23e-10b96e40000d',
               'paid:true:value,1500,currencyCode,USD,precision,Estimated', 'reward:true:coins' })
        eq(Sdk.SdkMgr.googleAdsSDK:IsAdLoaded(), false)
    )");
}

TEST_F(EditionsBindingsTest, ScriptsChooseTheStandInsOutcomes) {
    // Outcomes are used up in the order they were pushed: the three sign-ins get the error, the
    // cancel and then the success, and the first ad load gets the error. The bad calls try a
    // latency of 61 seconds, a NaN from 0/0 and an infinite amount from 1/0, all of which must be
    // refused.
    Run(R"(
        local S = Engine.Sdks
        S.Script('publisher login', 'error', 'account locked')
        S.Script('publisher login', 'cancel')
        S.Script('publisher login', 'success', 'me', 0.01)
        S.Script('ad load', 'error', 'No fill')
        S.Script('ad load', 'success')
        S.ScriptAdShow('reward', 'gems', 25)
        fails(function() S.Script('teleport', 'success') end, "Engine.Sdks.Script: unknown operation 'teleport'")
        fails(function() S.Script('ad load', 'maybe') end, "Engine.Sdks.Script: unknown outcome 'maybe'")
        fails(function() S.Script('ad load', 'success', '', 61) end, 'the latency must be from 0 to 60 seconds')
        fails(function() S.Script('ad load', 'success', '', 0/0) end, 'the latency must be from 0 to 60 seconds')
        fails(function() S.ScriptAdShow('reward', 'x', 1/0) end, 'the amount must be finite')

        local sdk = Sdk.SdkMgr.CreateULOSdk()
        sdk:Initialize()
        sdk.auth.OnSignInResult:Add(record('signIn'))
        for i = 1, 3 do sdk.auth:SignIn(-1) end
        ads = Sdk.SdkMgr.CreateGoogleAdsSDK()
        ads.OnAdsLoadResult:Add(record('load'))
        ads.OnGetAdsRewardResult:Add(record('reward'))
        ads:CreateAndLoadRewardedAd('u')
    )");
    Settle();
    // A failed load also raises a failed reward. The sign-in and ad answers come from different
    // services, so their relative order is not fixed and both lists are sorted before comparing.
    Run(R"(
        wantSorted({ 'signIn:false:account locked', 'signIn:false:cancel', 'load:false:AdFailedToLoad: No fill',
               'reward:false:AdFailedToLoad: No fill', 'signIn:true:me' })
        ads:CreateAndLoadRewardedAd('u')
    )");
    Settle();
    // The ad can be shown only after the second load has been answered, so this needs its own
    // chunk after the settling above.
    Run("ads:UserChoseToWatchAd()");
    Settle();
    Run("want({ 'load:true:AdLoaded event received', 'reward:true:gems' })");
    // The event carries just the reward's name; the amount of 25 appears in the log line.
    EXPECT_TRUE(log.Contains(Engine::LogKind::Info, "AdRewarded event received for 25 gems"));
}

}  // namespace
