#pragma once
// The publisher's Android login SDK and the makers' Java classes around it, as fakes:
//   "NXSDK"        static "INIT"(activity, ArrayList, NxInitListener) and
//                  "showCustomerSuppport"(activity, CustomerSupportInfo, NxCustomerSupportListener),
//                  both to be called on the UI thread;
//   "NxLoginManager" static "autoLogin"(activity, NxLoginListener), "login"(Integer, NxLoginListener),
//                  "login"(Integer, activity, NxLoginListener) (UI thread) and "logout"(activity);
//   "NXSDKUtils"   static "GetAdvertisingId", "GetDeviceId", "GetDeviceName", "GetCountry" -> String;
//   "Utils"        no members;
//   "NxInitListener", "NxLoginListener", "NxCustomerSupportListener": made with (object name,
//                  success method, failure method); "succeed"(String) and "fail"(String) send
//                  that method with the text to the named engine object;
//   "CustomerSupportInfo": "setRoleName", "setLevel", "setGuild", "setServerId", "setContent";
//   "java.util.ArrayList" ("add", "size") and "java.lang.Integer" ("intValue").
// A call with the wrong arguments, or a UI-thread call made on another thread, throws
// JavaException as a device would. Each asynchronous call takes the next scripted outcome of
// its operation and answers from the vendor thread after its latency: success calls the
// listener's "succeed" with the text, cancel and error call "fail" (an error with its text,
// a cancel with "cancel"), silence never answers.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/java/JavaBridge.h"
#include "platform/sdks/Outcome.h"

namespace Engine::Java {

class PublisherSdk {
public:
    static constexpr const char* SdkClass = "NXSDK";
    static constexpr const char* UtilsClass = "NXSDKUtils";
    static constexpr const char* SdkUtilsClass = "Utils";
    static constexpr const char* LoginClass = "NxLoginManager";
    static constexpr const char* InitListenerClass = "NxInitListener";
    static constexpr const char* LoginListenerClass = "NxLoginListener";
    static constexpr const char* SupportListenerClass = "NxCustomerSupportListener";
    static constexpr const char* SupportInfoClass = "CustomerSupportInfo";
    static constexpr const char* ListClass = "java.util.ArrayList";
    static constexpr const char* IntegerClass = "java.lang.Integer";

    // What the helper's queries answer (null: the helper returns nothing).
    struct Device {
        std::optional<std::string> advertisingId;
        std::optional<std::string> deviceId;
        std::optional<std::string> deviceName;
        std::optional<std::string> country;
    };
    static Device DefaultDevice();

    // Every class above, as the bridge registers them by default.
    static std::vector<std::shared_ptr<FakeJavaClass>> MakeClasses();
    // The helper class answering from these settings (to register in place of the default).
    static std::shared_ptr<FakeJavaClass> MakeUtilsClass(const Device& device);

    // The scripted outcomes of "INIT", of the three logins and of "showCustomerSuppport".
    static Sdks::Script<Sdks::Outcome>& initScript();
    static Sdks::Script<Sdks::Outcome>& loginScript();
    static Sdks::Script<Sdks::Outcome>& supportScript();

    // A message the SDK sends on its own ("OnRequestCountrySuccess", "OnDeleteAccountFailed",
    // ...), to the object named by the latest listener ("MainCamera" before any).
    static void SendUnprompted(const std::string& method, const std::string& text, double latency = 0);

    // "logout" calls so far.
    static int logouts();

    // Default outcomes, nothing queued, no logouts, no listener seen (tests).
    static void ResetForTests();
};

}  // namespace Engine::Java
