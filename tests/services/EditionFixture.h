#pragma once
// The editions on the real facade: a scene object with SdkMgr, the Java bridge with the
// publisher SDK's fakes, the UI thread and the vendor thread, every stand-in back at its
// defaults. Settle() lets every answer arrive: it waits for both threads and runs frames.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/java/DeviceInfo.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/PublisherSdk.h"
#include "platform/java/UiThread.h"
#include "platform/sdks/AccountSignIn.h"
#include "platform/sdks/AdService.h"
#include "platform/sdks/Attribution.h"
#include "platform/sdks/AuthService.h"
#include "platform/sdks/CrashReports.h"
#include "platform/sdks/Outcome.h"
#include "services/AppsFlyerAnalytics.h"
#include "services/SdkMgr.h"
#include "services/Secrets.h"
#include "services/ServiceSettings.h"

namespace servicestest {

// (success, text) as a result event raised it; text "<none>" for no text.
struct Result {
    bool ok;
    std::string text;
    bool operator==(const Result&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Result& r) {
    return o << "(" << (r.ok ? "true" : "false") << ", " << r.text << ")";
}

class EditionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::PlatformLog::SetMainThread();
        ResetAll();
        facadeObject = Engine::SceneObject::New("AppRoot");
        facadeObject->AddComponent<Vantor::Sdk::SdkMgr>();
    }
    void TearDown() override { ResetAll(); }

    static void WaitForThreads() {
        Engine::Java::UiThread::WaitUntilIdle();
        Engine::Sdks::VendorThread::WaitUntilIdle();
        Engine::Java::UiThread::WaitUntilIdle();
        Engine::Sdks::VendorThread::WaitUntilIdle();
    }
    static void ResetAll() {
        WaitForThreads();
        Engine::Loop::ResetForTests();
        Engine::Application::ResetForTests();
        Engine::Java::JavaBridge::ResetForTests();
        Engine::Java::UiThread::ResetForTests();
        Engine::DeviceInfo::ResetForTests();
        Vantor::Sdk::SdkMgr::ResetForTests();
        Vantor::Sdk::Secrets::ResetForTests();
        Vantor::Sdk::ServiceSettings::ResetForTests();
        Vantor::Sdk::AppsFlyerAnalytics::ResetForTests();
        Engine::Sdks::AccountSignIn::ResetForTests();
        Engine::Sdks::AuthService::ResetForTests();
        Engine::Sdks::Attribution::ResetForTests();
        Engine::Sdks::ServicesCheck::ResetForTests();
        Engine::Sdks::PushTokens::ResetForTests();
        Engine::Sdks::PushMessages::ResetForTests();
        Engine::Sdks::CrashReports::ResetForTests();
        Engine::Sdks::AdService::ResetForTests();
    }

    // Every answer under way arrives: threads idle, then a frame, a few times over (an answer
    // may start the next step).
    void Settle(int rounds = 5) {
        for (int i = 0; i < rounds; ++i) {
            WaitForThreads();
            Engine::Loop::RunFrame(0.016f);
        }
    }

    // A handler that appends to `into`, checking that it runs on the main thread.
    auto Recorder(std::vector<Result>& into) {
        return [&into](bool ok, std::optional<std::string> text) {
            EXPECT_TRUE(Engine::PlatformLog::IsMainThread());
            into.push_back({ok, text.value_or("<none>")});
        };
    }

    // The info lines logged, in order.
    std::vector<std::string> InfoLines() const {
        std::vector<std::string> out;
        for (auto& r : log.records())
            if (r.type == Engine::LogKind::Info) out.push_back(r.message);
        return out;
    }
    // True when no record (any kind) contains the text.
    bool LogHasNo(const std::string& text) const { return !log.Contains(text); }

    std::shared_ptr<Engine::SceneObject> facadeObject;
    Engine::LogCapture log;
};

}  // namespace servicestest
