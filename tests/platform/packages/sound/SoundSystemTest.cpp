// The sound middleware stand-in: bank lookup and checks, sends, ends and the timeline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/EngineTestSupport.h"
#include "platform/packages/sound/SoundEngine.h"
#include "support/TempDir.h"

using namespace Engine;
using Engine::Sound::SoundSystem;

namespace {

// Gives each test two temporary folders, one playing the packaged game files and the other an
// added root, so that bank lookup runs on real files.
class SoundSystemTest : public EngineTest::EngineFixture {
protected:
    // The packaged folder is set before the test body, so a relative root path such as "Audio" is
    // looked up beneath it.
    void SetUp() override { Application::SetPackagedFolder(packaged.str()); }
    TempDir packaged, added;
};

TEST_F(SoundSystemTest, BanksAreLookedUpInTheAddedRootsFirstAndBadOnesAreRefused) {
    packaged.Write("Audio/A.bnk", R"({"events": [{"id": 7, "name": "Packaged"}]})");
    // Both files are named A and use event id 7; only the event name differs, which tells later
    // which file was read.
    added.Write("A.bnk", R"({"events": [{"id": 7, "name": "Added", "length": 0.25}]})");
    SoundSystem::SetRootPath("Audio");
    SoundSystem::AddRootPath(added.str());
    SoundSystem::AddRootPath(added.str());  // once
    EXPECT_EQ(SoundSystem::addedRootPaths().size(), 1u);
    EXPECT_TRUE(SoundSystem::LoadBankByName("A"));
    // Loading a bank that is already loaded succeeds again and does not list it twice.
    EXPECT_TRUE(SoundSystem::LoadBankByName("A"));
    EXPECT_EQ(SoundSystem::loadedBanks(), std::vector<std::string>{"A"});
    auto obj = SceneObject::New("o");
    EXPECT_EQ(SoundSystem::Send(7, obj), 1u);
    EXPECT_EQ(SoundSystem::sends().back().eventName, "Added");

    // One entry for each kind of refusal: broken JSON, no event list, a negative id, an id of 2^32
    // (one past the largest 32-bit unsigned value), a negative length, and a file one byte over
    // the limit.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"NotJson", "{"},
        {"NoList", R"({"banks": []})"},
        {"BadId", R"({"events": [{"id": -3}]})"},
        {"HugeId", R"({"events": [{"id": 4294967296}]})"},
        {"BadLength", R"({"events": [{"id": 3, "length": -1}]})"},
        {"Big", std::string(SoundSystem::kMaxBankBytes + 1, ' ')},
    };
    for (const auto& [name, text] : bad) {
        packaged.Write("Audio/" + name + ".bnk", text);
        EXPECT_FALSE(SoundSystem::LoadBankByName(name)) << name;
    }
    // This is a well-formed bank just above the Audio root, so "../Outside" is turned down for its
    // name and not for its content.
    packaged.Write("Outside.bnk", R"({"events": []})");
    for (const char* name : {"../Outside", "", "a/b", ".."}) EXPECT_FALSE(SoundSystem::LoadBankByName(name)) << name;
    EXPECT_FALSE(SoundSystem::LoadBankByName("Missing"));
    // The failure set here outlasts the unload, so the load that worked before now fails and
    // leaves no bank listed.
    SoundSystem::FailBank("A");
    SoundSystem::UnloadEveryBank();
    EXPECT_FALSE(SoundSystem::LoadBankByName("A"));
    EXPECT_EQ(SoundSystem::loadedBanks().size(), 0u);
}

TEST_F(SoundSystemTest, SendsEndAfterTheirLengthOrTheirObjectAndTheTimelineShowsThem) {
    // Short ends by itself after 0.1 s; Loop gives no length and plays until its object goes.
    packaged.Write("B.bnk", R"({"events": [{"id": 1, "name": "Short", "length": 0.1}, {"id": 2, "name": "Loop"}]})");
    SoundSystem::SetRootPath("");
    SoundSystem::AddRootPath(packaged.str());
    ASSERT_TRUE(SoundSystem::LoadBankByName("B"));
    auto a = SceneObject::New("a");
    auto b = SceneObject::New("b");
    std::vector<std::string> ends;
    auto note = [&](const Sound::EventEnd& e) { ends.push_back(std::to_string(e.eventId) + "#" + std::to_string(e.playingId)); };
    auto s = SoundSystem::Send(1, a, Sound::NotifyEnd, note);
    auto loop = SoundSystem::SendByName("Loop", b, Sound::NotifyEnd, note);
    auto silent = SoundSystem::Send(1, b, 0, note);  // no end asked for
    // A send that cannot play returns 0, whether the id is unknown, the name is unknown or there
    // is no object.
    EXPECT_EQ(SoundSystem::Send(99, a), 0u);
    EXPECT_EQ(SoundSystem::SendByName("Nope", a), 0u);
    EXPECT_EQ(SoundSystem::Send(1, nullptr), 0u);
    EXPECT_EQ(SoundSystem::PlayingOn(*b), (std::vector<Sound::PlayingId>{loop, silent}));
    // Six frames take the clock past 0.1 s, so both plays of event 1 are over, but only the one
    // sent with NotifyEnd reaches the callback.
    Frames(6);
    EXPECT_EQ(ends, std::vector<std::string>{"1#" + std::to_string(s)});
    EXPECT_FALSE(SoundSystem::IsPlaying(silent));
    EXPECT_TRUE(SoundSystem::IsPlaying(loop));
    Object::Destroy(b);
    Frames(2);  // destroyed at the end of the first, found in the next render moment
    EXPECT_FALSE(SoundSystem::IsPlaying(loop));
    EXPECT_EQ(ends.back(), "2#" + std::to_string(loop));
    std::string t = SoundSystem::Timeline();
    // Failed sends stay in the timeline too: an unknown id is shown as the bare number, an unknown
    // name with id 0, and a null object as "nothing".
    EXPECT_NE(t.find("   0.000 s  Short (1) on a  #1\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Loop (2) on b  #2"), std::string::npos);
    EXPECT_NE(t.find("99 on a  failed"), std::string::npos);
    EXPECT_NE(t.find("Nope (0) on a  failed"), std::string::npos);
    EXPECT_NE(t.find("Short (1) on nothing  failed"), std::string::npos);
}

}  // namespace
