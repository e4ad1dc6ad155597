/*
 * Moves one send-event subscription along as the plugin changes connection; the byte total carries
 * over.
 */
#include "net/StatisticalPlugin.h"

namespace Pelorin {

StatisticalPlugin::StatisticalPlugin(std::string name) : PluginBase(std::move(name)) {}

StatisticalPlugin::~StatisticalPlugin() {
    if (IConnection* c = Connection()) c->SendEvent().Remove(_subscription);
}

void StatisticalPlugin::OnConnectionChanged(IConnection* previous, IConnection* current) {
    if (previous) previous->SendEvent().Remove(_subscription);
    _subscription = 0;
    if (current) {
        // The handler captures the counter, not the plugin, so a late call does not touch a
        // destroyed object.
        auto count = _count;
        _subscription = current->SendEvent().Add(
            [count](const Bytes& frame) { count->fetch_add(static_cast<int32_t>(frame.size())); });
    }
}

}  // namespace Pelorin
