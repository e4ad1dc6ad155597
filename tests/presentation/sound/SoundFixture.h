#pragma once
// A packaged and a persistent folder with a bank description and banks of our JSON form, and a
// sound manager brought up through its 0.1 s delay.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/AppConfig.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineTestSupport.h"
#include "platform/packages/sound/SoundEngine.h"
#include "presentation/sound/SoundMgr.h"
#include "support/TempDir.h"

namespace SoundTest {

inline const char* kDescription = R"(<?xml version="1.0" encoding="utf-8"?>
<SoundBanksInfo Platform="Android">
  <SoundBanks>
    <SoundBank Id="10"><ShortName>Init</ShortName></SoundBank>
    <SoundBank Id="11"><ShortName>Fight</ShortName>
      <IncludedEvents><Event Id="1001" Name="Play_Shot"/><Event Id="1002" Name="Play_Crater"/></IncludedEvents>
    </SoundBank>
    <SoundBank Id="12"><ShortName>Music</ShortName>
      <IncludedEvents><Event Id="2001" Name="Play_Music"/></IncludedEvents>
    </SoundBank>
  </SoundBanks>
</SoundBanksInfo>)";

inline const char* kFightBank =
    R"({"events": [{"id": 1001, "name": "Play_Shot", "length": 0.5}, {"id": 1002, "name": "Play_Crater", "length": 1}]})";
inline const char* kMusicBank = R"({"events": [{"id": 2001, "name": "Play_Music"}]})";

class SoundFixture : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        Engine::Application::SetPersistentFolder(downloaded.str());
        Engine::Application::SetPackagedFolder(packaged.str());
        AppConfig::Instance().init();
    }
    static std::string Folder() { return "Audio/GeneratedSoundBanks/Android/"; }
    void WriteContent(const std::string& description = kDescription) {
        packaged.Write(Folder() + "SoundbanksInfo.xml", description);
        packaged.Write(Folder() + "Fight.bnk", kFightBank);
        packaged.Write(Folder() + "Music.bnk", kMusicBank);
    }
    // A manager on its own object, with its listeners made (after the 0.1 s delay).
    std::shared_ptr<Vantor::SoundMgr> Manager(const std::string& name = "Sound") {
        auto m = Engine::SceneObject::New(name)->AddComponent<Vantor::SoundMgr>();
        Frames(6);
        return m;
    }
    static const Engine::Sound::SendRecord& LastSend() { return Engine::Sound::SoundSystem::sends().back(); }

    TempDir downloaded, packaged;
};

}  // namespace SoundTest
