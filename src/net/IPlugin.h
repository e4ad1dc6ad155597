#pragma once
// A named plugin of a connection. A plugin starts its work when its connection is set.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "net/IConnection.h"

namespace Pelorin {

class IPlugin {
public:
    virtual ~IPlugin() = default;
    virtual std::string Name() const = 0;
    virtual IConnection* Connection() const = 0;
    virtual void SetConnection(IConnection* connection) = 0;
};

class PluginBase : public IPlugin {
public:
    explicit PluginBase(std::string name) : _name(std::move(name)) {}
    std::string Name() const override { return _name; }
    IConnection* Connection() const override;
    void SetConnection(IConnection* connection) override;

protected:
    virtual void OnConnectionChanged(IConnection* previous, IConnection* current) {}

private:
    std::string _name;
    mutable std::mutex _mutex;
    IConnection* _connection = nullptr;
};

// The plugin map of a connection: names are checked, a duplicate name and an unknown name on
// get are errors, an unknown name on remove is ignored. Plugins are detached when removed and
// when the connection goes.
class PluginMap {
public:
    explicit PluginMap(IConnection* owner) : _owner(owner) {}
    ~PluginMap();
    void Add(std::shared_ptr<IPlugin> plugin);
    void Remove(const std::string& name);
    std::shared_ptr<IPlugin> Get(const std::string& name) const;
    void DetachAll();

private:
    IConnection* _owner;
    mutable std::mutex _mutex;
    std::map<std::string, std::shared_ptr<IPlugin>> _plugins;
};

}  // namespace Pelorin
