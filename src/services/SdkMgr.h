#pragma once
// The platform-services facade: the scripts choose an edition, query the device, and the
// component on the application's object takes the Java side's replies and hands them to the
// current edition. Everything here runs on the main thread.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/java/JavaBridge.h"
#include "services/ISdk.h"

namespace Vantor::Sdk {

class GoogleAdsSDK;

class SdkMgr : public Engine::Behaviour, public Engine::Java::JavaMessageReceiver {
public:
    // The live component, or none.
    static std::shared_ptr<SdkMgr>& inst;
    // The current edition, or none.
    static std::shared_ptr<ISdk>& current;
    // The rewarded-ad adapter, or none.
    static std::shared_ptr<GoogleAdsSDK>& googleAdsSDK;
    // The address of every Java reply: "MainCamera" until the component is created, then
    // the name of its object.
    static std::string& SceneNodeName;
    // The platform-services dependency check has finished; its outcome.
    static bool fireBaseIsOver;
    static bool hasGooglePlay;

    // Not exported. The makers' helper class, made on first use; the engine's Java player
    // class, the current activity and its application context, looked up on Android when
    // the first component is created (empty elsewhere, or without an activity).
    static std::shared_ptr<Engine::Java::JavaClass>& androidUtil;
    static std::shared_ptr<Engine::Java::JavaClass>& playerClass;
    static std::shared_ptr<Engine::Java::JavaInstance>& currentActivity;
    static std::shared_ptr<Engine::Java::JavaInstance>& context;

    // Edition creation: makes the edition current and returns it.
    static std::shared_ptr<ISdk> CreateULOSdk();
    static std::shared_ptr<ISdk> CreateFBSDK();
    // Makes the rewarded-ad adapter, keeps it in googleAdsSDK and initialises it.
    static std::shared_ptr<GoogleAdsSDK> CreateGoogleAdsSDK();

    // Device queries; on Android direct calls on the makers' helper class.
    static std::string GetOSVersion();
    static std::string GetDeviceId();
    static std::string GetInstallId();
    static std::string GetChannel();
    static std::string GetCPUName();
    static std::string GetGPUName();

    // The current edition's auth.CanDeleteAccount(); false without an edition or its auth.
    static bool CanDeletAccount();
    static void setFireBaseState(bool value);
    static void setGooglePlayState(bool value);
    static void Destroy();

    // Java replies, routed to the current edition; dropped when there is none (or, for the
    // auth replies, when it has no auth yet).
    void OnInitComplete(const std::string& json);
    void OnInitFail(const std::string& msg);
    void OnLoginSuccess(const std::string& info);
    void OnLoginFail(const std::string& err);
    void OnSurportComplete(const std::string& result);
    void OnSurportError(const std::string& result);
    void OnDeleteAccountSuccess(const std::string& result);
    void OnDeleteAccountFailed(const std::string& result);
    // For the publisher edition only; ignored while another edition is current.
    void OnRequestCountrySuccess(const std::string& json);
    void OnRequestCountryFail(const std::string& json);

    bool ReceiveJavaMessage(const std::string& method, const std::string& text) override;

    void Awake() override;
    void OnDestroy() override;

    // Every static back to its start value, the activity to be looked up again (tests).
    static void ResetForTests();
};

}  // namespace Vantor::Sdk
