#pragma once
// Headless Java bridge: a registry of fake Java classes reached by name, static calls by
// method name, and class handles that fail to be created where no Java VM would be (any
// platform but Android, or while the bridge is switched off). Fake classes may also have
// static fields and a constructor; the objects they make have fields and instance methods.
// String messages from the Java side to a named engine object are queued and delivered on
// the main thread during the next frame (SendToObject).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

namespace Engine::Java {

using JavaBytes = std::vector<std::uint8_t>;

class FakeJavaObject;
// A Java object (null when empty).
using JavaObject = std::shared_ptr<FakeJavaObject>;

// A java.lang.Runnable made on the engine side; equal when it is the same runnable.
struct JavaRunnable {
    std::shared_ptr<const std::function<void()>> run;
    static JavaRunnable Make(std::function<void()> fn) {
        return JavaRunnable{std::make_shared<const std::function<void()>>(std::move(fn))};
    }
    bool operator==(const JavaRunnable&) const = default;
};

// A value crossing the bridge; std::monostate is Java null (and the result of a void method).
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                               JavaBytes, JavaObject, JavaRunnable>;

// A Java-side failure: a missing class or method, a wrong result type, or an exception
// thrown by the fake method.
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fake Java class with static methods by name.
class FakeJavaClass {
public:
    using StaticMethod = std::function<JavaValue(const std::vector<JavaValue>& args)>;

    explicit FakeJavaClass(std::string name);
    const std::string& name() const { return _name; }

    void SetStaticMethod(const std::string& method, StaticMethod fn);
    bool HasStaticMethod(const std::string& method) const;
    // Throws JavaException for an unknown method.
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) const;

    // Static fields; reading one that was never set throws JavaException.
    void SetStaticField(const std::string& field, JavaValue value);
    JavaValue GetStaticField(const std::string& field) const;

    // The constructor ("new"); without one, New throws JavaException.
    using Constructor = std::function<JavaObject(const std::vector<JavaValue>& args)>;
    void SetConstructor(Constructor fn);
    JavaObject New(const std::vector<JavaValue>& args) const;

private:
    std::string _name;
    mutable std::mutex _mutex;
    std::map<std::string, StaticMethod, std::less<>> _methods;
    std::map<std::string, JavaValue, std::less<>> _fields;
    Constructor _constructor;
};

// An object of a fake class: fields and instance methods by name. Thread-safe.
class FakeJavaObject : public std::enable_shared_from_this<FakeJavaObject> {
public:
    using Method = std::function<JavaValue(FakeJavaObject& self, const std::vector<JavaValue>& args)>;

    explicit FakeJavaObject(std::string className);
    const std::string& className() const { return _className; }

    void SetMethod(const std::string& method, Method fn);
    bool HasMethod(const std::string& method) const;
    // Throws JavaException for an unknown method.
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args);

    void SetField(const std::string& field, JavaValue value);
    // Throws JavaException for a field that was never set.
    JavaValue GetField(const std::string& field) const;

private:
    std::string _className;
    mutable std::mutex _mutex;
    std::map<std::string, Method, std::less<>> _methods;
    std::map<std::string, JavaValue, std::less<>> _fields;
};

enum class JavaCallKind {
    Static,     // a static method
    GetStatic,  // a static field read (method is the field's name)
    New,        // a constructor (method is "<init>")
    Instance,   // an instance method (className is the object's class)
};

// One call as the bridge saw it.
struct JavaCall {
    std::string className;
    std::string method;
    std::vector<JavaValue> args;
    JavaCallKind kind = JavaCallKind::Static;
    std::thread::id thread{};  // the calling thread
};

// A string message from the Java side to a named engine object.
struct JavaMessage {
    std::string objectName;
    std::string method;
    std::string text;
    bool operator==(const JavaMessage&) const = default;
};

// A component that takes messages from the Java side (see JavaBridge::SendToObject).
class JavaMessageReceiver {
public:
    virtual ~JavaMessageReceiver() = default;
    // Runs the named method with the text; false when there is no method of that name.
    virtual bool ReceiveJavaMessage(const std::string& method, const std::string& text) = 0;
};

class JavaBridge {
public:
    // True on Android while the bridge is not switched off.
    static bool IsAvailable();
    // Switches the bridge off (no handle can be created, calls on existing handles fail) or on.
    static void SetUnavailable(bool value);
    static bool unavailable();

    // Registers a class, replacing one of the same name.
    static void RegisterClass(std::shared_ptr<FakeJavaClass> cls);
    static void UnregisterClass(const std::string& name);
    static std::shared_ptr<FakeJavaClass> FindClass(const std::string& name);

    // The static calls made through handles, in order (the latest 100000).
    static std::vector<JavaCall> RecordedCalls();
    static void ClearRecordedCalls();
    // How many handles of a class were created successfully.
    static int HandlesCreated(const std::string& className);

    // The current bridge session: handles made in an earlier session are no longer valid.
    static std::uint64_t session();

    // Back to the defaults: the built-in fake classes only, available, nothing recorded,
    // a new session.
    static void ResetForTests();

    // Queues a message for the engine object of that name; callable from any thread. In the
    // posted-call phase of the next frame, on the main thread, the first active object of that
    // name hands it to each of its components that is a JavaMessageReceiver. A message to no
    // such object, or that no receiver takes, is dropped with a warning; messages still
    // queued when the bridge session ends are dropped.
    static void SendToObject(std::string objectName, std::string method, std::string text);
    // The messages sent, in order (the latest 100000).
    static std::vector<JavaMessage> SentMessages();
    static void ClearSentMessages();

    // Used by the handles.
    static void NoteHandleCreated(const std::string& className);
    static void Record(const std::string& className, const std::string& method,
                       const std::vector<JavaValue>& args, JavaCallKind kind = JavaCallKind::Static);
};

class JavaInstance;

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

inline JavaValue ToJava(bool v) { return v; }
inline JavaValue ToJava(const char* v) { return std::string(v); }
inline JavaValue ToJava(std::string_view v) { return std::string(v); }
inline JavaValue ToJava(const std::string& v) { return v; }
inline JavaValue ToJava(std::string&& v) { return std::move(v); }
inline JavaValue ToJava(const JavaBytes& v) { return v; }
inline JavaValue ToJava(const JavaValue& v) { return v; }
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
JavaValue ToJava(T v) {
    if constexpr (sizeof(T) <= 4 && (std::is_signed_v<T> || sizeof(T) < 4)) {
        return static_cast<std::int32_t>(v);
    } else {
        return static_cast<std::int64_t>(v);
    }
}
inline JavaValue ToJava(float v) { return v; }
inline JavaValue ToJava(double v) { return v; }
inline JavaValue ToJava(std::nullptr_t) { return std::monostate{}; }
inline JavaValue ToJava(const JavaObject& v) {
    if (!v) return std::monostate{};
    return v;
}
inline JavaValue ToJava(const JavaRunnable& v) { return v; }
JavaValue ToJava(const JavaInstance& v);

template <class... Args>
std::vector<JavaValue> Pack(Args&&... args) {
    std::vector<JavaValue> list;
    list.reserve(sizeof...(Args));
    (list.push_back(ToJava(std::forward<Args>(args))), ...);
    return list;
}

[[noreturn]] void WrongResultType(const std::string& method, const char* wanted);

template <class R>
constexpr const char* JavaTypeName() {
    if constexpr (std::is_same_v<R, bool>) return "boolean";
    else if constexpr (std::is_same_v<R, std::int32_t>) return "int";
    else if constexpr (std::is_same_v<R, float>) return "float";
    else if constexpr (std::is_same_v<R, std::string>) return "String";
    else if constexpr (std::is_same_v<R, JavaBytes>) return "byte[]";
    else if constexpr (std::is_same_v<R, JavaObject>) return "Object";
    else if constexpr (std::is_same_v<R, JavaRunnable>) return "Runnable";
    else return "an unsupported type";
}

template <class R>
R FromJava(JavaValue&& v, const std::string& method) {
    if constexpr (std::is_same_v<R, JavaValue>) {
        return std::move(v);
    } else if constexpr (std::is_same_v<R, JavaObject>) {
        if (std::holds_alternative<std::monostate>(v)) return nullptr;
        if (auto* o = std::get_if<JavaObject>(&v)) return std::move(*o);
        WrongResultType(method, "Object");
    } else if constexpr (IsOptional<R>::value) {
        if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
        return FromJava<typename R::value_type>(std::move(v), method);
    } else if constexpr (std::is_same_v<R, std::int64_t>) {
        if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
        if (auto* l = std::get_if<std::int64_t>(&v)) return *l;
        WrongResultType(method, "long");
    } else if constexpr (std::is_same_v<R, double>) {
        if (auto* f = std::get_if<float>(&v)) return *f;
        if (auto* d = std::get_if<double>(&v)) return *d;
        WrongResultType(method, "double");
    } else {
        if (auto* x = std::get_if<R>(&v)) return std::move(*x);
        WrongResultType(method, JavaTypeName<R>());
    }
}
}  // namespace detail

// A handle of a Java class (a global reference to the class in the VM).
class JavaClass {
public:
    // Throws JavaException when the bridge is unavailable or no class of that name exists.
    explicit JavaClass(std::string className);

    const std::string& className() const { return _className; }
    // False once the bridge session it was made in has ended or the bridge is unavailable.
    bool IsValid() const;

    JavaValue CallStaticValue(const std::string& method, const std::vector<JavaValue>& args) const;

    // Calls a static method; R is void, JavaValue, a value type, or std::optional of one
    // (Java null gives nullopt; null for a non-optional R is an error).
    template <class R = void, class... Args>
    R CallStatic(const std::string& method, Args&&... args) const {
        std::vector<JavaValue> list;
        list.reserve(sizeof...(Args));
        (list.push_back(detail::ToJava(std::forward<Args>(args))), ...);
        JavaValue result = CallStaticValue(method, list);
        if constexpr (std::is_void_v<R>) {
            return;
        } else {
            return detail::FromJava<R>(std::move(result), method);
        }
    }

    // Reads a static field; R as for CallStatic (JavaObject gives null as an empty pointer).
    JavaValue GetStaticValue(const std::string& field) const;
    template <class R>
    R GetStatic(const std::string& field) const {
        return detail::FromJava<R>(GetStaticValue(field), field);
    }

private:
    std::string _className;
    std::uint64_t _session;
};

// A handle of a Java object (a global reference in the VM).
class JavaInstance {
public:
    // Constructs a new object of the class: JavaException as for JavaClass, when the
    // class has no constructor, or from the constructor itself.
    template <class... Args>
    explicit JavaInstance(const std::string& className, Args&&... args)
        : JavaInstance(Construct(className, detail::Pack(std::forward<Args>(args)...))) {}
    // A handle of an object the Java side handed over (a call result or a field); throws
    // JavaException for null or where no Java VM is.
    explicit JavaInstance(JavaObject object);

    const std::string& className() const;
    const JavaObject& object() const { return _object; }
    // False once the bridge session it was made in has ended or the bridge is unavailable.
    bool IsValid() const;

    JavaValue CallValue(const std::string& method, const std::vector<JavaValue>& args) const;
    // Calls an instance method; R as for JavaClass::CallStatic.
    template <class R = void, class... Args>
    R Call(const std::string& method, Args&&... args) const {
        JavaValue result = CallValue(method, detail::Pack(std::forward<Args>(args)...));
        if constexpr (std::is_void_v<R>) {
            return;
        } else {
            return detail::FromJava<R>(std::move(result), method);
        }
    }

private:
    static JavaObject Construct(const std::string& className, const std::vector<JavaValue>& args);

    JavaObject _object;
    std::uint64_t _session;
};

}  // namespace Engine::Java
