/*
 * Declares the push message service, whose received-message event is returned by reference so that
 * handlers join the implementation's own event.
 */
#pragma once
#include <string>

#include "services/SdkResult.h"

namespace Vantor::Sdk {

// Push messages.
class IMessaging {
public:
    virtual ~IMessaging() = default;

    virtual StringEvent& OnMessageReceived() = 0;
    virtual void Initialize() = 0;
    virtual void OnDestroy() = 0;
    virtual void SetUserId(const std::string& userId) = 0;
};

}  // namespace Vantor::Sdk
