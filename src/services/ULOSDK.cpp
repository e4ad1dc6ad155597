/*
 * Drives the publisher's Java SDK for start-up, sign-in and support. Such a request checks the
 * activity and the Java class, then posts a task to the UI thread whose listener names the reply
 * methods; the reply later enters through an On... method, which raises the matching event. When a
 * request cannot be posted, that event is raised at once with the reason. Initialize comes first:
 * it makes the services and looks up the class that the Query getters need.
 */
#include "services/ULOSDK.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "platform/engine/PlatformLog.h"
#include "platform/java/DeviceInfo.h"
#include "platform/java/PublisherSdk.h"
#include "services/SdkMgr.h"
#include "services/Secrets.h"

namespace Vantor::Sdk {

using Engine::PlatformLog;
using Engine::Java::JavaBridge;
using Engine::Java::JavaClass;
using Engine::Java::JavaException;
using Engine::Java::JavaInstance;
using Engine::Java::JavaRunnable;
using Engine::Java::PublisherSdk;

namespace {

// Country replies longer than this are kept as text but not parsed.
constexpr size_t kMaxCountryJson = 64 * 1024;

// Looks a class up once; a failure is logged and leaves the handle empty (tried again next time).
bool LookUp(std::shared_ptr<JavaClass>& handle, const char* name, std::string* error = nullptr) {
    if (handle && handle->IsValid()) return true;
    try {
        handle = std::make_shared<JavaClass>(name);
        return true;
    } catch (const JavaException& e) {
        handle.reset();
        PlatformLog::Warning(std::string("ULOSDK: ") + name + " is not available: " + e.what());
        if (error) *error = e.what();
        return false;
    }
}

// Posts a task to the UI thread through the activity. A Java failure inside the task is
// logged and answered with the failure reply, so the scripts are never left waiting.
bool PostToUiThread(const std::shared_ptr<JavaInstance>& activity, const std::string& failureMethod,
                    std::function<void(const std::string& nodeName)> task, std::string* error) {
    // The node name is copied now, on the calling thread, so the task and its failure reply use
    // the same name even if SceneNodeName changes before the UI thread runs them.
    std::string nodeName = SdkMgr::SceneNodeName;
    auto run = [nodeName, failureMethod, task = std::move(task)] {
        try {
            task(nodeName);
        } catch (const JavaException& e) {
            PlatformLog::Error(std::string("ULOSDK: a UI-thread call failed: ") + e.what());
            JavaBridge::SendToObject(nodeName, failureMethod, e.what());
        }
    };
    try {
        activity->Call("runOnUiThread", JavaRunnable::Make(std::move(run)));
        // True means only that the task was queued; what the task achieves arrives later as a
        // reply.
        return true;
    } catch (const JavaException& e) {
        PlatformLog::Error(std::string("ULOSDK: cannot post to the UI thread: ") + e.what());
        *error = e.what();
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------- ULOAuth

void ULOAuth::Initialize() { LookUp(loginManager, PublisherSdk::LoginClass); }

void ULOAuth::SignIn(std::int32_t loginType) { PostLogin(loginType, false); }

// Type 5 with the guest flag takes a different Java call from SignIn(5): the flag is tested first
// and that call also passes the activity, while SignIn(5) reaches the last branch without it.
void ULOAuth::GuestLogin() { PostLogin(5, true); }

void ULOAuth::PostLogin(std::int32_t loginType, bool guest) {
    auto activity = SdkMgr::currentActivity;
    if (!activity) {
        _signIn(false, std::string(kNoActivity));
        return;
    }
    std::string error;
    if (!LookUp(loginManager, PublisherSdk::LoginClass, &error)) {
        _signIn(false, error);
        return;
    }
    // The task holds its own copies of the activity and the class handle and does not capture
    // this, so it stays valid if the ULOAuth object is gone or loginManager has been replaced when
    // it runs.
    auto manager = loginManager;
    auto task = [activity, manager, loginType, guest](const std::string& nodeName) {
        JavaInstance listener(PublisherSdk::LoginListenerClass, nodeName, "OnLoginSuccess", "OnLoginFail");
        if (guest) {
            PlatformLog::Info("guest = 5");
            manager->CallStatic("login", JavaInstance(PublisherSdk::IntegerClass, 5), *activity, listener);
        } else if (loginType < 0) {
            manager->CallStatic("autoLogin", *activity, listener);
        } else {
            manager->CallStatic("login", JavaInstance(PublisherSdk::IntegerClass, loginType), listener);
        }
    };
    if (!PostToUiThread(activity, "OnLoginFail", std::move(task), &error)) _signIn(false, error);
}

// Runs logout directly on the calling thread and raises no event: without an activity or the class
// it just returns, and a Java failure is only logged.
void ULOAuth::SignOut() {
    auto activity = SdkMgr::currentActivity;
    if (!activity || !LookUp(loginManager, PublisherSdk::LoginClass)) return;
    try {
        loginManager->CallStatic("logout", *activity);
    } catch (const JavaException& e) {
        PlatformLog::Error(std::string("ULOSDK: logout failed: ") + e.what());
    }
}

void ULOAuth::CustomSurport(const std::string& roleName, const std::string& level, const std::string& guild,
                            const std::string& serverId, const std::string& content) {
    std::string error;
    // The lookup comes before the activity check, so the class is kept even when there is no
    // activity; the missing activity is then reported ahead of a lookup error.
    bool found = LookUp(nxsdk, PublisherSdk::SdkClass, &error);
    PlatformLog::Info("CustomSurport");
    auto activity = SdkMgr::currentActivity;
    if (!activity) {
        _support(false, std::string(kNoActivity));
        return;
    }
    if (!found) {
        _support(false, error);
        return;
    }
    auto sdk = nxsdk;
    auto task = [activity, sdk, roleName, level, guild, serverId, content](const std::string& nodeName) {
        JavaInstance listener(PublisherSdk::SupportListenerClass, nodeName, "OnSurportComplete", "OnSurportError");
        JavaInstance info(PublisherSdk::SupportInfoClass);
        info.Call("setRoleName", roleName);
        info.Call("setLevel", level);
        info.Call("setGuild", guild);
        info.Call("setServerId", serverId);
        info.Call("setContent", content);
        PlatformLog::Info("NXSDK.CallStatic showCustomerSuppport");
        sdk->CallStatic("showCustomerSuppport", *activity, info, listener);
    };
    if (!PostToUiThread(activity, "OnSurportError", std::move(task), &error)) _support(false, error);
}

void ULOAuth::OnLoginSuccess(const std::string& info) {
    // Remembered before the event is raised, so that listeners already run with the login info
    // known to Secrets.
    Secrets::Remember(info);
    _signIn(true, info);
}
void ULOAuth::OnLoginFail(const std::string& err) { _signIn(false, err); }
void ULOAuth::OnSurportComplete(const std::string& /*result*/) { _support(true, std::string("Surport success")); }
void ULOAuth::OnSurportError(const std::string& result) { _support(false, result); }
void ULOAuth::OnDeleteAccountSuccess(const std::string& result) { _delete(true, result); }
void ULOAuth::OnDeleteAccountFailed(const std::string& result) { _delete(false, result); }

// ---------------------------------------------------------------- ULOSDK

void ULOSDK::Initialize() {
    if (_initialized) {
        _initResult(true, kNoText);
        return;
    }
    if (_initialising) return;

    // LookUp writes the error only on failure, so text from an earlier attempt would otherwise
    // remain.
    _lookupError.clear();
    bool found = LookUp(nxsdk, PublisherSdk::SdkClass, &_lookupError);
    LookUp(nxsdkUtils, PublisherSdk::UtilsClass);
    LookUp(utils, PublisherSdk::SdkUtilsClass);

    auto activity = SdkMgr::currentActivity;
    // With an activity and the class found this is empty, and PostToUiThread fills it if the
    // posting fails.
    std::string failure = !activity ? std::string(kNoActivity) : _lookupError;
    if (activity && found) {
        auto sdk = nxsdk;
        auto task = [activity, sdk](const std::string& nodeName) {
            JavaInstance listener(PublisherSdk::InitListenerClass, nodeName, "OnInitComplete", "OnInitFail");
            JavaInstance list(PublisherSdk::ListClass);
            sdk->CallStatic("INIT", *activity, list, listener);
        };
        _initialising = PostToUiThread(activity, "OnInitFail", std::move(task), &failure);
    }

    // Made once, even when the SDK itself cannot start, and before the failure below is raised, so
    // its listeners can already use the services.
    if (!_auth) {
        _auth = std::make_shared<ULOAuth>();
        _analytics = std::make_shared<AppsFlyerAnalytics>();
        _crashlytics = std::make_shared<FirebaseCrashlytics>();
        _auth->Initialize();
        _analytics->Initialize();
        _crashlytics->Initialize();
    }

    if (!_initialising) {
        sdkInitSuccess = false;
        _initResult(false, failure);
    }
}

// Scripts can set the count: it stops at the largest value instead of overflowing.
void ULOSDK::CountInitialisation() {
    if (initializedCount < std::numeric_limits<std::int32_t>::max()) ++initializedCount;
}

void ULOSDK::OnInitComplete(const std::string& json) {
    sdkInitSuccess = true;
    userInfo = json;
    CountInitialisation();
    FinishInitialisation();
}

void ULOSDK::OnInitFail(const std::string& msg) {
    sdkInitSuccess = false;
    userInfo = msg;
    CountInitialisation();
    FinishInitialisation();
}

// Both flags change before the event is raised, so listeners that ask see the start-up as
// finished.
void ULOSDK::FinishInitialisation() {
    _initialising = false;
    _initialized = true;
    _initResult(sdkInitSuccess, userInfo);
}

// Drops the listeners and both flags but keeps the services and class handles, so a later
// Initialize posts again and reuses them.
void ULOSDK::OnDestroy() {
    _initialized = false;
    _initialising = false;
    _initResult.Clear();
}

// Keeps the raw text and marks success before parsing, so a reply that is too long or malformed
// still counts; it just leaves the three country fields as they were.
void ULOSDK::OnRequestCountrySuccess(const std::string& json) {
    countryJson = json;
    countryInitSuccess = true;
    if (json.size() > kMaxCountryJson) return;
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return;
    // Checked for the whole object before any copy, since get<std::string> throws on another type:
    // {"country_code":"KR","n":1} changes no field, not even the code.
    for (const auto& [key, value] : doc.items())
        if (!value.is_string()) return;
    auto copy = [&doc](const char* key, std::string& into) {
        if (auto it = doc.find(key); it != doc.end()) into = it->get<std::string>();
    };
    copy("country_code", countryCode);
    copy("country_login", countryLogin);
    copy("country_name", countryName);
}

void ULOSDK::OnRequestCountryFail(const std::string& /*json*/) { countryInitSuccess = false; }

// A JavaException from the call is not caught here, so callers can meet it as well as the
// runtime_error.
std::string ULOSDK::Query(const char* method) {
    if (!nxsdkUtils || !nxsdkUtils->IsValid())
        throw std::runtime_error(std::string("ULOSDK.") + method + ": NXSDKUtils has not been looked up (call Initialize first)");
    return nxsdkUtils->CallStatic<std::optional<std::string>>(method).value_or("");
}

std::string ULOSDK::GetAdvertisingId() { return Query("GetAdvertisingId"); }
std::string ULOSDK::GetDeviceId() { return Query("GetDeviceId"); }
std::string ULOSDK::GetDeviceName() { return Query("GetDeviceName"); }
std::string ULOSDK::GetCountry() { return Query("GetCountry"); }
std::string ULOSDK::GetTwoLetterISORegionName() { return Engine::DeviceInfo::region(); }

}  // namespace Vantor::Sdk
