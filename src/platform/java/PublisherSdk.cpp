/*
 * Builds the fake login SDK classes and plays scripted answers through them. A static call checks
 * its thread and arguments, takes the next outcome from its operation's script and schedules a
 * call on the listener it was given; the listener then forwards the text to an engine object
 * through JavaBridge. Constructing a listener also records its object name in shared state, which
 * SendUnprompted uses to address messages that answer no call. Scripts, target name and logout
 * count are process-wide, so tests call ResetForTests() to return to the defaults.
 */
#include "platform/java/PublisherSdk.h"

#include <atomic>
#include <mutex>

#include "platform/java/AndroidPlayer.h"
#include "platform/java/UiThread.h"

namespace Engine::Java {
namespace {

using Sdks::Outcome;
using Sdks::OutcomeKind;
using Args = std::vector<JavaValue>;

// Atomic because logout has no UI-thread check and may be called from different threads.
std::atomic<int> g_logouts{0};

struct LastTarget {
    std::mutex mutex;
    std::string objectName = "MainCamera";
};
LastTarget& Target() {
    // Not deleted, so threads still running at process exit can use the mutex and name.
    static auto* t = new LastTarget;
    return *t;
}

// Being noreturn, it ends the calling method on the spot: code after the argument check can rely
// on a non-null listener.
[[noreturn]] void BadCall(const std::string& cls, const std::string& method, const std::string& wanted) {
    throw JavaException("java.lang.NoSuchMethodError: no static method \"" + method + "\" in class " + cls +
                        " taking " + wanted);
}

// Returns null for an index past the end, a value that isn't an object, a null object or another
// class name. Callers can therefore fetch an argument before checking the argument count. The
// class name must match exactly; there is no notion of subclasses.
JavaObject ObjectArg(const Args& args, size_t i, const char* className) {
    if (i >= args.size()) return nullptr;
    auto* o = std::get_if<JavaObject>(&args[i]);
    if (!o || !*o || (*o)->className() != className) return nullptr;
    return *o;
}

bool IsActivity(const Args& args, size_t i) { return ObjectArg(args, i, AndroidPlayer::ActivityClassName) != nullptr; }

// Called before the arguments are looked at, so a call that is wrong in both ways reports the
// thread error.
void RequireUiThread(const std::string& cls, const std::string& method) {
    if (!UiThread::IsCurrent())
        throw JavaException("java.lang.IllegalStateException: " + cls + "." + method + " must be called on the UI thread");
}

std::optional<std::string> StringArg(const Args& args, size_t i) {
    if (i >= args.size()) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return std::nullopt;
}

// Answers a listener with the next outcome of a script.
void Answer(const JavaObject& listener, Sdks::Script<Outcome>& script) {
    // Taken before the silence test, so a silent outcome uses up its place in the script and the
    // next call gets the one after it.
    Outcome o = script.Next();
    if (o.kind == OutcomeKind::Silence) return;
    std::string method = o.kind == OutcomeKind::Success ? "succeed" : "fail";
    // A cancel reaches the listener's "fail" like an error does; the fixed text "cancel" is what
    // tells them apart, and the outcome's own text is dropped.
    std::string text = o.kind == OutcomeKind::Cancel ? "cancel" : o.text;
    // Captures copies because this function's locals are gone by the time the vendor thread runs
    // the call. The captured listener also stays alive until then, even if the caller has let go
    // of it.
    Sdks::VendorThread::After(o.latency, [listener, method, text] { listener->Call(method, {text}); });
}

// One maker serves the init, login and support listeners, which differ in class name alone.
std::shared_ptr<FakeJavaClass> MakeListenerClass(const char* name) {
    auto cls = std::make_shared<FakeJavaClass>(name);
    std::string className = name;
    cls->SetConstructor([className](const Args& args) -> JavaObject {
        auto object = StringArg(args, 0), success = StringArg(args, 1), failure = StringArg(args, 2);
        if (args.size() != 3 || !object || !success || !failure)
            throw JavaException("java.lang.NoSuchMethodError: " + className + "(String, String, String)");
        {
            // Reached after the argument check, so a failed construction leaves the previous
            // target in place. Any of the three listener kinds replaces it, and the lock is
            // released before the listener is built.
            auto& t = Target();
            std::lock_guard lock(t.mutex);
            t.objectName = *object;
        }
        auto listener = std::make_shared<FakeJavaObject>(className);
        // The fields are for inspection: "succeed" and "fail" use their own captured copies, so
        // changing a field doesn't redirect the answers.
        listener->SetField("objectName", *object);
        listener->SetField("successMethod", *success);
        listener->SetField("failureMethod", *failure);
        // Makes the body of a listener method from an engine method name. With object "Main" and
        // success method "OnInit", calling "succeed" with "ok" sends OnInit("ok") to "Main".
        auto send = [object = *object](const std::string& method) {
            return [object, method](FakeJavaObject&, const Args& a) -> JavaValue {
                auto text = StringArg(a, 0);
                // A missing or non-String argument is sent as empty text instead of throwing.
                JavaBridge::SendToObject(object, method, text.value_or(""));
                return std::monostate{};
            };
        };
        listener->SetMethod("succeed", send(*success));
        listener->SetMethod("fail", send(*failure));
        return listener;
    });
    return cls;
}

std::shared_ptr<FakeJavaClass> MakeListClass() {
    auto cls = std::make_shared<FakeJavaClass>(PublisherSdk::ListClass);
    cls->SetConstructor([](const Args& args) -> JavaObject {
        if (!args.empty()) throw JavaException("java.lang.NoSuchMethodError: java.util.ArrayList takes no arguments here");
        auto list = std::make_shared<FakeJavaObject>(PublisherSdk::ListClass);
        // Held by shared pointer because "add" and "size" must see the same items; each
        // constructed list gets its own pair.
        auto items = std::make_shared<std::vector<JavaValue>>();
        auto mutex = std::make_shared<std::mutex>();
        list->SetMethod("add", [items, mutex](FakeJavaObject&, const Args& a) -> JavaValue {
            if (a.size() != 1) throw JavaException("java.lang.NoSuchMethodError: add takes one value");
            std::lock_guard lock(*mutex);
            // Takes a value of any kind, including null objects; there is no type check as there
            // is for event map values.
            items->push_back(a[0]);
            return true;
        });
        list->SetMethod("size", [items, mutex](FakeJavaObject&, const Args&) -> JavaValue {
            std::lock_guard lock(*mutex);
            return static_cast<std::int32_t>(items->size());
        });
        return list;
    });
    return cls;
}

std::shared_ptr<FakeJavaClass> MakeIntegerClass() {
    auto cls = std::make_shared<FakeJavaClass>(PublisherSdk::IntegerClass);
    cls->SetConstructor([](const Args& args) -> JavaObject {
        const std::int32_t* v = args.size() == 1 ? std::get_if<std::int32_t>(&args[0]) : nullptr;
        if (!v) throw JavaException("java.lang.NoSuchMethodError: java.lang.Integer(int)");
        auto boxed = std::make_shared<FakeJavaObject>(PublisherSdk::IntegerClass);
        // PublisherEvents reads this field as a std::int32_t when an Integer is put in an event
        // map, so its name and type must stay as they are.
        boxed->SetField("value", *v);
        boxed->SetMethod("intValue", [n = *v](FakeJavaObject&, const Args&) -> JavaValue { return n; });
        return boxed;
    });
    return cls;
}

std::shared_ptr<FakeJavaClass> MakeSupportInfoClass() {
    auto cls = std::make_shared<FakeJavaClass>(PublisherSdk::SupportInfoClass);
    cls->SetConstructor([](const Args& args) -> JavaObject {
        if (!args.empty()) throw JavaException("java.lang.NoSuchMethodError: CustomerSupportInfo()");
        auto info = std::make_shared<FakeJavaObject>(PublisherSdk::SupportInfoClass);
        // Each name yields a setter and the field it fills: "Level" gives "setLevel", which stores
        // into "Level". Adding a name here adds both.
        for (const char* field : {"RoleName", "Level", "Guild", "ServerId", "Content"}) {
            std::string setter = std::string("set") + field;
            std::string key = field;
            info->SetMethod(setter, [key, setter](FakeJavaObject& self, const Args& a) -> JavaValue {
                auto s = StringArg(a, 0);
                // The level and server id must be passed as Strings too; a number is rejected like
                // a missing argument.
                if (a.size() != 1 || !s) throw JavaException("java.lang.NoSuchMethodError: " + setter + "(String)");
                self.SetField(key, *s);
                return std::monostate{};
            });
        }
        return info;
    });
    return cls;
}

std::shared_ptr<FakeJavaClass> MakeSdkClass() {
    auto cls = std::make_shared<FakeJavaClass>(PublisherSdk::SdkClass);
    cls->SetStaticMethod("INIT", [](const Args& args) -> JavaValue {
        RequireUiThread(PublisherSdk::SdkClass, "INIT");
        auto listener = ObjectArg(args, 2, PublisherSdk::InitListenerClass);
        if (args.size() != 3 || !IsActivity(args, 0) || !ObjectArg(args, 1, PublisherSdk::ListClass) || !listener)
            BadCall(PublisherSdk::SdkClass, "INIT", "(Activity, ArrayList, NxInitListener)");
        // Runs after the checks, so a rejected call uses up no scripted outcome. The answer comes
        // through the listener; the call itself returns nothing.
        Answer(listener, PublisherSdk::initScript());
        return std::monostate{};
    });
    cls->SetStaticMethod("showCustomerSuppport", [](const Args& args) -> JavaValue {
        RequireUiThread(PublisherSdk::SdkClass, "showCustomerSuppport");
        auto listener = ObjectArg(args, 2, PublisherSdk::SupportListenerClass);
        if (args.size() != 3 || !IsActivity(args, 0) || !ObjectArg(args, 1, PublisherSdk::SupportInfoClass) ||
            !listener)
            BadCall(PublisherSdk::SdkClass, "showCustomerSuppport",
                    "(Activity, CustomerSupportInfo, NxCustomerSupportListener)");
        Answer(listener, PublisherSdk::supportScript());
        return std::monostate{};
    });
    return cls;
}

std::shared_ptr<FakeJavaClass> MakeLoginClass() {
    auto cls = std::make_shared<FakeJavaClass>(PublisherSdk::LoginClass);
    cls->SetStaticMethod("autoLogin", [](const Args& args) -> JavaValue {
        RequireUiThread(PublisherSdk::LoginClass, "autoLogin");
        auto listener = ObjectArg(args, 1, PublisherSdk::LoginListenerClass);
        if (args.size() != 2 || !IsActivity(args, 0) || !listener)
            BadCall(PublisherSdk::LoginClass, "autoLogin", "(Activity, NxLoginListener)");
        // Shares its script with both forms of login, so queued outcomes are handed out in call
        // order across the three.
        Answer(listener, PublisherSdk::loginScript());
        return std::monostate{};
    });
    // login(Integer, listener) and login(Integer, activity, listener)
    cls->SetStaticMethod("login", [](const Args& args) -> JavaValue {
        RequireUiThread(PublisherSdk::LoginClass, "login");
        // The size test comes first, so the two forms can't both match. For two arguments the
        // activity is left out and the listener moves from index 2 to index 1.
        bool two = args.size() == 2 && ObjectArg(args, 0, PublisherSdk::IntegerClass) &&
                   ObjectArg(args, 1, PublisherSdk::LoginListenerClass);
        bool three = args.size() == 3 && ObjectArg(args, 0, PublisherSdk::IntegerClass) && IsActivity(args, 1) &&
                     ObjectArg(args, 2, PublisherSdk::LoginListenerClass);
        if (!two && !three)
            BadCall(PublisherSdk::LoginClass, "login", "(Integer, NxLoginListener) or (Integer, Activity, NxLoginListener)");
        // The listener is last in both forms, so size - 1 finds it: index 1 of two arguments,
        // index 2 of three.
        Answer(ObjectArg(args, args.size() - 1, PublisherSdk::LoginListenerClass), PublisherSdk::loginScript());
        return std::monostate{};
    });
    cls->SetStaticMethod("logout", [](const Args& args) -> JavaValue {
        // A bad call throws before the counter moves, so the count holds well-formed logouts.
        // There is no listener, and no script is used.
        if (args.size() != 1 || !IsActivity(args, 0)) BadCall(PublisherSdk::LoginClass, "logout", "(Activity)");
        ++g_logouts;
        return std::monostate{};
    });
    return cls;
}

}  // namespace

PublisherSdk::Device PublisherSdk::DefaultDevice() {
    return {"5f0c2d7e-9b1a-4c3e-8d2f-6a7b8c9d0e1f", "nx-device-0001", "Headless Phone", "US"};
}

std::shared_ptr<FakeJavaClass> PublisherSdk::MakeUtilsClass(const Device& device) {
    auto cls = std::make_shared<FakeJavaClass>(UtilsClass);
    // Each query keeps its own copy of the value, so the class doesn't depend on the Device after
    // this function returns. To change an answer, build and register a new class.
    auto query = [](std::optional<std::string> v) {
        return [v](const Args& args) -> JavaValue {
            if (!args.empty()) throw JavaException("java.lang.NoSuchMethodError: the queries take no arguments");
            // An unset value comes back as monostate, while a set but empty one comes back as an
            // empty String, so callers can tell the two apart.
            if (!v) return std::monostate{};
            return *v;
        };
    };
    cls->SetStaticMethod("GetAdvertisingId", query(device.advertisingId));
    cls->SetStaticMethod("GetDeviceId", query(device.deviceId));
    cls->SetStaticMethod("GetDeviceName", query(device.deviceName));
    cls->SetStaticMethod("GetCountry", query(device.country));
    return cls;
}

// Makes new class objects on each call, but their static methods share the process-wide scripts
// and logout count. The Integer class made here is also the one event values are boxed with.
std::vector<std::shared_ptr<FakeJavaClass>> PublisherSdk::MakeClasses() {
    return {MakeSdkClass(),
            MakeLoginClass(),
            MakeUtilsClass(DefaultDevice()),
            std::make_shared<FakeJavaClass>(SdkUtilsClass),
            MakeListenerClass(InitListenerClass),
            MakeListenerClass(LoginListenerClass),
            MakeListenerClass(SupportListenerClass),
            MakeSupportInfoClass(),
            MakeListClass(),
            MakeIntegerClass()};
}

Sdks::Script<Outcome>& PublisherSdk::initScript() {
    // The script starts with a success, so code that queues nothing still gets an answer to each
    // "INIT".
    static auto* s = new Sdks::Script<Outcome>(Outcome::Success(R"({"code":0,"msg":"init ok"})"));
    return *s;
}

Sdks::Script<Outcome>& PublisherSdk::loginScript() {
    static auto* s = new Sdks::Script<Outcome>(Outcome::Success(R"({"openid":"nx-10001","session":"nx-session-7f3a"})"));
    return *s;
}

Sdks::Script<Outcome>& PublisherSdk::supportScript() {
    static auto* s = new Sdks::Script<Outcome>(Outcome::Success("support closed"));
    return *s;
}

// Looks up the target when called, not when the message is delivered: a listener constructed
// during the latency doesn't redirect a message already scheduled. The name is copied out so that
// the lock isn't held while scheduling.
void PublisherSdk::SendUnprompted(const std::string& method, const std::string& text, double latency) {
    std::string object;
    {
        auto& t = Target();
        std::lock_guard lock(t.mutex);
        object = t.objectName;
    }
    Sdks::VendorThread::After(latency, [object, method, text] { JavaBridge::SendToObject(object, method, text); });
}

int PublisherSdk::logouts() { return g_logouts; }

// Call it between tests, since the scripts, count and target name otherwise carry over from one to
// the next.
void PublisherSdk::ResetForTests() {
    initScript().Reset();
    loginScript().Reset();
    supportScript().Reset();
    g_logouts = 0;
    auto& t = Target();
    std::lock_guard lock(t.mutex);
    // Must equal the initial value in LastTarget, so that a reset looks the same as a fresh start.
    t.objectName = "MainCamera";
}

}  // namespace Engine::Java
