#include "platform/java/JavaBridge.h"

#include <atomic>
#include <deque>

#include "platform/engine/Application.h"
#include "platform/java/AndroidAssetAccess.h"

namespace Engine::Java {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<FakeJavaClass>, std::less<>> classes;
    std::map<std::string, int, std::less<>> handlesCreated;
    std::deque<JavaCall> calls;
};

// The call record keeps the latest calls only, so a long run does not grow without bound.
constexpr size_t kMaxRecordedCalls = 100000;

std::atomic<bool> g_unavailable{false};
std::atomic<std::uint64_t> g_session{1};

void InstallDefaults(Registry& r) {
    auto access = AndroidAssetAccess::MakeClass();
    r.classes[access->name()] = access;
}

// Never destroyed: threads still running at exit may make calls.
Registry& R() {
    static Registry* r = [] {
        auto* reg = new Registry;
        InstallDefaults(*reg);
        return reg;
    }();
    return *r;
}

}  // namespace

FakeJavaClass::FakeJavaClass(std::string name) : _name(std::move(name)) {}

void FakeJavaClass::SetStaticMethod(const std::string& method, StaticMethod fn) {
    std::lock_guard lock(_mutex);
    _methods[method] = std::move(fn);
}

bool FakeJavaClass::HasStaticMethod(const std::string& method) const {
    std::lock_guard lock(_mutex);
    return _methods.count(method) != 0;
}

JavaValue FakeJavaClass::CallStatic(const std::string& method, const std::vector<JavaValue>& args) const {
    StaticMethod fn;
    {
        std::lock_guard lock(_mutex);
        auto it = _methods.find(method);
        if (it == _methods.end()) {
            throw JavaException("java.lang.NoSuchMethodError: no static method \"" + method + "\" in class " +
                                _name);
        }
        fn = it->second;
    }
    return fn(args);
}

bool JavaBridge::IsAvailable() {
    return !g_unavailable && Application::platform() == RuntimePlatform::Android;
}

void JavaBridge::SetUnavailable(bool value) {
    if (g_unavailable.exchange(value) != value) ++g_session;
}

bool JavaBridge::unavailable() { return g_unavailable; }

void JavaBridge::RegisterClass(std::shared_ptr<FakeJavaClass> cls) {
    if (!cls) throw std::invalid_argument("JavaBridge::RegisterClass: null class");
    auto& r = R();
    std::lock_guard lock(r.mutex);
    r.classes[cls->name()] = std::move(cls);
}

void JavaBridge::UnregisterClass(const std::string& name) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    r.classes.erase(name);
}

std::shared_ptr<FakeJavaClass> JavaBridge::FindClass(const std::string& name) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(name);
    return it == r.classes.end() ? nullptr : it->second;
}

std::vector<JavaCall> JavaBridge::RecordedCalls() {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    return std::vector<JavaCall>(r.calls.begin(), r.calls.end());
}

void JavaBridge::ClearRecordedCalls() {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    r.calls.clear();
}

int JavaBridge::HandlesCreated(const std::string& className) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.handlesCreated.find(className);
    return it == r.handlesCreated.end() ? 0 : it->second;
}

std::uint64_t JavaBridge::session() { return g_session; }

void JavaBridge::ResetForTests() {
    auto& r = R();
    {
        std::lock_guard lock(r.mutex);
        r.classes.clear();
        r.handlesCreated.clear();
        r.calls.clear();
        InstallDefaults(r);
    }
    g_unavailable = false;
    ++g_session;
}

void JavaBridge::NoteHandleCreated(const std::string& className) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    ++r.handlesCreated[className];
}

void JavaBridge::Record(const std::string& className, const std::string& method,
                        const std::vector<JavaValue>& args) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    if (r.calls.size() >= kMaxRecordedCalls) r.calls.pop_front();
    r.calls.push_back(JavaCall{className, method, args});
}

namespace detail {
void WrongResultType(const std::string& method, const char* wanted) {
    throw JavaException("java.lang.ClassCastException: result of \"" + method + "\" is not " + wanted);
}
}  // namespace detail

AndroidJavaClass::AndroidJavaClass(std::string className)
    : _className(std::move(className)), _session(JavaBridge::session()) {
    if (!JavaBridge::IsAvailable()) {
        throw JavaException(std::string("Java bridge is not available on ") +
                            RuntimePlatformName(Application::platform()));
    }
    if (!JavaBridge::FindClass(_className)) {
        throw JavaException("java.lang.ClassNotFoundException: " + _className);
    }
    JavaBridge::NoteHandleCreated(_className);
}

bool AndroidJavaClass::IsValid() const {
    return _session == JavaBridge::session() && JavaBridge::IsAvailable();
}

JavaValue AndroidJavaClass::CallStaticValue(const std::string& method, const std::vector<JavaValue>& args) const {
    if (!IsValid()) throw JavaException("java bridge: stale handle of class " + _className);
    auto cls = JavaBridge::FindClass(_className);
    if (!cls) throw JavaException("java.lang.NoClassDefFoundError: " + _className);
    JavaBridge::Record(_className, method, args);
    return cls->CallStatic(method, args);
}

}  // namespace Engine::Java
