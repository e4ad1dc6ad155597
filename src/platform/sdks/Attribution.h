#pragma once
// The install-attribution client, the platform-services check, the push-token source and the
// push messages, as stand-ins. The attribution client records what it receives (the latest 1000 events); the
// check answers its scripted status on the main thread; push tokens are raised on the main
// thread to the token event's handlers.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"

namespace Engine::Sdks {

class Attribution {
public:
    using Values = std::map<std::string, std::string>;
    struct SentEvent {
        std::string name;
        Values values;
        bool operator==(const SentEvent&) const = default;
    };
    struct Record {
        int inits = 0;
        std::string devKey;
        std::optional<std::string> appId;
        int starts = 0;
        std::optional<std::string> customerId;
        Values additionalData;
        std::vector<SentEvent> events;
        std::vector<std::string> uninstallTokens;
    };

    static void Init(const std::string& devKey, const std::optional<std::string>& appId);
    static void Start();
    static void SetCustomerId(const std::string& id);
    static void SetExtraData(const Values& data);
    static void Send(const std::string& name, const Values& values);
    // This install's attribution id.
    static std::string AttributionId();
    static void SetUninstallToken(const std::string& token);

    static Record record();
    static void ResetForTests();
};

enum class ServicesStatus { Available, Missing, Disabled, Outdated, Failed };
// "available", "missing", "disabled", "outdated", "failed".
const char* ServicesStatusName(ServicesStatus status);

// Whether the platform services the others need are present and usable.
class ServicesCheck {
public:
    struct Answer {
        ServicesStatus status = ServicesStatus::Available;
        double latency = 0;
        bool silent = false;  // never answers
    };
    // done(status) runs on the main thread after the scripted latency.
    static void Run(std::function<void(ServicesStatus)> done);
    static void Script(Answer answer);  // the next runs' answer
    static int runs();
    static void ResetForTests();
};

// The push-messaging service's token source.
class PushTokens {
public:
    // (token)
    static Event<std::string>& NewToken();
    // Raises NewToken on the main thread in the loop's posted-call phase.
    static void Deliver(std::string token);
    static void ResetForTests();
};

// The push-messaging service's messages to this install.
class PushMessages {
public:
    // (message text)
    static Event<std::string>& NewMessage();
    // Raises NewMessage on the main thread in the loop's posted-call phase.
    static void Deliver(std::string text);
    // The user id the service was last given (none at first).
    static void SetUserId(const std::string& userId);
    static std::optional<std::string> userId();
    static void ResetForTests();
};

}  // namespace Engine::Sdks
