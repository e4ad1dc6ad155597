#pragma once
// The editions' script API: Vantor.Sdk.ULOSDK, ULOAuth, PellumSDK, VantorAuth,
// AppsFlyerAnalytics, FirebaseCrashlytics and GoogleAdsSDK (after the interfaces), and the
// stand-ins' controls (Engine.Sdks).
namespace Engine::Lua {
class LuaEnv;
}

void RegisterEditionsBindings(Engine::Lua::LuaEnv& env);
