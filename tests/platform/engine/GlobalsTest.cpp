// The atlas request event, global shader values and the counted no-ops.
#include <gmock/gmock.h>

#include "EngineTestSupport.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Shader.h"
#include "platform/engine/SpriteAtlasRequests.h"

using namespace Engine;
using namespace EngineTest;
using ::testing::ElementsAre;

namespace {

class GlobalsTest : public EngineFixture {};

// The handlers below are plain functions and cannot capture anything from a test, so they write
// here. The list outlives a single test and has to be cleared before use.
std::vector<std::string> g_calls;

// This one answers during the request itself; Silent leaves the request unanswered, and Failing
// throws instead of answering.
void Answering(const std::string& tag, const SpriteAtlasRequests::Answer& answer) {
    g_calls.push_back("answering " + tag);
    answer(std::make_shared<SpriteAtlas>(tag));
}
void Silent(const std::string& tag, const SpriteAtlasRequests::Answer&) { g_calls.push_back("silent " + tag); }
void Failing(const std::string&, const SpriteAtlasRequests::Answer&) { throw std::runtime_error("atlas failed"); }

TEST_F(GlobalsTest, AtlasHandlersAreRemovedByIdentityAndRunInOrder) {
    g_calls.clear();
    std::vector<std::string> answered;
    auto answer = [&](std::shared_ptr<SpriteAtlas> a) { answered.push_back(a->tag()); };
    // With no handler registered there is nobody to ask, and the request reports false.
    EXPECT_FALSE(SpriteAtlasRequests::RequestAtlas("none", answer));

    // Remove-then-add keeps one registration however often it is repeated.
    for (int i = 0; i < 3; ++i) {
        // On the first pass nothing is registered yet, so this also shows that removing an absent
        // handler does no harm.
        SpriteAtlasRequests::RemoveAtlasRequested(&Answering);
        SpriteAtlasRequests::AddAtlasRequested(&Answering);
    }
    EXPECT_EQ(SpriteAtlasRequests::atlasRequestedCount(), 1u);
    SpriteAtlasRequests::AddAtlasRequested(&Silent);
    SpriteAtlasRequests::AddAtlasRequested(&Failing);
    SpriteAtlasRequests::AddAtlasRequested(&Silent);
    // A null handler is ignored. The count of 4 is Answering, Silent, Failing and the second
    // Silent, as the same function may be registered more than once.
    SpriteAtlasRequests::AddAtlasRequested(nullptr);
    EXPECT_EQ(SpriteAtlasRequests::atlasRequestedCount(), 4u);

    EXPECT_TRUE(SpriteAtlasRequests::RequestAtlas("ui", answer));
    // Failing sits between the two Silent entries, yet the second one still runs: its exception is
    // logged and does not stop the remaining handlers or reach the caller.
    EXPECT_THAT(g_calls, ElementsAre("answering ui", "silent ui", "silent ui"));
    EXPECT_THAT(answered, ElementsAre("ui"));
    EXPECT_TRUE(log.Contains(LogKind::Exception, "atlas failed"));

    // Removing takes out the last registration of that function only.
    SpriteAtlasRequests::RemoveAtlasRequested(&Silent);
    // What is left is Answering and the first Silent, in their old order.
    SpriteAtlasRequests::RemoveAtlasRequested(&Failing);
    g_calls.clear();
    SpriteAtlasRequests::RequestAtlas("b", answer);
    EXPECT_THAT(g_calls, ElementsAre("answering b", "silent b"));
    SpriteAtlasRequests::RemoveAtlasRequested(&Failing);  // not registered: nothing happens
    EXPECT_EQ(SpriteAtlasRequests::atlasRequestedCount(), 2u);

    // The reset drops the atlas handlers too, so none carry over to later work.
    Loop::ResetForTests();
    EXPECT_EQ(SpriteAtlasRequests::atlasRequestedCount(), 0u);
}

TEST_F(GlobalsTest, ShaderGlobalsAreKeptByNameUntilReset) {
    // A name that was never set reads as zero, and an unset texture reads as an empty string,
    // rather than being an error.
    EXPECT_EQ(Shader::GetGlobalFloat("_UnscaledTime"), 0.0f);
    Shader::SetGlobalFloat("_UnscaledTime", 1.5f);
    Shader::SetGlobalVector("LinearFogDynamicParameters", {1, 2, 3, 4});
    Shader::SetGlobalTexture("_MaskTex", "mask");
    EXPECT_EQ(Shader::GetGlobalFloat("_UnscaledTime"), 1.5f);
    EXPECT_TRUE(Shader::GetGlobalVector("LinearFogDynamicParameters") == Vector4(1, 2, 3, 4));
    EXPECT_EQ(Shader::GetGlobalTexture("_MaskTex"), "mask");
    EXPECT_EQ(Shader::GetGlobalTexture("_FGLitRT"), "");
    Loop::ResetForTests();
    EXPECT_EQ(Shader::GetGlobalFloat("_UnscaledTime"), 0.0f);
    EXPECT_EQ(Shader::GetGlobalTexture("_MaskTex"), "");
}

TEST_F(GlobalsTest, NoOpHostServicesCountTheirCalls) {
    System::GC();
    System::GC();
    Haptics::Init();
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(System::gcCount(), 2);
    EXPECT_EQ(Haptics::initCount(), 1);
    EXPECT_EQ(Resources::unloadUnusedAssetsCount(), 1);

    // The operation finishes by frames passing, not by the call itself: it reports not done and no
    // progress until a frame has run.
    auto op = Resources::UnloadUnusedAssets();  // one frame by default
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->progress(), 0.0f);
    Frames(1);
    EXPECT_TRUE(op->isDone());

    // The counters go back to zero with the rest of the engine state, so counts do not add up
    // across a reset.
    Loop::ResetForTests();
    EXPECT_EQ(System::gcCount(), 0);
    EXPECT_EQ(Haptics::initCount(), 0);
    EXPECT_EQ(Resources::unloadUnusedAssetsCount(), 0);
}

}  // namespace
