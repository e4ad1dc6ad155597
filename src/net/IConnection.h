#pragma once
// What a connection offers its plugins: the message events and the plugin registry.
#include <memory>
#include <string>

#include "net/Bytes.h"
#include "platform/engine/Event.h"

namespace Pelorin {

class IPlugin;

using BytesEvent = Engine::Event<const Bytes&>;

class IConnection {
public:
    virtual ~IConnection() = default;
    virtual BytesEvent& SendEvent() = 0;     // OnSend
    virtual BytesEvent& ReceiveEvent() = 0;  // OnReceive
    virtual void AddPlugin(std::shared_ptr<IPlugin> plugin) = 0;
    virtual void RemovePlugin(const std::string& name) = 0;
    virtual std::shared_ptr<IPlugin> GetPlugin(const std::string& name) = 0;
};

}  // namespace Pelorin
