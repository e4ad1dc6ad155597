/*
 * Covers small helpers that need no fixture: decoding text into a shared character list, a delayed
 * callback driven by engine frames, debug counters with a message list, and a few marker types.
 * The character list and the debug data are static, so the tests put them into a known state
 * before relying on them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "core/helpers/DelayedCall.h"
#include "core/helpers/GameEditDebugManager.h"
#include "core/helpers/StringMarkers.h"
#include "core/helpers/TextFieldUtils.h"
#include "core/helpers/TypeIdentification.h"
#include "core/helpers/VantorDelegate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Time.h"

using ::testing::ElementsAre;

namespace {

TEST(TextFieldUtilsTest, AppendsCodePointsAndReplacesBadBytes) {
    TextFieldUtils::vnCharList.clear();
    struct Case {
        std::string text;
        std::vector<char32_t> appended;
    };
    // Each bad byte here becomes its own U+FFFD and decoding goes on with the next byte, which is
    // how the 'z' after \xFF survives.
    const Case cases[] = {
        {"ab", {'a', 'b'}},
        {"aa", {'a', 'a'}},  // duplicates kept
        {"\xE1\xBA\xA1\xF0\x9F\x98\x80", {0x1EA1, 0x1F600}},
        {"\xFFz", {0xFFFD, 'z'}},
        {"\xC3", {0xFFFD}},                  // truncated
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},      // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
        {"", {}},
    };
    // Calls append, so every case is compared with all that has been decoded so far.
    std::vector<char32_t> expected;
    for (const auto& c : cases) {
        TextFieldUtils::SetVnCharList(c.text);
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(TextFieldUtils::vnCharList, expected) << c.text;
    }
    TextFieldUtils::vnCharList.clear();
}

// An empty behaviour, needed only because routines are started on one.
class Host : public Engine::Behaviour {};

TEST(DelayedCallTest, CallsOnceAfterTheSeconds) {
    Engine::LogCapture log;
    auto host = Engine::SceneObject::New("main")->AddComponent<Host>();
    std::vector<int> frames;
    host->StartRoutine(DelayedCall([&] { frames.push_back(Engine::Time::frameCount()); }, 0.1f));
    host->StartRoutine(DelayedCall(nullptr, 0.0f));  // nothing to call: ends quietly
    for (int i = 0; i < 20; ++i) Engine::Loop::RunFrame(0.02f);
    // 0.1 s at 0.02 s a frame takes five frames. The single entry also shows that the other
    // fifteen frames did not call again.
    EXPECT_THAT(frames, ElementsAre(5));
    EXPECT_EQ(log.Count(Engine::LogKind::Exception), 0u);
}

TEST(GameEditDebugManagerTest, CountsAndCollects) {
    using G = GameEditDebugManager;
    G::InitFightCameraDebug();
    G::FightCameraChange();
    G::FightCameraChange();
    EXPECT_EQ(G::FightCameraChangeNum, 2);
    G::InitFightCameraDebug();
    EXPECT_EQ(G::FightCameraChangeNum, 0);

    // Without a list, added messages are dropped; InitBattleInfo has to come first.
    G::BattleInfoList.reset();
    G::AddBattleInfo("lost");  // no list yet: nothing
    EXPECT_FALSE(G::BattleInfoList.has_value());
    G::InitBattleInfo();
    G::AddBattleInfo("a");
    G::AddBattleInfo("b");
    EXPECT_EQ(G::BattleInfoChangeNum, 2);
    EXPECT_THAT(*G::BattleInfoList, ElementsAre("a", "b"));
    // Initialising again empties the list but keeps it present, so later messages are still
    // recorded.
    G::InitBattleInfo();
    EXPECT_EQ(G::BattleInfoChangeNum, 0);
    EXPECT_TRUE(G::BattleInfoList->empty());
}

TEST(MarkerTypesTest, DeclareWhatTheyName) {
    EXPECT_TRUE(Engine::SceneObject::New("x")->AddComponent<TypeIdentification>()->needSortIndex);
    static_assert(std::is_empty_v<ToString> && std::is_empty_v<FromString>);
    VantorDelegate::OnSyncedCollisionDelegate<int> callback = [](int) {};
    EXPECT_TRUE(static_cast<bool>(callback));
}

}  // namespace
