#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace Vantor::Sdk {

// One value of an event's value map.
using EventValue = std::variant<bool, std::int32_t, std::int64_t, double, std::string>;
using EventValues = std::map<std::string, EventValue>;

// Install attribution and event analytics.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;

    virtual void Initialize() = 0;
    // Starts sending (the scripts call it once the player has agreed).
    virtual void Start() = 0;
    virtual void OnDestroy() = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const EventValues& values) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameterName, std::int32_t parameterValue) = 0;
    // A string value may be absent.
    virtual void LogEvent(const std::string& name, const std::string& parameterName,
                          const std::optional<std::string>& parameterValue) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameterName, std::int64_t parameterValue) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameterName, double parameterValue) = 0;
};

}  // namespace Vantor::Sdk
