/*
 * Builds the fake Java classes through which game events are reported, and keeps what they
 * receive. A caller boxes its values, puts them in a map object and passes that map to the static
 * sendEvent, which copies the contents out as one flat string, parses it back into an Event and
 * appends it to a process-wide queue. Each map guards its items with its own mutex, and the queue
 * has another, so maps can be filled and events sent from different threads. Tests read the queue
 * through received() and empty it with ResetForTests().
 */
#include "platform/java/PublisherEvents.h"

#include <charconv>
#include <deque>
#include <mutex>

#include "platform/java/PublisherSdk.h"

namespace Engine::Java {
namespace {

using Args = std::vector<JavaValue>;

struct Received {
    std::mutex mutex;
    std::deque<PublisherEvents::Event> events;
};
Received& R() {
    // Allocated once and not deleted, so a thread still sending events while the process exits
    // finds a live mutex and queue.
    static auto* r = new Received;
    return *r;
}

// Gives the shortest text that reads back as the same double, whatever the locale: 0.1 gives "0.1"
// and 1.0 gives "1". to_chars writes no terminating zero, so the string must end at r.ptr.
std::string DoubleText(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// A boxed value: the object keeps its text in the field "text".
template <class T>
std::shared_ptr<FakeJavaClass> MakeBoxClass(const char* name, const char* wanted, std::string (*text)(const T&)) {
    auto cls = std::make_shared<FakeJavaClass>(name);
    std::string className = name, signature = wanted;
    cls->SetConstructor([className, signature, text](const Args& args) -> JavaObject {
        // get_if matches the exact type and converts nothing: a std::int32_t handed to the Long
        // constructor is refused, as is a wrong argument count.
        const T* v = args.size() == 1 ? std::get_if<T>(&args[0]) : nullptr;
        if (!v) throw JavaException("java.lang.NoSuchMethodError: " + className + "(" + signature + ")");
        auto boxed = std::make_shared<FakeJavaObject>(className);
        boxed->SetField("value", *v);
        boxed->SetField("text", text(*v));
        return boxed;
    });
    return cls;
}

// Turns a map value into its class name and text. Bare numbers and bools, null objects and objects
// of other classes end in the exception, so callers must box primitives first.
PublisherEvents::Value ValueOf(const JavaValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return {"java.lang.String", *s};
    if (auto* o = std::get_if<JavaObject>(&v); o && *o) {
        const auto& cls = (*o)->className();
        // Integer objects come from PublisherSdk's class, which sets "value" but no "text", so the
        // text is made here.
        if (cls == PublisherSdk::IntegerClass) return {cls, std::to_string(std::get<std::int32_t>((*o)->GetField("value")))};
        if (cls == PublisherEvents::BooleanClass || cls == PublisherEvents::LongClass ||
            cls == PublisherEvents::DoubleClass)
            return {cls, std::get<std::string>((*o)->GetField("text"))};
    }
    throw JavaException("java.lang.ClassCastException: an event value must be a String or a boxed number");
}

std::shared_ptr<FakeJavaClass> MakeMapClass() {
    auto cls = std::make_shared<FakeJavaClass>(PublisherEvents::MapClass);
    cls->SetConstructor([](const Args& args) -> JavaObject {
        if (!args.empty()) throw JavaException("java.lang.NoSuchMethodError: java.util.HashMap takes no arguments here");
        auto map = std::make_shared<FakeJavaObject>(PublisherEvents::MapClass);
        // Shared by the three methods below, so each constructed map has its own items and lock
        // that live as long as those methods do.
        auto items = std::make_shared<std::map<std::string, PublisherEvents::Value>>();
        auto mutex = std::make_shared<std::mutex>();
        map->SetMethod("put", [items, mutex](FakeJavaObject&, const Args& a) -> JavaValue {
            const std::string* key = a.size() == 2 ? std::get_if<std::string>(&a[0]) : nullptr;
            if (!key) throw JavaException("java.lang.NoSuchMethodError: put(String, Object)");
            // Converted before the lock is taken and the item written, so a rejected value leaves
            // the map as it was.
            auto value = ValueOf(a[1]);
            std::lock_guard lock(*mutex);
            (*items)[*key] = std::move(value);
            return std::monostate{};
        });
        map->SetMethod("size", [items, mutex](FakeJavaObject&, const Args&) -> JavaValue {
            std::lock_guard lock(*mutex);
            return static_cast<std::int32_t>(items->size());
        });
        // What sendEvent reads: key, class and text of each item, each as its length, ':' and
        // its bytes.
        map->SetMethod("entrySnapshot", [items, mutex](FakeJavaObject&, const Args&) -> JavaValue {
            std::lock_guard lock(*mutex);
            std::string out;
            // The length prefixes let keys and texts contain ':' or digits without confusing the
            // reader. Key "lv" with Integer 7 becomes "2:lv17:java.lang.Integer1:7".
            for (const auto& [k, v] : *items)
                for (const std::string* f : {&k, &v.javaClass, &v.text}) out += std::to_string(f->size()) + ':' + *f;
            return out;
        });
        return map;
    });
    return cls;
}

std::shared_ptr<FakeJavaClass> MakeEventsClass() {
    auto cls = std::make_shared<FakeJavaClass>(PublisherEvents::EventsClass);
    cls->SetStaticMethod("sendEvent", [](const Args& args) -> JavaValue {
        const std::string* name = args.size() == 2 ? std::get_if<std::string>(&args[0]) : nullptr;
        const JavaObject* map = args.size() == 2 ? std::get_if<JavaObject>(&args[1]) : nullptr;
        if (!name || !map || !*map || (*map)->className() != PublisherEvents::MapClass)
            throw JavaException(
                "java.lang.NoSuchMethodError: no static method \"sendEvent\" in class PublisherEvents taking "
                "(String, java.util.HashMap)");
        PublisherEvents::Event e{*name, {}};
        // One call copies the items under the map's lock, so the event is a consistent snapshot
        // and later puts don't alter it. An empty map gives an empty string and an event without
        // values.
        const std::string flat = std::get<std::string>((*map)->Call("entrySnapshot", {}));
        size_t at = 0;
        // Reads one field and moves past it. In "2:lv17:..." the colon is at 1 and the length is
        // 2, so it returns "lv" and sets at to 4, where "17:" begins.
        auto field = [&]() {
            size_t colon = flat.find(':', at);
            size_t n = std::stoul(flat.substr(at, colon - at));
            std::string f = flat.substr(colon + 1, n);
            at = colon + 1 + n;
            return f;
        };
        while (at < flat.size()) {
            // The reads must keep the order entrySnapshot writes: key, class, text.
            std::string key = field();
            std::string cls = field();
            e.values[key] = {cls, field()};
        }
        auto& r = R();
        std::lock_guard lock(r.mutex);
        r.events.push_back(std::move(e));
        while (r.events.size() > PublisherEvents::kMaxRecorded) r.events.pop_front();
        return std::monostate{};
    });
    return cls;
}

}  // namespace

std::vector<std::shared_ptr<FakeJavaClass>> PublisherEvents::MakeClasses() {
    return {MakeEventsClass(), MakeMapClass(),
            MakeBoxClass<bool>(BooleanClass, "boolean", [](const bool& b) { return std::string(b ? "true" : "false"); }),
            MakeBoxClass<std::int64_t>(LongClass, "long", [](const std::int64_t& v) { return std::to_string(v); }),
            MakeBoxClass<double>(DoubleClass, "double", [](const double& d) { return DoubleText(d); })};
}

std::vector<PublisherEvents::Event> PublisherEvents::received() {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    // Copies while the lock is held, oldest event first, so the caller's list is unaffected by
    // later events.
    return {r.events.begin(), r.events.end()};
}

void PublisherEvents::ResetForTests() {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    r.events.clear();
}

}  // namespace Engine::Java
