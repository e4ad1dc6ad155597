#pragma once
// What the services hand back: every asynchronous result is a success flag and a text (none
// where a result has no text), raised on the main thread; every reply from the Java side is
// one string for a named method of the services component.
#include <optional>
#include <string>

#include "platform/engine/Event.h"
#include "platform/java/JavaBridge.h"

namespace Vantor::Sdk {

using SdkResultEvent = Engine::Event<bool, std::optional<std::string>>;
// A handler of a result event: (success, text).
using SdkResult = SdkResultEvent::Handler;

using StringEvent = Engine::Event<std::string>;

// The text of a result that has none.
inline const std::optional<std::string> kNoText;

// A reply from the Java side: the object's name (SdkMgr::SceneNodeName), the method and its
// one string argument.
using SdkReplyMessage = Engine::Java::JavaMessage;

}  // namespace Vantor::Sdk
