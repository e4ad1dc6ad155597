#pragma once
// The application object on a packaged and a persistent folder of its own, with a manual clock
// and the fixed step at 0.02 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/AppConfig.h"
#include "core/log/LogUtil.h"
#include "core/composition/Main.h"
#include "platform/engine/Application.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "support/LuaScripts.h"
#include "support/TempDir.h"

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::PlatformLog::SetMainThread();
        Engine::Application::SetPersistentFolder(downloaded.str());
        Engine::Application::SetPackagedFolder(packaged.str());
        Engine::Time::SetClock(std::make_shared<Engine::ManualClock>());
        Engine::Time::SetFixedStep(0.02f);
        AppConfig::Instance().init();
    }
    void TearDown() override {
        // Destroy through the moments, so each application object retires its state.
        if (!Engine::Loop::hasQuit()) Engine::Loop::Quit();
        LogUtil::SetTracebackTarget(nullptr);
    }

    // Writes the main module, makes the application object and runs the first frame.
    std::shared_ptr<Main> Start(const std::string& mainScript, float firstFrame = 0.05f) {
        packaged.Write("Src/Main.lua", mainScript);
        auto main = Engine::SceneObject::New("Main")->AddComponent<Main>();
        Engine::Loop::RunFrame(firstFrame);
        return main;
    }
    // The chunk's first result through tostring, in the application's state.
    static std::string Eval(Main& m, const std::string& code) { return LuaTest::Eval(*m.luaEnv, code); }

    TempDir downloaded, packaged;
    Engine::LogCapture capture;  // quiet: nothing reaches standard error
};
