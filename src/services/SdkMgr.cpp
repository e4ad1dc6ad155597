/*
 * Gives the scripts static functions to create an edition and query the device, and passes replies
 * from the Java side on to whichever edition is current. A reply arrives at ReceiveJavaMessage as
 * a method name and a text, is looked up in a table and goes through the matching handler to the
 * edition or its auth. Awake makes the component the live one and records its object's name;
 * OnDestroy undoes this and ends the edition. The statics are shared by all of these, so replacing
 * the current edition redirects every later reply.
 */
#include "services/SdkMgr.h"

#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/PlatformLog.h"
#include "platform/java/AndroidPlayer.h"
#include "platform/java/AndroidUtil.h"
#include "platform/java/DeviceInfo.h"
#include "services/GoogleAdsSDK.h"
#include "services/PellumSDK.h"
#include "services/ULOSDK.h"

namespace Vantor::Sdk {

using Engine::Application;
using Engine::PlatformKind;
using Engine::Java::JavaClass;
using Engine::Java::JavaInstance;
using Engine::Java::JavaObject;

// Never destroyed: editions may hold script handlers and Java handles until the process ends.
std::shared_ptr<SdkMgr>& SdkMgr::inst = *new std::shared_ptr<SdkMgr>;
std::shared_ptr<ISdk>& SdkMgr::current = *new std::shared_ptr<ISdk>;
std::shared_ptr<GoogleAdsSDK>& SdkMgr::googleAdsSDK = *new std::shared_ptr<GoogleAdsSDK>;
std::string& SdkMgr::SceneNodeName = *new std::string("MainCamera");
bool SdkMgr::fireBaseIsOver = false;
bool SdkMgr::hasGooglePlay = false;
std::shared_ptr<JavaClass>& SdkMgr::androidUtil = *new std::shared_ptr<JavaClass>;
std::shared_ptr<JavaClass>& SdkMgr::playerClass = *new std::shared_ptr<JavaClass>;
std::shared_ptr<JavaInstance>& SdkMgr::currentActivity = *new std::shared_ptr<JavaInstance>;
std::shared_ptr<JavaInstance>& SdkMgr::context = *new std::shared_ptr<JavaInstance>;

namespace {

// Kept apart from currentActivity, because a lookup can succeed and still find no activity;
// testing the pointer would then repeat the lookup.
bool g_activityLookedUp = false;

bool OnAndroid() { return Application::platform() == PlatformKind::Android; }

// The helper class handle, made again when the bridge session it was made in has ended.
JavaClass& AndroidUtilClass() {
    // A handle can be present and yet no longer valid, so both cases are tested before it is used.
    // Callers should fetch the class through here each time and not keep the reference.
    if (!SdkMgr::androidUtil || !SdkMgr::androidUtil->IsValid())
        SdkMgr::androidUtil = std::make_shared<JavaClass>(Engine::Java::AndroidUtil::ClassName);
    return *SdkMgr::androidUtil;
}

// A text query on the helper class; Java null reads as "".
std::string AndroidUtilText(const char* method) {
    // The optional return type is what lets a Java null come back as a value that can be replaced
    // by an empty text.
    return AndroidUtilClass().CallStatic<std::optional<std::string>>(method).value_or("");
}

void LookUpActivity() {
    // Results are gathered in locals and moved to the statics only once every call has succeeded.
    // A Java exception therefore leaves the old handles and the flag untouched, and the next Awake
    // on Android tries again.
    try {
        auto player = std::make_shared<JavaClass>(Engine::Java::AndroidPlayer::ClassName);
        std::shared_ptr<JavaInstance> activity, appContext;
        // The context is asked of the activity, so without an activity both stay empty, and this
        // still counts as a finished lookup.
        if (JavaObject a = player->GetStatic<JavaObject>("currentActivity")) {
            activity = std::make_shared<JavaInstance>(a);
            if (JavaObject c = activity->Call<JavaObject>("getApplicationContext"))
                appContext = std::make_shared<JavaInstance>(c);
        }
        SdkMgr::playerClass = std::move(player);
        SdkMgr::currentActivity = std::move(activity);
        SdkMgr::context = std::move(appContext);
        g_activityLookedUp = true;
    } catch (const Engine::Java::JavaException& e) {
        Engine::PlatformLog::Error(std::string("SdkMgr: no current activity: ") + e.what());
    }
}

std::shared_ptr<IAuth> CurrentAuth() { return SdkMgr::current ? SdkMgr::current->auth() : nullptr; }

using Reply = void (SdkMgr::*)(const std::string&);
// The names must match the method names sent by the Java side exactly, including the spelling
// "Surport". A new reply needs a handler and a row here, or ReceiveJavaMessage returns false for
// it.
constexpr std::pair<const char*, Reply> kReplies[] = {
    {"OnInitComplete", &SdkMgr::OnInitComplete},
    {"OnInitFail", &SdkMgr::OnInitFail},
    {"OnLoginSuccess", &SdkMgr::OnLoginSuccess},
    {"OnLoginFail", &SdkMgr::OnLoginFail},
    {"OnSurportComplete", &SdkMgr::OnSurportComplete},
    {"OnSurportError", &SdkMgr::OnSurportError},
    {"OnDeleteAccountSuccess", &SdkMgr::OnDeleteAccountSuccess},
    {"OnDeleteAccountFailed", &SdkMgr::OnDeleteAccountFailed},
    {"OnRequestCountrySuccess", &SdkMgr::OnRequestCountrySuccess},
    {"OnRequestCountryFail", &SdkMgr::OnRequestCountryFail},
};

}  // namespace

// ---------------------------------------------------------------- editions

std::shared_ptr<ISdk> SdkMgr::CreateULOSdk() {
    // The edition is only made current here; unlike the ads adapter below, it is not initialised.
    current = std::make_shared<ULOSDK>();
    return current;
}

std::shared_ptr<ISdk> SdkMgr::CreateFBSDK() {
    current = std::make_shared<PellumSDK>();
    return current;
}

std::shared_ptr<GoogleAdsSDK> SdkMgr::CreateGoogleAdsSDK() {
    auto ads = std::make_shared<GoogleAdsSDK>();
    // Stored before Initialize runs, so code reached from there already finds the adapter in the
    // static.
    googleAdsSDK = ads;
    ads->Initialize();
    return ads;
}

// ---------------------------------------------------------------- device queries

std::string SdkMgr::GetOSVersion() {
    if (!OnAndroid()) return "pc";
    // If the helper returns 33, the result is "android 33".
    return "android " + std::to_string(AndroidUtilClass().CallStatic<std::int32_t>("GetAndroidVersion"));
}

std::string SdkMgr::GetDeviceId() {
    if (!OnAndroid()) return Engine::DeviceInfo::deviceId();
    return AndroidUtilText("GetDeviceUuid");
}

std::string SdkMgr::GetInstallId() {
    if (!OnAndroid()) return Engine::DeviceInfo::deviceId();
    return AndroidUtilText("GetInstallId");
}

std::string SdkMgr::GetChannel() {
    switch (Application::platform()) {
        case PlatformKind::Android: return "android";
        case PlatformKind::IPhone: return "ios";
        default: return "window";
    }
}

std::string SdkMgr::GetCPUName() {
    if (!OnAndroid()) return Engine::DeviceInfo::cpuName();
    return AndroidUtilText("GetCPUName");
}

std::string SdkMgr::GetGPUName() { return Engine::DeviceInfo::gpuName(); }

// ---------------------------------------------------------------- other statics

bool SdkMgr::CanDeletAccount() {
    auto auth = CurrentAuth();
    return auth && auth->CanDeleteAccount();
}

void SdkMgr::setFireBaseState(bool value) { fireBaseIsOver = value; }
void SdkMgr::setGooglePlayState(bool value) { hasGooglePlay = value; }
void SdkMgr::Destroy() {}

// ---------------------------------------------------------------- Java replies

void SdkMgr::OnInitComplete(const std::string& json) {
    // The local copy keeps the edition alive through the call, even if a handler run by it
    // replaces or clears current.
    if (auto sdk = current) sdk->OnInitComplete(json);
}
void SdkMgr::OnInitFail(const std::string& msg) {
    if (auto sdk = current) sdk->OnInitFail(msg);
}
void SdkMgr::OnLoginSuccess(const std::string& info) {
    if (auto auth = CurrentAuth()) auth->OnLoginSuccess(info);
}
void SdkMgr::OnLoginFail(const std::string& err) {
    if (auto auth = CurrentAuth()) auth->OnLoginFail(err);
}
void SdkMgr::OnSurportComplete(const std::string& result) {
    if (auto auth = CurrentAuth()) auth->OnSurportComplete(result);
}
void SdkMgr::OnSurportError(const std::string& result) {
    if (auto auth = CurrentAuth()) auth->OnSurportError(result);
}
void SdkMgr::OnDeleteAccountSuccess(const std::string& result) {
    if (auto auth = CurrentAuth()) auth->OnDeleteAccountSuccess(result);
}
void SdkMgr::OnDeleteAccountFailed(const std::string& result) {
    if (auto auth = CurrentAuth()) auth->OnDeleteAccountFailed(result);
}
void SdkMgr::OnRequestCountrySuccess(const std::string& json) {
    // The cast gives null both for no edition and for an edition of another type, so one test
    // covers both.
    if (auto publisher = std::dynamic_pointer_cast<ULOSDK>(current)) publisher->OnRequestCountrySuccess(json);
}
void SdkMgr::OnRequestCountryFail(const std::string& json) {
    if (auto publisher = std::dynamic_pointer_cast<ULOSDK>(current)) publisher->OnRequestCountryFail(json);
}

bool SdkMgr::ReceiveJavaMessage(const std::string& method, const std::string& text) {
    // Returns true once a name matches, even if the handler then drops the text for want of an
    // edition; false means only that the name is unknown.
    for (const auto& [name, reply] : kReplies) {
        if (method == name) {
            (this->*reply)(text);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- life cycle

void SdkMgr::Awake() {
    // shared_from_this yields a pointer to a base type, hence the cast. A newer component simply
    // takes the place of an older one.
    inst = std::static_pointer_cast<SdkMgr>(shared_from_this());
    SceneNodeName = sceneObject()->name();
    if (OnAndroid() && !g_activityLookedUp) LookUpActivity();
}

void SdkMgr::OnDestroy() {
    // Only the live component ends the edition: an older one destroyed after its successor
    // was created leaves the successor's edition alone.
    if (inst.get() != this) return;
    inst.reset();
    // Both statics are cleared before the edition is told to end, so a reply or query made during
    // its OnDestroy finds no current edition. The local pointer keeps it alive until that call
    // returns.
    auto edition = std::exchange(current, nullptr);
    if (edition) edition->OnDestroy();
}

// Drops the references without calling OnDestroy on the edition or the component.
void SdkMgr::ResetForTests() {
    inst.reset();
    current.reset();
    googleAdsSDK.reset();
    SceneNodeName = "MainCamera";
    fireBaseIsOver = false;
    hasGooglePlay = false;
    androidUtil.reset();
    playerClass.reset();
    currentActivity.reset();
    context.reset();
    g_activityLookedUp = false;
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Vantor::Sdk::SdkMgr", Engine::ResetRegistry::Stage::System,
                                             &SdkMgr::ResetForTests);
}  // namespace

}  // namespace Vantor::Sdk
