// The services facade on a real engine object: its life cycle, the Java replies it routes and
// the device queries.
#include <gtest/gtest.h>

#include "ServicesFakes.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/java/AndroidPlayer.h"
#include "platform/java/AndroidUtil.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/DeviceInfo.h"
#include "platform/sdks/AdService.h"
#include "services/PellumSDK.h"
#include "services/SdkMgr.h"
#include "services/ULOSDK.h"

namespace {

using namespace servicestest;
using Engine::Application;
using Engine::SceneObject;
using Engine::Loop;
using Engine::PlatformKind;
using Engine::Java::AndroidPlayer;
using Engine::Java::AndroidUtil;
using Engine::Java::JavaBridge;

// Each test works on the static state of SdkMgr, namely inst, current, the reply address and the
// kept Java handles, which it reaches through a component on a scene object. A RecordingSdk stands
// in for the real edition and writes the calls it gets to a journal. Replies travel from the
// bridge, by object name, to the component and on to whichever edition is current, so most tests
// compare the journal with the exact lines expected.
class SdkMgrTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::PlatformLog::SetMainThread(); }
    // The object's name matters, because SceneNodeName follows it and Reply sends to that name.
    // Tests that add two facades give them different names so that the address shows which one
    // took over.
    std::shared_ptr<SdkMgr> AddFacade(const std::string& objectName = "Main") {
        auto go = SceneObject::New(objectName);
        return go->AddComponent<SdkMgr>();
    }
    // With initialize set to false the edition has no auth, analytics or crashlytics yet, which is
    // the state some tests need.
    std::shared_ptr<RecordingSdk> MakeCurrent(const std::string& tag, bool initialize = true) {
        auto sdk = std::make_shared<RecordingSdk>(journal, tag);
        if (initialize) sdk->Initialize();
        SdkMgr::current = sdk;
        // Drops the "Initialize" line, and any lines from earlier editions, since they share this
        // journal. Expectations then start with the first call after the setup.
        journal->lines.clear();
        return sdk;
    }
    // Sending only queues the reply. The frame delivers it, so the effects can be checked as soon
    // as this returns, but only because RunFrame comes second.
    void Reply(const std::string& method, const std::string& text) {
        JavaBridge::SendToObject(SdkMgr::SceneNodeName, method, text);
        Loop::RunFrame(0.016f);
    }

    // One journal serves all editions of a test, so the tag in front of each line tells them apart
    // and a call to the wrong edition shows up as an extra line.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    Engine::LogCapture log;
};

TEST_F(SdkMgrTest, CreationNamesTheReplyAddressAndDestructionEndsTheEdition) {
    EXPECT_EQ(SdkMgr::SceneNodeName, "MainCamera");
    EXPECT_EQ(SdkMgr::inst, nullptr);

    auto mgr = AddFacade("AppRoot");
    EXPECT_EQ(SdkMgr::inst, mgr);
    EXPECT_EQ(SdkMgr::SceneNodeName, "AppRoot");

    auto sdk = MakeCurrent("a");
    // The component's clean-up is checked only after a frame has run.
    Engine::Object::Destroy(mgr->sceneObject().get());
    Loop::RunFrame(0.016f);
    EXPECT_EQ(SdkMgr::inst, nullptr);
    EXPECT_EQ(SdkMgr::current, nullptr);
    // One line is enough, because RecordingSdk::OnDestroy does not pass the call on to its auth or
    // its other services.
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"a.OnDestroy"}));
}

TEST_F(SdkMgrTest, AnOlderComponentDestroyedLaterLeavesTheLiveEditionAlone) {
    auto first = AddFacade("Main");
    auto second = AddFacade("Main2");
    EXPECT_EQ(SdkMgr::inst, second);
    EXPECT_EQ(SdkMgr::SceneNodeName, "Main2");
    auto sdk = MakeCurrent("a");

    // The second facade has already replaced the first as inst. If the first one's clean-up ran
    // regardless of that, inst and current would be cleared and the journal would hold
    // "a.OnDestroy".
    Engine::Object::Destroy(first->sceneObject().get());
    Loop::RunFrame(0.016f);
    EXPECT_EQ(SdkMgr::inst, second);
    EXPECT_EQ(SdkMgr::current, sdk);
    EXPECT_TRUE(journal->lines.empty());
}

TEST_F(SdkMgrTest, JavaRepliesAreRoutedToTheCurrentEdition) {
    AddFacade();
    auto sdk = MakeCurrent("a");
    struct Case {
        const char* method;
        const char* logged;  // what the edition records, or "" for nothing
    };
    // The argument is "t" for each row, so the expected line also proves that the text is passed
    // on unchanged. The last two methods are accepted by the facade but leave no trace in this
    // edition.
    const Case cases[] = {
        {"OnInitComplete", "a.OnInitComplete(t)"},
        {"OnInitFail", "a.OnInitFail(t)"},
        {"OnLoginSuccess", "a.auth.OnLoginSuccess(t)"},
        {"OnLoginFail", "a.auth.OnLoginFail(t)"},
        {"OnSurportComplete", "a.auth.OnSurportComplete(t)"},
        {"OnSurportError", "a.auth.OnSurportError(t)"},
        {"OnDeleteAccountSuccess", "a.auth.OnDeleteAccountSuccess(t)"},
        {"OnDeleteAccountFailed", "a.auth.OnDeleteAccountFailed(t)"},
        {"OnRequestCountrySuccess", ""},  // publisher edition only
        {"OnRequestCountryFail", ""},
    };
    for (const auto& c : cases) {
        journal->lines.clear();
        Reply(c.method, "t");
        std::vector<std::string> want;
        // An empty string leaves the list empty, so for OnRequestCountrySuccess the test demands
        // that nothing at all was recorded.
        if (*c.logged) want.push_back(c.logged);
        EXPECT_EQ(journal->lines, want) << c.method;
    }
    // An empty journal alone could also mean that the method name was unknown. The missing warning
    // shows that the two country replies do have a receiver, unlike "OnSomethingElse" below.
    EXPECT_FALSE(log.Contains(Engine::LogKind::Warning, "has no receiver"));

    Reply("OnSomethingElse", "t");
    EXPECT_TRUE(log.Contains(Engine::LogKind::Warning, "\"OnSomethingElse\" has no receiver"));
}

TEST_F(SdkMgrTest, RepliesWithoutAnEditionOrItsAuthAreDropped) {
    AddFacade();
    for (const char* m : {"OnInitComplete", "OnLoginSuccess", "OnSurportError", "OnDeleteAccountFailed",
                          "OnRequestCountrySuccess"})
        Reply(m, "x");
    // No edition has been made here, so a reply must be dropped without an exception being logged.
    EXPECT_EQ(log.Count(Engine::LogKind::Exception), 0u);

    // An edition that was never initialised has no auth yet.
    auto sdk = MakeCurrent("a", false);
    // The two replies take different paths: the login reply needs the auth, which is null, and is
    // dropped, while OnInitFail goes to the edition itself and is recorded.
    Reply("OnLoginSuccess", "x");
    Reply("OnInitFail", "y");
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"a.OnInitFail(y)"}));
    EXPECT_EQ(log.Count(Engine::LogKind::Exception), 0u);
}

TEST_F(SdkMgrTest, ANewerEditionTakesTheLaterReplies) {
    AddFacade();
    // The publisher edition stays alive through this variable after it is replaced. A reply that
    // still reached it would add a "publisher.auth" line to the shared journal.
    auto publisher = MakeCurrent("publisher");
    auto maker = MakeCurrent("maker");
    Reply("OnLoginSuccess", "token/uid");
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"maker.auth.OnLoginSuccess(token/uid)"}));
}

// Walks through the cases in order: no edition, an edition without auth, an auth that answers
// false, and an auth that answers true. Only the last may give true.
TEST_F(SdkMgrTest, CanDeletAccountAsksTheCurrentAuthOnly) {
    EXPECT_FALSE(SdkMgr::CanDeletAccount());
    auto sdk = MakeCurrent("a", false);
    EXPECT_FALSE(SdkMgr::CanDeletAccount());
    sdk->Initialize();
    EXPECT_FALSE(SdkMgr::CanDeletAccount());
    sdk->recordingAuth()->canDelete = true;
    EXPECT_TRUE(SdkMgr::CanDeletAccount());
}

TEST_F(SdkMgrTest, EditionCreatorsMakeTheEditionsCurrent) {
    auto publisher = SdkMgr::CreateULOSdk();
    EXPECT_NE(std::dynamic_pointer_cast<ULOSDK>(publisher), nullptr);
    EXPECT_EQ(SdkMgr::current, publisher);
    EXPECT_FALSE(SdkMgr::CanDeletAccount());
    auto maker = SdkMgr::CreateFBSDK();
    EXPECT_NE(std::dynamic_pointer_cast<PellumSDK>(maker), nullptr);
    EXPECT_EQ(SdkMgr::current, maker);
    maker->Initialize();
    EXPECT_FALSE(SdkMgr::CanDeletAccount());

    // The count is compared as a difference, so starts made before this point do not affect the
    // result.
    int starts = Engine::Sdks::AdService::starts();
    auto ads = SdkMgr::CreateGoogleAdsSDK();
    EXPECT_EQ(SdkMgr::googleAdsSDK, ads);
    // The ads adapter has its own slot, so creating it must not replace the current edition.
    EXPECT_EQ(SdkMgr::current, maker);
    EXPECT_EQ(Engine::Sdks::AdService::starts(), starts + 1);
    // Lets the adapter's background start-up finish inside this test instead of running on into
    // the next one.
    Engine::Sdks::VendorThread::WaitUntilIdle();
}

TEST_F(SdkMgrTest, FlagsAndDestroy) {
    EXPECT_FALSE(SdkMgr::fireBaseIsOver);
    EXPECT_FALSE(SdkMgr::hasGooglePlay);
    SdkMgr::setFireBaseState(true);
    SdkMgr::setGooglePlayState(true);
    EXPECT_TRUE(SdkMgr::fireBaseIsOver);
    EXPECT_TRUE(SdkMgr::hasGooglePlay);
    auto mgr = AddFacade();
    // Despite its name, this call leaves the component alone: inst still points to it and it is
    // still alive.
    SdkMgr::Destroy();
    EXPECT_EQ(SdkMgr::inst, mgr);
    EXPECT_TRUE(mgr->IsAlive());
}

// ---------------------------------------------------------------- Android

TEST_F(SdkMgrTest, OnAndroidTheActivityAndContextAreLookedUpOncePerProcess) {
    auto activity = AndroidPlayer::MakeActivity();
    AndroidPlayer::SetCurrentActivity(activity);
    AddFacade();
    ASSERT_NE(SdkMgr::currentActivity, nullptr);
    EXPECT_EQ(SdkMgr::currentActivity->object(), activity);
    ASSERT_NE(SdkMgr::context, nullptr);
    EXPECT_EQ(SdkMgr::context->className(), AndroidPlayer::ContextClassName);

    // A different activity is now current, yet the second facade must keep the first one. A single
    // handle for the player class confirms that no second lookup took place.
    AndroidPlayer::SetCurrentActivity(AndroidPlayer::MakeActivity());
    AddFacade("Main2");
    EXPECT_EQ(SdkMgr::currentActivity->object(), activity);
    EXPECT_EQ(JavaBridge::HandlesCreated(AndroidPlayer::ClassName), 1);
}

TEST_F(SdkMgrTest, WithoutAnActivityOrOffAndroidNothingIsKept) {
    AndroidPlayer::SetCurrentActivity(nullptr);
    AddFacade();
    EXPECT_EQ(SdkMgr::currentActivity, nullptr);
    EXPECT_EQ(SdkMgr::context, nullptr);

    // Clears what the facade keeps, so the null activity below comes from the Windows platform and
    // not from the earlier Android attempt.
    SdkMgr::ResetForTests();
    Application::SetPlatform(PlatformKind::Windows);
    AddFacade("Main2");
    EXPECT_EQ(SdkMgr::currentActivity, nullptr);
    EXPECT_EQ(SdkMgr::inst->sceneObject()->name(), "Main2");
    EXPECT_EQ(JavaBridge::HandlesCreated(AndroidPlayer::ClassName), 1);  // only the first, on Android
}

TEST_F(SdkMgrTest, AFailedActivityLookupIsLoggedAndTriedAgainByTheNextComponent) {
    // With the class gone the lookup fails, but the component must still become inst. The failure
    // is logged and goes no further.
    JavaBridge::UnregisterClass(AndroidPlayer::ClassName);
    auto mgr = AddFacade();
    EXPECT_EQ(SdkMgr::inst, mgr);
    EXPECT_EQ(SdkMgr::currentActivity, nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogKind::Error, "SdkMgr: no current activity"));

    // The failure must not be remembered. Once the class is back, the next component looks again
    // and succeeds.
    JavaBridge::RegisterClass(AndroidPlayer::MakeClass());
    AddFacade("Main2");
    EXPECT_NE(SdkMgr::currentActivity, nullptr);
}

TEST_F(SdkMgrTest, DeviceQueriesByPlatform) {
    Engine::DeviceInfo::SetDeviceId("engine-id");
    Engine::DeviceInfo::SetGpuName("gpu-x");
    Engine::DeviceInfo::SetCpuName("cpu-y");
    JavaBridge::RegisterClass(AndroidUtil::MakeClass({31, "uuid-1", "install-2", "cpu-3"}));

    struct Case {
        PlatformKind platform;
        const char *os, *device, *install, *channel, *cpu;
    };
    // On Android the version, ids and CPU name come from the Java helper, so version 31 reads as
    // "android 31". Elsewhere the engine answers, and one engine id serves as both device and
    // install id. The channel is "ios" on the iPhone and "window" on the three desktop platforms,
    // Linux and Mac included.
    const Case cases[] = {
        {PlatformKind::Android, "android 31", "uuid-1", "install-2", "android", "cpu-3"},
        {PlatformKind::IPhone, "pc", "engine-id", "engine-id", "ios", "cpu-y"},
        {PlatformKind::Windows, "pc", "engine-id", "engine-id", "window", "cpu-y"},
        {PlatformKind::LinuxEditor, "pc", "engine-id", "engine-id", "window", "cpu-y"},
        {PlatformKind::MacOS, "pc", "engine-id", "engine-id", "window", "cpu-y"},
    };
    for (const auto& c : cases) {
        Application::SetPlatform(c.platform);
        const char* p = Engine::PlatformKindName(c.platform);
        EXPECT_EQ(SdkMgr::GetOSVersion(), c.os) << p;
        EXPECT_EQ(SdkMgr::GetDeviceId(), c.device) << p;
        EXPECT_EQ(SdkMgr::GetInstallId(), c.install) << p;
        EXPECT_EQ(SdkMgr::GetChannel(), c.channel) << p;
        EXPECT_EQ(SdkMgr::GetCPUName(), c.cpu) << p;
        // The GPU name comes from the engine on each platform, Android too, so it needs no column
        // in the table.
        EXPECT_EQ(SdkMgr::GetGPUName(), "gpu-x") << p;
    }
}

TEST_F(SdkMgrTest, TheHelperHandleIsKeptAndRemadeForANewBridgeSession) {
    for (int i = 0; i < 3; ++i) SdkMgr::GetOSVersion();
    SdkMgr::GetDeviceId();
    // Three version queries and one device query make four Java calls on a single handle, so
    // calls[3] is the device query.
    EXPECT_EQ(JavaBridge::HandlesCreated(AndroidUtil::ClassName), 1);
    auto calls = JavaBridge::RecordedCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3].method, "GetDeviceUuid");
    EXPECT_EQ(calls[3].thread, std::this_thread::get_id());

    JavaBridge::ResetForTests();
    // The handle made before the reset belongs to the old bridge session. The query must make a
    // new one, and here it reads the default device's version.
    EXPECT_EQ(SdkMgr::GetOSVersion(), "android " + std::to_string(AndroidUtil::DefaultDevice().androidVersion));
    EXPECT_EQ(JavaBridge::HandlesCreated(AndroidUtil::ClassName), 1);

    // Java null reads as "", a missing helper class is a clear error.
    JavaBridge::RegisterClass(AndroidUtil::MakeClass({30, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(SdkMgr::GetDeviceId(), "");
    EXPECT_EQ(SdkMgr::GetCPUName(), "");
    JavaBridge::UnregisterClass(AndroidUtil::ClassName);
    EXPECT_THROW(SdkMgr::GetInstallId(), Engine::Java::JavaException);
}

}  // namespace
