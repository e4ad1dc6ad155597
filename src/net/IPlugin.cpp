/*
 * Keeps a connection's plugins by name and tells each one when it is attached or detached. State
 * changes under a mutex, and the call into the plugin comes after that mutex is released, so a
 * plugin may call back into its map or ask for its connection without a deadlock.
 */
#include "net/IPlugin.h"

#include "net/AssertThat.h"

namespace Pelorin {

IConnection* PluginBase::Connection() const {
    std::lock_guard lock(_mutex);
    return _connection;
}

void PluginBase::SetConnection(IConnection* connection) {
    IConnection* previous;
    {
        std::lock_guard lock(_mutex);
        previous = _connection;
        _connection = connection;
    }
    // Setting the same connection again is not reported, so a plugin does not start its work
    // twice.
    if (previous != connection) OnConnectionChanged(previous, connection);
}

PluginMap::~PluginMap() { DetachAll(); }

void PluginMap::Add(std::shared_ptr<IPlugin> plugin) {
    Tavrel::AssertThat::IsNotNull(plugin.get());
    const std::string name = plugin->Name();
    {
        std::lock_guard lock(_mutex);
        if (_plugins.count(name)) throw Tavrel::Error("An item with the same key has already been added. Key: " + name);
        _plugins.emplace(name, plugin);
    }
    plugin->SetConnection(_owner);
}

void PluginMap::Remove(const std::string& name) {
    Tavrel::AssertThat::IsNotNullOrEmpty(name);
    std::shared_ptr<IPlugin> plugin;
    {
        std::lock_guard lock(_mutex);
        auto it = _plugins.find(name);
        if (it == _plugins.end()) return;
        plugin = it->second;
        _plugins.erase(it);
    }
    // A plugin that has since been given to another connection is left attached there.
    if (plugin->Connection() == _owner) plugin->SetConnection(nullptr);
}

std::shared_ptr<IPlugin> PluginMap::Get(const std::string& name) const {
    Tavrel::AssertThat::IsNotNullOrEmpty(name);
    std::lock_guard lock(_mutex);
    auto it = _plugins.find(name);
    if (it == _plugins.end()) throw Tavrel::Error("The given key '" + name + "' was not present in the dictionary.");
    return it->second;
}

void PluginMap::DetachAll() {
    std::map<std::string, std::shared_ptr<IPlugin>> plugins;
    {
        std::lock_guard lock(_mutex);
        // Emptying the map in one swap makes a second call, such as the destructor's, find nothing
        // to detach.
        plugins.swap(_plugins);
    }
    for (auto& [name, p] : plugins)
        if (p->Connection() == _owner) p->SetConnection(nullptr);
}

}  // namespace Pelorin
