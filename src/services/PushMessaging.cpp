/*
 * Relays messages from the push service's shared event to this object's own event, through one
 * subscription that Initialize adds and OnDestroy or the destructor removes.
 */
#include "services/PushMessaging.h"

#include "platform/engine/PlatformLog.h"
#include "platform/sdks/Attribution.h"

namespace Vantor::Sdk {

using Engine::Sdks::PushMessages;

PushMessaging::~PushMessaging() {
    if (_subscription) PushMessages::NewMessage().Remove(_subscription);
}

void PushMessaging::Initialize() {
    if (_subscription) return;
    // The handler holds a weak pointer, so the subscription doesn't keep this object alive;
    // without a shared_ptr owner the lock fails and messages are ignored.
    _subscription = PushMessages::NewMessage().Add([weak = weak_from_this()](std::string text) {
        auto self = weak.lock();
        if (!self) return;
        if (text.size() > kMaxMessageBytes) {
            Engine::PlatformLog::Warning("PushMessaging: a message of " + std::to_string(text.size()) +
                                         " bytes was dropped (at most 65536)");
            return;
        }
        self->_received(text);
    });
}

void PushMessaging::OnDestroy() {
    if (_subscription) PushMessages::NewMessage().Remove(_subscription);
    _subscription = 0;
}

void PushMessaging::SetUserId(const std::string& userId) { PushMessages::SetUserId(userId); }

}  // namespace Vantor::Sdk
