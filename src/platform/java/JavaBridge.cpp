/*
 * Routes calls by name from engine code to fake Java classes and objects, and carries text
 * messages back to engine components. A handle notes the session number when it is made and
 * refuses calls once that number has moved on; an accepted call is recorded first and then run.
 * Classes, counts, calls and messages share one registry and mutex, while each fake class or
 * object has a mutex of its own, released before its functions run. Messages go through Loop::Post
 * and are checked against the session again on delivery.
 */
#include "platform/java/JavaBridge.h"

#include <atomic>
#include <deque>

#include "platform/engine/Application.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/java/AndroidAssetAccess.h"
#include "platform/java/AndroidPlayer.h"
#include "platform/java/AndroidUtil.h"
#include "platform/java/PublisherEvents.h"
#include "platform/java/PublisherSdk.h"

namespace Engine::Java {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<FakeJavaClass>, std::less<>> classes;
    // Counted by name, so replacing or unregistering a class keeps its count; a reset clears it.
    std::map<std::string, int, std::less<>> handlesCreated;
    std::deque<JavaCall> calls;
    std::deque<JavaMessage> messages;
};

// The call record keeps the latest calls only, so a long run does not grow without bound.
constexpr size_t kMaxRecordedCalls = 100000;

// Kept outside the registry as atomics, so that handles can check their validity without taking
// its mutex.
std::atomic<bool> g_unavailable{false};
std::atomic<std::uint64_t> g_session{1};

// Fills the registry directly because it runs while R() is still building it, or with the mutex
// held during a reset. Neither this function nor the factories it calls may use R() or
// RegisterClass.
void InstallDefaults(Registry& r) {
    for (auto cls : {AndroidAssetAccess::MakeClass(), AndroidPlayer::MakeClass(), AndroidUtil::MakeClass()})
        r.classes[cls->name()] = cls;
    for (auto& cls : PublisherSdk::MakeClasses()) r.classes[cls->name()] = cls;
    for (auto& cls : PublisherEvents::MakeClasses()) r.classes[cls->name()] = cls;
}

// Never destroyed: threads still running at exit may make calls.
Registry& R() {
    // Creating and filling happen inside one static initialization, so no thread can see a
    // registry without its default classes.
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

// Copies the function under the lock and runs it unlocked. A fake method can therefore use its own
// class, or even replace itself, without a deadlock.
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

void FakeJavaClass::SetStaticField(const std::string& field, JavaValue value) {
    std::lock_guard lock(_mutex);
    _fields[field] = std::move(value);
}

JavaValue FakeJavaClass::GetStaticField(const std::string& field) const {
    std::lock_guard lock(_mutex);
    auto it = _fields.find(field);
    if (it == _fields.end())
        throw JavaException("java.lang.NoSuchFieldError: no static field \"" + field + "\" in class " + _name);
    // The value is copied under the lock, but a JavaObject in it still points to the same shared
    // object.
    return it->second;
}

void FakeJavaClass::SetConstructor(Constructor fn) {
    std::lock_guard lock(_mutex);
    _constructor = std::move(fn);
}

// Runs the constructor unlocked, as CallStatic does. A missing constructor and one that returns
// null both throw, so the result is never null.
JavaObject FakeJavaClass::New(const std::vector<JavaValue>& args) const {
    Constructor fn;
    {
        std::lock_guard lock(_mutex);
        fn = _constructor;
    }
    if (!fn) throw JavaException("java.lang.NoSuchMethodError: no constructor in class " + _name);
    auto obj = fn(args);
    if (!obj) throw JavaException("java.lang.InstantiationException: " + _name);
    return obj;
}

FakeJavaObject::FakeJavaObject(std::string className) : _className(std::move(className)) {}

void FakeJavaObject::SetMethod(const std::string& method, Method fn) {
    std::lock_guard lock(_mutex);
    _methods[method] = std::move(fn);
}

bool FakeJavaObject::HasMethod(const std::string& method) const {
    std::lock_guard lock(_mutex);
    return _methods.count(method) != 0;
}

// The method receives the object as a plain reference, so the caller must keep the object alive
// during the call; a JavaInstance does so through its shared pointer.
JavaValue FakeJavaObject::Call(const std::string& method, const std::vector<JavaValue>& args) {
    Method fn;
    {
        std::lock_guard lock(_mutex);
        auto it = _methods.find(method);
        if (it == _methods.end()) {
            throw JavaException("java.lang.NoSuchMethodError: no method \"" + method + "\" in class " +
                                _className);
        }
        fn = it->second;
    }
    return fn(*this, args);
}

void FakeJavaObject::SetField(const std::string& field, JavaValue value) {
    std::lock_guard lock(_mutex);
    _fields[field] = std::move(value);
}

JavaValue FakeJavaObject::GetField(const std::string& field) const {
    std::lock_guard lock(_mutex);
    auto it = _fields.find(field);
    if (it == _fields.end())
        throw JavaException("java.lang.NoSuchFieldError: no field \"" + field + "\" in class " + _className);
    return it->second;
}

bool JavaBridge::IsAvailable() {
    return !g_unavailable && Application::platform() == PlatformKind::Android;
}

void JavaBridge::SetUnavailable(bool value) {
    // Only a real change starts a new session; setting the same value again leaves handles valid.
    // Switching off and on moves session 1 to 3, so handles made before the switch stay invalid
    // afterwards.
    if (g_unavailable.exchange(value) != value) ++g_session;
}

bool JavaBridge::unavailable() { return g_unavailable; }

void JavaBridge::RegisterClass(std::shared_ptr<FakeJavaClass> cls) {
    if (!cls) throw std::invalid_argument("JavaBridge::RegisterClass: null class");
    auto& r = R();
    std::lock_guard lock(r.mutex);
    // std::move is only a cast here, so the name is read before the assignment empties the
    // pointer.
    r.classes[cls->name()] = std::move(cls);
}

void JavaBridge::UnregisterClass(const std::string& name) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    // Handles look their class up on each call, so the next call through one throws
    // NoClassDefFoundError.
    r.classes.erase(name);
}

// The shared pointer lets a call finish even if another thread unregisters the class meanwhile.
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
        r.messages.clear();
        // The Android classes are built anew, which discards methods and fields that a test set on
        // the earlier ones.
        InstallDefaults(r);
    }
    // Done after the lock is released, since the mutex is not recursive and a bridge call made
    // from these resets would deadlock under it.
    PublisherSdk::ResetForTests();
    PublisherEvents::ResetForTests();
    g_unavailable = false;
    // Raised unconditionally: SetUnavailable(false) would keep the session, and with it old
    // handles, if the bridge was already on.
    ++g_session;
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Engine::Java::JavaBridge", Engine::ResetRegistry::Stage::Platform,
                                             &JavaBridge::ResetForTests);
}  // namespace

void JavaBridge::NoteHandleCreated(const std::string& className) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    ++r.handlesCreated[className];
}

void JavaBridge::Record(const std::string& className, const std::string& method,
                        const std::vector<JavaValue>& args, JavaCallKind kind) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    // Drops the oldest first, so with 100000 calls stored the next one pushes out the first and
    // the size stays the same.
    if (r.calls.size() >= kMaxRecordedCalls) r.calls.pop_front();
    r.calls.push_back(JavaCall{className, method, args, kind, std::this_thread::get_id()});
}

namespace {
void Deliver(std::uint64_t session, const JavaMessage& m) {
    // Time passes between sending and delivery. A message sent in session 4 is dropped without a
    // warning if a reset has made it 5.
    if (session != JavaBridge::session()) return;
    auto go = SceneObject::Find(m.objectName);
    if (!go) {
        PlatformLog::Warning("SendToObject: no object named \"" + m.objectName + "\" for \"" + m.method + "\"");
        return;
    }
    bool taken = false;
    for (auto& c : go->FindComponents<Component>()) {
        // An earlier receiver in this loop may have destroyed a later component, so each is
        // checked just before its use.
        if (!c->IsAlive()) continue;
        // The call stands to the left of the || so that it runs for each receiver; the other way
        // round, the first one to take the message would stop the rest.
        if (auto* receiver = dynamic_cast<JavaMessageReceiver*>(c.get()))
            taken = receiver->ReceiveJavaMessage(m.method, m.text) || taken;
    }
    if (!taken)
        PlatformLog::Warning("SendToObject: \"" + m.method + "\" has no receiver on \"" + m.objectName + "\"");
}
}  // namespace

void JavaBridge::SendToObject(std::string objectName, std::string method, std::string text) {
    JavaMessage m{std::move(objectName), std::move(method), std::move(text)};
    {
        auto& r = R();
        std::lock_guard lock(r.mutex);
        // Trims the record only; a message dropped from it is still delivered, because the posted
        // closure has its own copy.
        if (r.messages.size() >= kMaxRecordedCalls) r.messages.pop_front();
        r.messages.push_back(m);
    }
    // The session is captured now, at sending, which is what lets Deliver notice a change. The
    // registry lock is already released, so Post does not run under it.
    Loop::Post([session = session(), m = std::move(m)] { Deliver(session, m); });
}

std::vector<JavaMessage> JavaBridge::SentMessages() {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    return std::vector<JavaMessage>(r.messages.begin(), r.messages.end());
}

void JavaBridge::ClearSentMessages() {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    r.messages.clear();
}

namespace detail {
// Defined here because JavaInstance is only declared at the point where the header declares this
// overload.
JavaValue ToJava(const JavaInstance& v) { return ToJava(v.object()); }

// Declared noreturn, which is why the FromJava branches ending in this call need no return value.
void WrongResultType(const std::string& method, const char* wanted) {
    throw JavaException("java.lang.ClassCastException: result of \"" + method + "\" is not " + wanted);
}
}  // namespace detail

// The session is read before the checks, so a switch or reset during construction leaves a stale
// handle, not one that passes for current.
JavaClass::JavaClass(std::string className)
    : _className(std::move(className)), _session(JavaBridge::session()) {
    if (!JavaBridge::IsAvailable()) {
        throw JavaException(std::string("Java bridge is not available on ") +
                            PlatformKindName(Application::platform()));
    }
    if (!JavaBridge::FindClass(_className)) {
        throw JavaException("java.lang.ClassNotFoundException: " + _className);
    }
    // Reached after both checks, so failed attempts do not count. Copies of a handle and
    // JavaInstance objects are not counted either.
    JavaBridge::NoteHandleCreated(_className);
}

// Worked out afresh each time: leaving Android makes a handle invalid, and returning within the
// same session makes it valid again.
bool JavaClass::IsValid() const {
    return _session == JavaBridge::session() && JavaBridge::IsAvailable();
}

JavaValue JavaClass::CallStaticValue(const std::string& method, const std::vector<JavaValue>& args) const {
    if (!IsValid()) throw JavaException("java bridge: stale handle of class " + _className);
    auto cls = JavaBridge::FindClass(_className);
    if (!cls) throw JavaException("java.lang.NoClassDefFoundError: " + _className);
    // Recorded before the call runs, so a call that throws or names an unknown method still
    // appears, and calls made inside it come after it. A stale handle or a missing class throws
    // earlier and leaves no record.
    JavaBridge::Record(_className, method, args);
    return cls->CallStatic(method, args);
}

JavaValue JavaClass::GetStaticValue(const std::string& field) const {
    if (!IsValid()) throw JavaException("java bridge: stale handle of class " + _className);
    auto cls = JavaBridge::FindClass(_className);
    if (!cls) throw JavaException("java.lang.NoClassDefFoundError: " + _className);
    JavaBridge::Record(_className, field, {}, JavaCallKind::GetStatic);
    return cls->GetStaticField(field);
}

// Runs before any JavaInstance exists, to supply the object for the delegated constructor, so it
// has to check availability itself.
JavaObject JavaInstance::Construct(const std::string& className, const std::vector<JavaValue>& args) {
    if (!JavaBridge::IsAvailable()) {
        throw JavaException(std::string("Java bridge is not available on ") +
                            PlatformKindName(Application::platform()));
    }
    auto fake = JavaBridge::FindClass(className);
    if (!fake) throw JavaException("java.lang.ClassNotFoundException: " + className);
    JavaBridge::Record(className, "<init>", args, JavaCallKind::New);
    return fake->New(args);
}

JavaInstance::JavaInstance(JavaObject object) : _object(std::move(object)), _session(JavaBridge::session()) {
    if (!JavaBridge::IsAvailable()) {
        throw JavaException(std::string("Java bridge is not available on ") +
                            PlatformKindName(Application::platform()));
    }
    if (!_object) throw JavaException("java.lang.NullPointerException: null object");
}

// Relies on the constructor having refused null. The reference points into the fake object and
// lasts as long as that object.
const std::string& JavaInstance::className() const { return _object->className(); }

bool JavaInstance::IsValid() const { return _session == JavaBridge::session() && JavaBridge::IsAvailable(); }

JavaValue JavaInstance::CallValue(const std::string& method, const std::vector<JavaValue>& args) const {
    if (!IsValid()) throw JavaException("java bridge: stale handle of an object of class " + className());
    JavaBridge::Record(className(), method, args, JavaCallKind::Instance);
    // Goes straight to the object without looking up its class, so objects keep working after
    // their class is unregistered.
    return _object->Call(method, args);
}

}  // namespace Engine::Java
