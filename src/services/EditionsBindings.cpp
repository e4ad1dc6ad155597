/*
 * Makes the editions' SDK classes available to Lua scripts under their Vantor.Sdk names.
 * RegisterEditionsBindings is the entry point: it runs the publisher, maker and adapter groups in
 * turn and then requires the vendor bindings. Every class here except GoogleAdsSDK names a service
 * interface as its base, so only members beyond that interface are listed. A class without a
 * Constructor entry gets none from this code, and scripts then depend on instances made in C++.
 */
#include "services/EditionsBindings.h"

#include "platform/java/VendorSdkBindings.h"
#include "platform/lua/Binder.h"
#include "services/AppsFlyerAnalytics.h"
#include "services/FBSDK.h"
#include "services/FirebaseCrashlytics.h"
#include "services/GoogleAdsSDK.h"
#include "services/PellumSDK.h"
#include "services/PushMessaging.h"
#include "services/ULOAppsFlyerAnalytics.h"
#include "services/ULOSDK.h"

using namespace Engine::Lua;
using namespace Vantor::Sdk;

namespace {

// GuestLogin is the one call ULOAuth adds here to what IAuth offers.
void RegisterPublisher(LuaEnv& env) {
    Class<ULOAuth>(env, "Vantor.Sdk.ULOAuth").Base<IAuth>().Method("GuestLogin", &ULOAuth::GuestLogin);

    // Writing initialized goes through SetInitialized instead of storing into a field.
    // GetTwoLetterISORegionName is called without an instance, so a lambda takes and ignores self
    // to let scripts call it like the other methods. The last three entries have getters only, so
    // scripts can read these objects but not replace them.
    Class<ULOSDK>(env, "Vantor.Sdk.ULOSDK")
        .Base<ISdk>()
        .Property(
            "initialized", [](ULOSDK* self) { return self->initialized(); },
            [](ULOSDK* self, bool v) { self->SetInitialized(v); })
        .Field("initializedCount", &ULOSDK::initializedCount)
        .Field("sdkInitSuccess", &ULOSDK::sdkInitSuccess)
        .Field("countryInitSuccess", &ULOSDK::countryInitSuccess)
        .Field("countryName", &ULOSDK::countryName)
        .Field("countryCode", &ULOSDK::countryCode)
        .Field("countryLogin", &ULOSDK::countryLogin)
        .Field("countryJson", &ULOSDK::countryJson)
        .Field("userInfo", &ULOSDK::userInfo)
        .Method("OnRequestCountrySuccess", &ULOSDK::OnRequestCountrySuccess)
        .Method("OnRequestCountryFail", &ULOSDK::OnRequestCountryFail)
        .Method("GetAdvertisingId", &ULOSDK::GetAdvertisingId)
        .Method("GetDeviceId", &ULOSDK::GetDeviceId)
        .Method("GetDeviceName", &ULOSDK::GetDeviceName)
        .Method("GetCountry", &ULOSDK::GetCountry)
        .Method("GetTwoLetterISORegionName", [](ULOSDK*) { return ULOSDK::GetTwoLetterISORegionName(); })
        .Getter("nxsdk", [](ULOSDK* self) { return self->nxsdk; })
        .Getter("nxsdkUtils", [](ULOSDK* self) { return self->nxsdkUtils; })
        .Getter("utils", [](ULOSDK* self) { return self->utils; });
}

void RegisterMaker(LuaEnv& env) {
    // loginType is open to scripts, and VantorAuth::SignOut branches on it: with 3 it signs out of
    // the Google account, with 1 it only writes a log line, and with any other value it does
    // nothing.
    Class<VantorAuth>(env, "Vantor.Sdk.VantorAuth").Base<IAuth>().Field("loginType", &VantorAuth::loginType);

    Class<PellumSDK>(env, "Vantor.Sdk.PellumSDK")
        .Base<ISdk>()
        .Method("OnHideGame", &PellumSDK::OnHideGame)
        .Method("GetCountry", &PellumSDK::GetCountry)
        .Method("InitCallBack", &PellumSDK::InitCallBack);

    // Unlike PellumSDK above, this edition can be made by a script; the instance is held by a
    // shared_ptr from the start.
    Class<FBSDK>(env, "Vantor.Sdk.FBSDK")
        .Base<ISdk>()
        .Constructor([] { return std::make_shared<FBSDK>(); })
        .Method("OnHideGame", &FBSDK::OnHideGame)
        .Method("GetCountry", &FBSDK::GetCountry);
}

void RegisterAdapters(LuaEnv& env) {
    // DevKey is a pair of functions because its value is kept in ServiceSettings. AppID is a
    // reference, so taking its address gives the optional it is bound to, and scripts and C++ work
    // on the same value. isStarted is read-only because Start relies on it to run once; clearing
    // it from a script would let the client start again.
    Class<AppsFlyerAnalytics>(env, "Vantor.Sdk.AppsFlyerAnalytics")
        .Base<IAnalytics>()
        .StaticProperty(
            "DevKey", []() { return AppsFlyerAnalytics::DevKey(); },
            [](std::string v) { AppsFlyerAnalytics::SetDevKey(std::move(v)); })
        .StaticField("AppID", &AppsFlyerAnalytics::AppID)
        .ReadOnlyField("isStarted", &AppsFlyerAnalytics::isStarted)
        .Method("SetAdditionalData", &AppsFlyerAnalytics::SetAdditionalData)
        .Method("GetAppsFlyerId", &AppsFlyerAnalytics::GetAppsFlyerId)
        // (sender, token): the sender is not used.
        .Method("OnTokenReceived", [](AppsFlyerAnalytics& self, lua_State* L) -> Pushed {
            // Index 1 is the object, 2 the sender and 3 the token. The type is tested first
            // because lua_tolstring also accepts a number and converts it in place on the stack.
            if (lua_type(L, 3) != LUA_TSTRING) ThrowBadArgument(3, "string expected, got " + TypeNameAt(L, 3));
            size_t n = 0;
            const char* token = lua_tolstring(L, 3, &n);
            // Passing the length keeps the whole token even if it contains a zero byte, where a
            // plain C string would end early.
            self.OnTokenReceived(nullptr, std::string(token, n));
            // No values were pushed, so the script call returns nothing.
            return {0};
        });

    Class<FirebaseCrashlytics>(env, "Vantor.Sdk.FirebaseCrashlytics").Base<ICrashlytics>();

    // make_shared matters for a class that hands out weak pointers to itself, as such pointers
    // stay empty without a shared owner.
    Class<ULOAppsFlyerAnalytics>(env, "Vantor.Sdk.ULOAppsFlyerAnalytics")
        .Base<IAnalytics>()
        .Constructor([] { return std::make_shared<ULOAppsFlyerAnalytics>(); })
        .ReadOnlyField("isStarted", &ULOAppsFlyerAnalytics::isStarted);

    Class<PushMessaging>(env, "Vantor.Sdk.PushMessaging")
        .Base<IMessaging>()
        .Constructor([] { return std::make_shared<PushMessaging>(); })
        .Getter("initialized", &PushMessaging::initialized);

    // The ad calls return no outcome themselves; scripts subscribe to these four events and
    // receive a success flag with a text. The text helpers PaidText and AmountText are not
    // exposed.
    Class<GoogleAdsSDK>(env, "Vantor.Sdk.GoogleAdsSDK")
        .Event("OnAdsLoadResult", &GoogleAdsSDK::OnAdsLoadResult)
        .Event("OnGetAdsRewardResult", &GoogleAdsSDK::OnGetAdsRewardResult)
        .Event("OnAdsPaidResult", &GoogleAdsSDK::OnAdsPaidResult)
        .Event("OnGetIdfaResult", &GoogleAdsSDK::OnGetIdfaResult)
        .Method("Initialize", &GoogleAdsSDK::Initialize)
        .Method("CreateAndLoadRewardedAd", &GoogleAdsSDK::CreateAndLoadRewardedAd)
        .Method("IsAdLoaded", &GoogleAdsSDK::IsAdLoaded)
        .Method("UserChoseToWatchAd", &GoogleAdsSDK::UserChoseToWatchAd)
        .Method("GetIdfaStr", &GoogleAdsSDK::GetIdfaStr);
}

}  // namespace

void RegisterEditionsBindings(LuaEnv& env) {
    RegisterPublisher(env);
    RegisterMaker(env);
    RegisterAdapters(env);
    Require(env, &RegisterVendorSdkBindings);
}
