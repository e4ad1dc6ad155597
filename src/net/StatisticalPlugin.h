#pragma once
// Counts the bytes of the framed messages its connection sends.
#include <atomic>
#include <cstdint>
#include <memory>

#include "net/IPlugin.h"

namespace Pelorin {

class StatisticalPlugin : public PluginBase {
public:
    explicit StatisticalPlugin(std::string name);
    ~StatisticalPlugin() override;

    // Script field `howManyBytesSend`.
    int32_t howManyBytesSend() const { return _count->load(); }
    void set_howManyBytesSend(int32_t value) { _count->store(value); }

protected:
    void OnConnectionChanged(IConnection* previous, IConnection* current) override;

private:
    // Shared with the send handler, which may still run on the send thread after removal.
    std::shared_ptr<std::atomic<int32_t>> _count = std::make_shared<std::atomic<int32_t>>(0);
    int _subscription = 0;
};

}  // namespace Pelorin
