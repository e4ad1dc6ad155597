/*
 * Publishes the services to Lua: the value types first, then the interfaces, then the static
 * facade, and last the editions' own bindings. Most entries hand a C++ member straight to the
 * binder, which deals with the arguments. LogEvent is the exception: it reads the Lua stack
 * itself, because its C++ overload depends on the number and type of the arguments, and it uses
 * the two argument helpers to do so.
 */
#include "services/ServicesBindings.h"

#include <limits>

#include "platform/lua/Binder.h"
#include "services/EditionsBindings.h"
#include "services/GoogleAdsSDK.h"
#include "services/IMessaging.h"
#include "services/Provider.h"
#include "services/SdkMgr.h"
#include "services/UserInfo.h"

using namespace Engine::Lua;
using namespace Vantor::Sdk;

namespace {

// Turns a failed conversion into a bad-argument error that carries the stack index, so
// hand-written bindings can report which argument was wrong.
std::string StringArg(lua_State* L, int idx) {
    try {
        return Stack<std::string>::Get(L, idx);
    } catch (const ArgError& e) {
        ThrowBadArgument(idx, e.what());
    }
}

// An event value map: string keys; boolean, integer, number or string values.
EventValues ValuesArg(lua_State* L, int idx) {
    // idx must be an absolute stack index: the loop pushes keys and values, which would shift the
    // meaning of a negative one.
    EventValues out;
    int t = lua_type(L, idx);
    // A missing argument has type LUA_TNONE, which is below LUA_TNIL, so this one test covers both
    // nil and absent and gives an empty map.
    if (t <= LUA_TNIL) return out;
    if (t != LUA_TTABLE) ThrowBadArgument(idx, "table expected, got " + TypeNameAt(L, idx));
    // A nil key tells lua_next to start from the first entry.
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        // The type is checked before lua_tolstring, which would turn a number key into a string in
        // place and confuse the next lua_next.
        if (lua_type(L, -2) != LUA_TSTRING) ThrowBadArgument(idx, "string keys expected, got " + TypeNameAt(L, -2));
        size_t n;
        const char* k = lua_tolstring(L, -2, &n);
        // Copied with its length, so a key with embedded zero bytes stays whole; the pointer
        // belongs to Lua and must not be kept.
        std::string key(k, n);
        switch (lua_type(L, -1)) {
            case LUA_TBOOLEAN: out.emplace(key, static_cast<bool>(lua_toboolean(L, -1))); break;
            case LUA_TNUMBER:
                // The Lua subtype decides, not the value: 3 is stored as a 64-bit integer, 3.0 as
                // a double.
                if (lua_isinteger(L, -1)) out.emplace(key, static_cast<std::int64_t>(lua_tointeger(L, -1)));
                else out.emplace(key, static_cast<double>(lua_tonumber(L, -1)));
                break;
            case LUA_TSTRING: {
                size_t vn;
                const char* v = lua_tolstring(L, -1, &vn);
                out.emplace(key, std::string(v, vn));
                break;
            }
            default:
                ThrowBadArgument(idx, "value of '" + key + "': boolean, number or string expected, got " +
                                          TypeNameAt(L, -1));
        }
        // Removes the value but leaves the key, which lua_next needs to find the following entry.
        lua_pop(L, 1);
    }
    return out;
}

// LogEvent(name), LogEvent(name, values), LogEvent(name, parameterName, value): a Lua integer
// takes the 32-bit form when it fits and the 64-bit form otherwise, a float the double form,
// a string or nil the string form.
Pushed LogEvent(IAnalytics& self, lua_State* L) {
    // Index 1 is the object itself, so it is not counted: LogEvent("a", "b", 5) has 4 stack
    // entries and n is 3. An explicit nil does count, so a nil value still selects the
    // three-argument form.
    int n = lua_gettop(L) - 1;
    if (n < 1 || n > 3) throw std::runtime_error("invalid arguments to Vantor.Sdk.IAnalytics.LogEvent");
    std::string name = StringArg(L, 2);
    if (n == 1) {
        self.LogEvent(name);
    } else if (n == 2) {
        // LogEvent(name, nil) comes here too and logs with an empty map.
        self.LogEvent(name, ValuesArg(L, 3));
    } else {
        std::string parameter = StringArg(L, 3);
        // Tested before the general number case, since an integer also has type LUA_TNUMBER.
        // Numeric strings such as "5" are not converted and go to the string form.
        if (lua_isinteger(L, 4)) {
            lua_Integer v = lua_tointeger(L, 4);
            // Both limits are included: 2147483647 takes the 32-bit form, 2147483648 the 64-bit
            // one.
            if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
                self.LogEvent(name, parameter, static_cast<std::int32_t>(v));
            else
                self.LogEvent(name, parameter, static_cast<std::int64_t>(v));
        } else if (lua_type(L, 4) == LUA_TNUMBER) {
            self.LogEvent(name, parameter, static_cast<double>(lua_tonumber(L, 4)));
        } else if (lua_type(L, 4) == LUA_TSTRING) {
            self.LogEvent(name, parameter, std::optional<std::string>(StringArg(L, 4)));
        } else if (lua_type(L, 4) == LUA_TNIL) {
            // The empty optional keeps nil distinct from an empty string.
            self.LogEvent(name, parameter, std::optional<std::string>());
        } else {
            ThrowBadArgument(4, "number or string expected, got " + TypeNameAt(L, 4));
        }
    }
    // Nothing is left on the stack as a result for the script.
    return {0};
}

void RegisterTypes(LuaEnv& env) {
    // Scoped enum values don't convert to integers by themselves, hence the casts. A provider
    // added to the enum needs an entry here before scripts can use its name.
    Enum(env, "Vantor.Sdk.Provider",
         {{"Facebook", static_cast<lua_Integer>(Provider::Facebook)},
          {"Google", static_cast<lua_Integer>(Provider::Google)},
          {"Guest", static_cast<lua_Integer>(Provider::Guest)},
          {"Apple", static_cast<lua_Integer>(Provider::Apple)},
          {"Ulo", static_cast<lua_Integer>(Provider::Ulo)}});

    // Scripts can create a UserInfo, but its fields are bound as read-only, so a change means
    // making a new one.
    Class<UserInfo>(env, "Vantor.Sdk.UserInfo")
        .Constructor([](const std::string& displayName, const std::string& userId, const std::string& photoUrl,
                        bool isAnonymous) {
            return std::make_shared<UserInfo>(displayName, userId, photoUrl, isAnonymous);
        })
        .ReadOnlyField("DisplayName", &UserInfo::DisplayName)
        .ReadOnlyField("UserId", &UserInfo::UserId)
        .ReadOnlyField("PhotoUrl", &UserInfo::PhotoUrl)
        .ReadOnlyField("IsAnonymous", &UserInfo::IsAnonymous);
}

void RegisterInterfaces(LuaEnv& env) {
    // LogException goes through a lambda that fixes the script's form of the call to one text
    // argument.
    Class<ICrashlytics>(env, "Vantor.Sdk.ICrashlytics")
        .Method("Initialize", &ICrashlytics::Initialize)
        .Method("OnDestroy", &ICrashlytics::OnDestroy)
        .Method("SetUserId", &ICrashlytics::SetUserId)
        .Method("LogException", [](ICrashlytics& self, const std::string& msg) { self.LogException(msg); })
        .Method("Log", &ICrashlytics::Log)
        .Method("SetCustomKey", &ICrashlytics::SetCustomKey);

    Class<IAnalytics>(env, "Vantor.Sdk.IAnalytics")
        .Method("Initialize", &IAnalytics::Initialize)
        .Method("Start", &IAnalytics::Start)
        .Method("OnDestroy", &IAnalytics::OnDestroy)
        .Method("SetUserId", &IAnalytics::SetUserId)
        .Method("LogEvent", &LogEvent);

    // The reply handlers, from OnLoginSuccess to OnDeleteAccountFailed, are bound as well, so a
    // script can feed a reply to the auth directly, without going through the facade.
    Class<IAuth>(env, "Vantor.Sdk.IAuth")
        .Event("OnSignInResult", &IAuth::OnSignInResult)
        .Event("OnIdTokenChanged", &IAuth::OnIdTokenChanged)
        .Event("OnStateChanged", &IAuth::OnStateChanged)
        .Event("OnSurportResult", &IAuth::OnSurportResult)
        .Event("OnDeleteAccountResult", &IAuth::OnDeleteAccountResult)
        .Method("Initialize", &IAuth::Initialize)
        .Method("SignIn", &IAuth::SignIn)
        .Method("SignOut", &IAuth::SignOut)
        .Method("CustomSurport", &IAuth::CustomSurport)
        .Method("CanDeleteAccount", &IAuth::CanDeleteAccount)
        .Method("DeleteAccount", &IAuth::DeleteAccount)
        .Method("Reauthenticate", &IAuth::Reauthenticate)
        .Method("OnLoginSuccess", &IAuth::OnLoginSuccess)
        .Method("OnLoginFail", &IAuth::OnLoginFail)
        .Method("OnSurportComplete", &IAuth::OnSurportComplete)
        .Method("OnSurportError", &IAuth::OnSurportError)
        .Method("OnDeleteAccountSuccess", &IAuth::OnDeleteAccountSuccess)
        .Method("OnDeleteAccountFailed", &IAuth::OnDeleteAccountFailed)
        .Method("OnDestroy", &IAuth::OnDestroy);

    Class<IMessaging>(env, "Vantor.Sdk.IMessaging")
        .Event("OnMessageReceived", &IMessaging::OnMessageReceived)
        .Method("Initialize", &IMessaging::Initialize)
        .Method("OnDestroy", &IMessaging::OnDestroy)
        .Method("SetUserId", &IMessaging::SetUserId);

    // The three services are getters, so a script asks the edition for them on each read.
    Class<ISdk>(env, "Vantor.Sdk.ISdk")
        .Getter("crashlytics", &ISdk::crashlytics)
        .Getter("analytics", &ISdk::analytics)
        .Getter("auth", &ISdk::auth)
        .Event("OnInitResult", &ISdk::OnInitResult)
        .Getter("initialized", &ISdk::initialized)
        .Method("Initialize", &ISdk::Initialize)
        .Method("SetUserId", &ISdk::SetUserId)
        .Method("OnInitComplete", &ISdk::OnInitComplete)
        .Method("OnInitFail", &ISdk::OnInitFail)
        .Method("OnDestroy", &ISdk::OnDestroy);
}

void RegisterFacade(LuaEnv& env) {
    // Registered without members: scripts can hold the adapter they get from the facade, but this
    // registration gives them nothing to call on it.
    Class<GoogleAdsSDK>(env, "Vantor.Sdk.GoogleAdsSDK");
    // The getter for inst gives nil for a component that is no longer alive, even while the C++
    // static still holds it. The other statics are bound by address; for those declared as
    // references, that is the address of the heap object behind them, so Lua and C++ share one
    // value. The Java handles and ResetForTests are left out of the script API.
    Class<SdkMgr>(env, "Vantor.Sdk.SdkMgr")
        .StaticProperty(
            "inst", []() -> std::shared_ptr<SdkMgr> { return SdkMgr::inst && SdkMgr::inst->IsAlive() ? SdkMgr::inst : nullptr; },
            [](std::shared_ptr<SdkMgr> v) { SdkMgr::inst = std::move(v); })
        .StaticField("current", &SdkMgr::current)
        .StaticField("googleAdsSDK", &SdkMgr::googleAdsSDK)
        .StaticField("SceneNodeName", &SdkMgr::SceneNodeName)
        .StaticField("fireBaseIsOver", &SdkMgr::fireBaseIsOver)
        .StaticField("hasGooglePlay", &SdkMgr::hasGooglePlay)
        .Static("CreateULOSdk", &SdkMgr::CreateULOSdk)
        .Static("CreateFBSDK", &SdkMgr::CreateFBSDK)
        .Static("CreateGoogleAdsSDK", &SdkMgr::CreateGoogleAdsSDK)
        .Static("GetOSVersion", &SdkMgr::GetOSVersion)
        .Static("GetDeviceId", &SdkMgr::GetDeviceId)
        .Static("GetInstallId", &SdkMgr::GetInstallId)
        .Static("GetChannel", &SdkMgr::GetChannel)
        .Static("GetCPUName", &SdkMgr::GetCPUName)
        .Static("GetGPUName", &SdkMgr::GetGPUName)
        .Static("CanDeletAccount", &SdkMgr::CanDeletAccount)
        .Static("setFireBaseState", &SdkMgr::setFireBaseState)
        .Static("setGooglePlayState", &SdkMgr::setGooglePlayState)
        .Static("Destroy", &SdkMgr::Destroy)
        .Method("OnInitComplete", &SdkMgr::OnInitComplete)
        .Method("OnInitFail", &SdkMgr::OnInitFail)
        .Method("OnLoginSuccess", &SdkMgr::OnLoginSuccess)
        .Method("OnLoginFail", &SdkMgr::OnLoginFail)
        .Method("OnSurportComplete", &SdkMgr::OnSurportComplete)
        .Method("OnSurportError", &SdkMgr::OnSurportError)
        .Method("OnDeleteAccountSuccess", &SdkMgr::OnDeleteAccountSuccess)
        .Method("OnDeleteAccountFailed", &SdkMgr::OnDeleteAccountFailed)
        .Method("OnRequestCountrySuccess", &SdkMgr::OnRequestCountrySuccess)
        .Method("OnRequestCountryFail", &SdkMgr::OnRequestCountryFail);
}

}  // namespace

// A new interface or facade member belongs in the matching helper above; the editions' bindings
// come last, after the interfaces are registered.
void RegisterServicesBindings(LuaEnv& env) {
    RegisterTypes(env);
    RegisterInterfaces(env);
    RegisterFacade(env);
    Require(env, &RegisterEditionsBindings);
}
