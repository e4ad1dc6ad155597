/*
 * Sends analytics events to a Java class by static call. Initialize fills events, and the LogEvent
 * overloads go through Send, which turns the values into a Java map and passes it on with the
 * event name. Java failures are caught and logged as warnings in both Initialize and Send, so they
 * do not reach the caller.
 */
#include "services/ULOAppsFlyerAnalytics.h"

#include "platform/engine/PlatformLog.h"
#include "platform/java/PublisherEvents.h"
#include "platform/java/PublisherSdk.h"
#include "services/Secrets.h"

namespace Vantor::Sdk {

using Engine::Java::JavaException;
using Engine::Java::JavaInstance;
using Engine::Java::PublisherEvents;

void ULOAppsFlyerAnalytics::Initialize() {
    // A failed lookup leaves events null, so a later call tries again; after a success this
    // returns at once.
    if (events) return;
    try {
        events = std::make_shared<Engine::Java::JavaClass>(PublisherEvents::EventsClass);
    } catch (const JavaException& e) {
        Engine::PlatformLog::Warning(std::string("ULOAppsFlyerAnalytics.Initialize: ") + e.what());
    }
}

void ULOAppsFlyerAnalytics::Send(const std::string& name, const EventValues& values) {
    if (!events) {
        Engine::PlatformLog::Warning("ULOAppsFlyerAnalytics.LogEvent: " + std::string(PublisherEvents::EventsClass) +
                                     " has not been looked up (call Initialize first); the event is dropped");
        return;
    }
    // One try covers the whole build: if a single put throws, sendEvent is not reached and the
    // event is dropped with a warning, not sent with part of its values.
    try {
        JavaInstance map(PublisherEvents::MapClass);
        for (const auto& [key, value] : values) {
            // std::visit picks the overload by the type the variant holds, so an int32 7 becomes
            // an Integer and an int64 7 a Long. The references are good only for this one visit.
            struct Box {
                const std::string& key;
                const JavaInstance& map;
                void operator()(bool b) const { map.Call("put", key, JavaInstance(PublisherEvents::BooleanClass, b)); }
                void operator()(std::int32_t i) const {
                    map.Call("put", key, JavaInstance(Engine::Java::PublisherSdk::IntegerClass, i));
                }
                void operator()(std::int64_t i) const { map.Call("put", key, JavaInstance(PublisherEvents::LongClass, i)); }
                void operator()(double d) const { map.Call("put", key, JavaInstance(PublisherEvents::DoubleClass, d)); }
                void operator()(const std::string& s) const { map.Call("put", key, Secrets::Redact(s)); }
            };
            std::visit(Box{key, map}, value);
        }
        events->CallStatic("sendEvent", name, map);
    } catch (const JavaException& e) {
        Engine::PlatformLog::Warning(std::string("ULOAppsFlyerAnalytics.LogEvent: ") + e.what());
    }
}

void ULOAppsFlyerAnalytics::LogEvent(const std::string& name) { Send(name, {}); }

void ULOAppsFlyerAnalytics::LogEvent(const std::string& name, const EventValues& values) { Send(name, values); }

void ULOAppsFlyerAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                     std::int32_t parameterValue) {
    Send(name, {{parameterName, parameterValue}});
}

void ULOAppsFlyerAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                     const std::optional<std::string>& parameterValue) {
    // A missing value is sent as an empty string, so its key still appears in the map.
    Send(name, {{parameterName, parameterValue.value_or("")}});
}

void ULOAppsFlyerAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                     std::int64_t parameterValue) {
    Send(name, {{parameterName, parameterValue}});
}

void ULOAppsFlyerAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                     double parameterValue) {
    Send(name, {{parameterName, parameterValue}});
}

}  // namespace Vantor::Sdk
