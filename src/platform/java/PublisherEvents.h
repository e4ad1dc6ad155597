#pragma once
// The publisher SDK's event reporting, as a fake Java class:
//   "PublisherEvents"   static "sendEvent"(String name, java.util.HashMap values), on any thread;
//   "java.util.HashMap" ("put", "size"), and the boxed values "java.lang.Boolean",
//                       "java.lang.Long", "java.lang.Double" (besides "java.lang.Integer").
// The events it receives are recorded (the latest 1000), each value with its Java class and
// its text. A call with the wrong arguments throws JavaException as a device would.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/java/JavaBridge.h"

namespace Engine::Java {

class PublisherEvents {
public:
    static constexpr const char* EventsClass = "PublisherEvents";
    static constexpr const char* MapClass = "java.util.HashMap";
    static constexpr const char* BooleanClass = "java.lang.Boolean";
    static constexpr const char* LongClass = "java.lang.Long";
    static constexpr const char* DoubleClass = "java.lang.Double";
    static constexpr std::size_t kMaxRecorded = 1000;

    struct Value {
        std::string javaClass;  // "java.lang.String", "java.lang.Integer", ...
        std::string text;
        bool operator==(const Value&) const = default;
    };
    struct Event {
        std::string name;
        std::map<std::string, Value> values;
    };

    static std::vector<std::shared_ptr<FakeJavaClass>> MakeClasses();
    static std::vector<Event> received();
    static void ResetForTests();
};

}  // namespace Engine::Java
