// Objects, fields and constructors of the Java bridge stand-in, and its fake player and helper
// classes.
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/Application.h"
#include "platform/java/AndroidPlayer.h"
#include "platform/java/AndroidUtil.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/UiThread.h"

namespace {

using Engine::Application;
using Engine::PlatformKind;
using namespace Engine::Java;

class JavaObjectsTest : public ::testing::Test {
protected:
    // Waits for posted runnables, so that none left over from one test runs during the next.
    void TearDown() override { UiThread::WaitUntilIdle(); }
};

// A class "Counter" whose objects keep a field "count" and add to it.
std::shared_ptr<FakeJavaClass> CounterClass() {
    auto cls = std::make_shared<FakeJavaClass>("Counter");
    cls->SetStaticField("ZERO", std::int32_t{0});
    // Runs once for each object made, so every counter gets its own fields. The start value is the
    // first argument, or 0 without arguments.
    cls->SetConstructor([](const std::vector<JavaValue>& args) -> JavaObject {
        auto o = std::make_shared<FakeJavaObject>("Counter");
        // The zero is wrapped in a JavaValue so that both branches of the conditional have the
        // same type.
        o->SetField("count", args.empty() ? JavaValue(std::int32_t{0}) : args.at(0));
        // The method receives its object as a parameter. Capturing the shared pointer instead
        // would make the object own itself through its own method and never be freed.
        o->SetMethod("add", [](FakeJavaObject& self, const std::vector<JavaValue>& a) -> JavaValue {
            auto n = std::get<std::int32_t>(self.GetField("count")) + std::get<std::int32_t>(a.at(0));
            self.SetField("count", n);
            return n;
        });
        o->SetMethod("self", [](FakeJavaObject& self, const std::vector<JavaValue>&) -> JavaValue {
            // Hands out another owner of the same object, so the caller can compare identity with
            // the pointer it already holds.
            return self.shared_from_this();
        });
        o->SetMethod("nothing", [](FakeJavaObject&, const std::vector<JavaValue>&) -> JavaValue { return {}; });
        return o;
    });
    return cls;
}

TEST_F(JavaObjectsTest, ObjectsAreConstructedCalledAndRecorded) {
    JavaBridge::RegisterClass(CounterClass());
    JavaInstance counter("Counter", 5);
    EXPECT_EQ(counter.className(), "Counter");
    EXPECT_EQ(counter.Call<std::int32_t>("add", 2), 7);
    // The count is kept in the object between calls: 5 + 2 = 7, then 7 + 3 = 10.
    EXPECT_EQ(counter.Call<std::int32_t>("add", 3), 10);
    EXPECT_EQ(counter.Call<JavaObject>("self"), counter.object());
    // Null is a valid result when an object is asked for, unlike for the int in the next test.
    EXPECT_EQ(counter.Call<JavaObject>("nothing"), nullptr);
    EXPECT_EQ(JavaClass("Counter").GetStatic<std::int32_t>("ZERO"), 0);

    auto calls = JavaBridge::RecordedCalls();
    // One construction, four instance calls and one static read. Making the JavaClass handle for
    // that read adds no entry.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].kind, JavaCallKind::New);
    EXPECT_EQ(calls[0].method, "<init>");
    EXPECT_EQ(calls[0].args, (std::vector<JavaValue>{std::int32_t{5}}));
    EXPECT_EQ(calls[1].kind, JavaCallKind::Instance);
    EXPECT_EQ(calls[1].className, "Counter");
    EXPECT_EQ(calls[1].method, "add");
    EXPECT_EQ(calls[5].kind, JavaCallKind::GetStatic);
    EXPECT_EQ(calls[5].method, "ZERO");
    // Every entry keeps the thread that made the call, here the test's own.
    for (auto& c : calls) EXPECT_EQ(c.thread, std::this_thread::get_id());
}

TEST_F(JavaObjectsTest, MissingMembersAndNullsFailAsOnADevice) {
    JavaBridge::RegisterClass(CounterClass());
    // A class that is registered but has no constructor set, which is a different failure from the
    // unregistered "Unknown" below.
    JavaBridge::RegisterClass(std::make_shared<FakeJavaClass>("NoCtor"));
    JavaInstance counter("Counter");
    EXPECT_THROW(counter.Call("missing"), JavaException);
    EXPECT_THROW(JavaClass("Counter").GetStatic<std::int32_t>("missing"), JavaException);
    EXPECT_THROW(counter.Call<std::int32_t>("nothing"), JavaException);  // null for an int
    EXPECT_THROW(JavaInstance("NoCtor"), JavaException);
    EXPECT_THROW(JavaInstance("Unknown"), JavaException);
    // A null object cannot be wrapped; the failure comes when the instance is made, not at its
    // first call.
    EXPECT_THROW(JavaInstance(JavaObject{}), JavaException);

    // Instances follow the same rule as class handles: they are unusable while the platform is not
    // Android, valid again on return, and ended for good by a reset of the bridge.
    Application::SetPlatform(PlatformKind::Windows);
    EXPECT_FALSE(counter.IsValid());
    EXPECT_THROW(counter.Call<std::int32_t>("add", 1), JavaException);
    EXPECT_THROW(JavaInstance("Counter"), JavaException);
    Application::SetPlatform(PlatformKind::Android);
    EXPECT_TRUE(counter.IsValid());
    JavaBridge::ResetForTests();
    EXPECT_FALSE(counter.IsValid());
}

TEST_F(JavaObjectsTest, PlayerClassGivesTheActivityItsContextAndTheUiThread) {
    JavaClass player(AndroidPlayer::ClassName);
    auto raw = player.GetStatic<JavaObject>("currentActivity");
    // Fatal, because the instance made from this pointer would throw on null.
    ASSERT_NE(raw, nullptr);
    JavaInstance activity(raw);
    EXPECT_EQ(activity.className(), AndroidPlayer::ActivityClassName);
    auto context = activity.Call<JavaObject>("getApplicationContext");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->className(), AndroidPlayer::ContextClassName);
    // The context is one object handed out again, not a new one for each call.
    EXPECT_EQ(activity.Call<JavaObject>("getApplicationContext"), context);

    std::thread::id ranOn;
    bool onUi = false;
    // The lambda writes to the test's locals from another thread. The wait after it is what makes
    // reading them correct and keeps them alive long enough.
    activity.Call("runOnUiThread", JavaRunnable::Make([&] {
                      ranOn = std::this_thread::get_id();
                      onUi = UiThread::IsCurrent();
                  }));
    UiThread::WaitUntilIdle();
    EXPECT_TRUE(onUi);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    // The argument's type is checked during the call itself, so the error reaches the caller and
    // not the UI thread.
    EXPECT_THROW(activity.Call("runOnUiThread", "not a runnable"), JavaException);

    AndroidPlayer::SetCurrentActivity(nullptr);
    // Without an activity the field still exists and reads as null; it does not throw.
    EXPECT_EQ(player.GetStatic<JavaObject>("currentActivity"), nullptr);
}

TEST_F(JavaObjectsTest, HelperClassAnswersFromItsDeviceSettings) {
    JavaClass util(AndroidUtil::ClassName);
    // The expected answers come from the settings themselves, so changing a default does not break
    // this test. The optional ones that are dereferenced below must have a value, though.
    auto d = AndroidUtil::DefaultDevice();
    EXPECT_EQ(util.CallStatic<std::int32_t>("GetAndroidVersion"), d.androidVersion);
    EXPECT_EQ(util.CallStatic<std::string>("GetDeviceUuid"), *d.deviceUuid);
    EXPECT_EQ(util.CallStatic<std::string>("GetInstallId"), *d.installId);
    EXPECT_EQ(util.CallStatic<std::string>("GetCPUName"), *d.cpuName);
    // A surplus argument matches no method form, just as a wrong type would not.
    EXPECT_THROW(util.CallStatic<std::int32_t>("GetAndroidVersion", 1), JavaException);

    // Registering a class under a known name replaces it. The handle made before the replacement
    // answers from the new settings, since it finds its class at each call.
    JavaBridge::RegisterClass(AndroidUtil::MakeClass({29, std::nullopt, "install-7", std::nullopt}));
    EXPECT_EQ(util.CallStatic<std::int32_t>("GetAndroidVersion"), 29);
    EXPECT_EQ(util.CallStatic<std::optional<std::string>>("GetDeviceUuid"), std::nullopt);
    EXPECT_EQ(util.CallStatic<std::string>("GetInstallId"), "install-7");
}

}  // namespace
