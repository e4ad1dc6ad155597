// The publisher SDK's fake Java classes: they take only the argument forms a device would,
// insist on the UI thread where the SDK does, and answer listeners with scripted outcomes.
#include <gtest/gtest.h>

#include <future>

#include "platform/engine/Application.h"
#include "platform/engine/Loop.h"
#include "platform/java/AndroidPlayer.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/PublisherSdk.h"
#include "platform/java/UiThread.h"

namespace {

using namespace Engine::Java;
using Engine::Sdks::Outcome;
using Engine::Sdks::VendorThread;

class PublisherSdkTest : public ::testing::Test {
protected:
    // The resets come before the activity is made, so that it belongs to the fresh session.
    void SetUp() override {
        Engine::Application::ResetForTests();
        JavaBridge::ResetForTests();
        activity = AndroidPlayer::MakeActivity();
    }
    // The order matters: work on the UI thread can queue replies on the vendor thread, so the UI
    // thread is drained first. Only when both are idle can the loop and the bridge be reset
    // without a late reply landing in the next test.
    void TearDown() override {
        UiThread::WaitUntilIdle();
        VendorThread::WaitUntilIdle();
        Engine::Loop::ResetForTests();
        JavaBridge::ResetForTests();
    }
    // Runs fn on the UI thread and waits for it; its JavaException's text, or "".
    static std::string OnUi(std::function<void()> fn) {
        std::promise<std::string> done;
        // Capturing by reference is fine here, as the caller blocks until the result is set. For
        // the same reason OnUi must not be called from the UI thread, and fn may throw nothing but
        // JavaException: the wait ends at one of the two set_value calls.
        UiThread::Post([&] {
            try {
                fn();
                done.set_value("");
            } catch (const JavaException& e) {
                done.set_value(e.what());
            }
        });
        return done.get_future().get();
    }
    JavaObject activity;
};

TEST_F(PublisherSdkTest, LoginTakesABoxedIntegerAndTheUiThread) {
    JavaClass login(PublisherSdk::LoginClass);
    // The names are the target object, the method for success and the method for failure.
    JavaInstance listener(PublisherSdk::LoginListenerClass, "Root", "OnLoginSuccess", "OnLoginFail");
    // A plain int is not a java.lang.Integer.
    EXPECT_NE(OnUi([&] { login.CallStatic("login", 3, listener); }).find("NoSuchMethodError"), std::string::npos);
    // Boxed in a java.lang.Integer the same call is accepted, both in this short form and in the
    // one with the activity below.
    EXPECT_EQ(OnUi([&] { login.CallStatic("login", JavaInstance(PublisherSdk::IntegerClass, 3), listener); }), "");
    EXPECT_EQ(OnUi([&] {
                  login.CallStatic("login", JavaInstance(PublisherSdk::IntegerClass, 5), activity, listener);
              }),
              "");
    // autoLogin has no form without the activity. This call is made on the UI thread, so the
    // missing form is the reason it fails, not the thread.
    EXPECT_NE(OnUi([&] { login.CallStatic("autoLogin", listener); }).find("NoSuchMethodError"), std::string::npos);
    try {
        // The arguments are right this time but the call comes from the test's thread, so the
        // thread check is what fails.
        login.CallStatic("autoLogin", activity, listener);
        FAIL() << "no error off the UI thread";
    } catch (const JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.IllegalStateException: NxLoginManager.autoLogin must be called on the UI thread");
    }
    login.CallStatic("logout", activity);  // any thread
    EXPECT_EQ(PublisherSdk::logouts(), 1);
}

TEST_F(PublisherSdkTest, ListenersSendTheirRepliesToTheNamedObject) {
    // Each accepted INIT call takes the next outcome from this script, in the order pushed. The
    // silent one sends nothing, so four calls lead to three replies.
    PublisherSdk::initScript().Push(Outcome::Error("denied"));
    PublisherSdk::initScript().Push(Outcome::Cancel());
    PublisherSdk::initScript().Push(Outcome::Silence());
    PublisherSdk::initScript().Push(Outcome::Success("ok"));
    JavaClass sdk(PublisherSdk::SdkClass);
    JavaInstance listener(PublisherSdk::InitListenerClass, "Root", "OnInitComplete", "OnInitFail");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(OnUi([&] { sdk.CallStatic("INIT", activity, JavaInstance(PublisherSdk::ListClass), listener); }), "");
    EXPECT_NE(OnUi([&] { sdk.CallStatic("INIT", activity, listener); }).find("NoSuchMethodError"), std::string::npos);
    // This reply belongs to no call, yet it reaches the same "Root" object.
    PublisherSdk::SendUnprompted("OnRequestCountryFail", "later");
    // Replies are sent from the vendor thread, so the list is complete only after it has gone
    // idle.
    VendorThread::WaitUntilIdle();
    EXPECT_EQ(JavaBridge::SentMessages(), (std::vector<JavaMessage>{{"Root", "OnInitFail", "denied"},
                                                                      {"Root", "OnInitFail", "cancel"},
                                                                      {"Root", "OnInitComplete", "ok"},
                                                                      {"Root", "OnRequestCountryFail", "later"}}));
}

TEST(VendorThreadTest, RunsInOrderOfDueTimeOnItsOwnThread) {
    std::mutex m;
    std::vector<int> order;
    // Starts true and is cleared by any callback that runs on the test's thread or outside the
    // vendor thread.
    std::atomic<bool> elsewhere{true};
    auto main = std::this_thread::get_id();
    auto note = [&](int i) {
        // The number is copied because the parameter is gone once note returns; the rest refers to
        // locals of the test, which outlive the callbacks thanks to the wait below.
        return [&, i] {
            if (std::this_thread::get_id() == main || !VendorThread::IsCurrent()) elsewhere = false;
            std::lock_guard lock(m);
            order.push_back(i);
        };
    };
    // Posted first but due last. The other two have the same delay and must keep the order in
    // which they were posted, giving 1, 2, 3.
    VendorThread::After(0.03, note(3));
    VendorThread::After(0, note(1));
    VendorThread::After(0, note(2));
    // The wait also covers work whose delay has not yet run out, or the 3 would be missing.
    VendorThread::WaitUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(elsewhere);
    EXPECT_EQ(VendorThread::Pending(), 0u);
    // A negative delay and an empty callback are refused at the call, before anything is queued.
    EXPECT_THROW(VendorThread::After(-1, [] {}), std::invalid_argument);
    EXPECT_THROW(VendorThread::After(0, nullptr), std::invalid_argument);
}

}  // namespace
