#pragma once
// Push messages over the push-messaging service: once initialised, every message the service
// delivers (64 KiB at most; a longer one is dropped with a warning) is raised on
// OnMessageReceived, on the main thread. No edition makes one; the scripts may.
#include <cstddef>
#include <memory>
#include <string>

#include "services/IMessaging.h"

namespace Vantor::Sdk {

class PushMessaging : public IMessaging, public std::enable_shared_from_this<PushMessaging> {
public:
    static constexpr std::size_t kMaxMessageBytes = 64 * 1024;

    PushMessaging() = default;
    ~PushMessaging() override;
    PushMessaging(const PushMessaging&) = delete;
    PushMessaging& operator=(const PushMessaging&) = delete;

    StringEvent& OnMessageReceived() override { return _received; }
    // Subscribes to the service (once).
    void Initialize() override;
    // Unsubscribes; a later Initialize subscribes again.
    void OnDestroy() override;
    // Passes the user id to the service.
    void SetUserId(const std::string& userId) override;
    bool initialized() const { return _subscription != 0; }

private:
    StringEvent _received;
    int _subscription = 0;
};

}  // namespace Vantor::Sdk
