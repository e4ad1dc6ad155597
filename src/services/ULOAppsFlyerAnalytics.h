#pragma once
// Analytics through the publisher SDK's own event reporting, reached over the Java bridge:
// each event goes to "PublisherEvents.sendEvent" with its values as Java objects (a String,
// or a boxed Integer, Long, Double or Boolean), directly on the calling thread. No edition
// makes one; the scripts may. Remembered tokens are hidden from every value sent.
#include <memory>
#include <string>

#include "platform/java/JavaBridge.h"
#include "services/IAnalytics.h"

namespace Vantor::Sdk {

class ULOAppsFlyerAnalytics : public IAnalytics {
public:
    bool isStarted = false;

    // Looks up the reporting class once; without it (off Android, say) events are dropped,
    // each with a warning.
    void Initialize() override;
    void Start() override { isStarted = true; }
    void OnDestroy() override {}
    void SetUserId(const std::string&) override {}
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const EventValues& values) override;
    void LogEvent(const std::string& name, const std::string& parameterName, std::int32_t parameterValue) override;
    void LogEvent(const std::string& name, const std::string& parameterName,
                  const std::optional<std::string>& parameterValue) override;
    void LogEvent(const std::string& name, const std::string& parameterName, std::int64_t parameterValue) override;
    void LogEvent(const std::string& name, const std::string& parameterName, double parameterValue) override;

    std::shared_ptr<Engine::Java::JavaClass> events;  // PublisherEvents

private:
    void Send(const std::string& name, const EventValues& values);
};

}  // namespace Vantor::Sdk
