/*
 * Takes the application object from start to quit. Starting creates a Lua state, runs the main
 * script and picks up the global hooks it defined; after that, frames, pause, focus, reload, quit
 * and error text are forwarded to them. Each test passes its script to Start, which also runs the
 * first frame, and reads the results back from the live state. Missing or failing hooks must not
 * stop the frames. The remaining tests cover replacement of the object, cleanup, the asset
 * unloader and script access.
 */
#include <gtest/gtest.h>

#include "assets/Updater.h"
#include "core/AppConfig.h"
#include "core/log/LogUtil.h"
#include "core/composition/Main.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Shader.h"
#include "support/AppFixture.h"

namespace {

// Each hook appends one entry to calls, so the list gives both the arguments and the order. The
// trace hook strips the bracketed time stamp and keeps the first line, which leaves text that can
// be compared.
const char* kAllHooks = R"(
calls = {}
local function rec(s) calls[#calls + 1] = s end
function __G__UPDATE__(dt) rec(string.format('update %.3f', dt)) end
function __G__FIXEDUPDATE__(step) rec(string.format('fixed %.3f', step)) end
function __G__LATEUPDATE__() rec('late') end
function __G__RELOAD_ALL_MODULE__() rec('reload') end
function __G__TRACKBACK__(text) rec('trace ' .. (text:gsub('%[[%d:%.]+%]', '')):match('^[^\n]*')) end
function __G__QUIT__() rec('quit') end
function __G__APPLICATIONPAUSE__(p) rec('pause ' .. tostring(p)) end
function __G__APPLICATIONFOCUS__(f) rec('focus ' .. tostring(f)) end
)";

class MainTest : public AppFixture {
protected:
    std::string Calls(Main& m) { return Eval(m, "return table.concat(calls, '|')"); }
};

TEST_F(MainTest, ForwardsEveryMomentToItsHook) {
    auto m = Start(kAllHooks);
    ASSERT_TRUE(m->luaEnv);
    EXPECT_TRUE(capture.Contains("----------- Game Start ---------"));
    // The first frame: two fixed steps of 0.02 fit in 0.05, then update and late update.
    EXPECT_EQ(Calls(*m), "fixed 0.020|fixed 0.020|update 0.050|late");
    EXPECT_FLOAT_EQ(Engine::Shader::GetGlobalFloat("_UnscaledTime"), Engine::Time::realTime());
    // rec reads the global calls each time it runs, so a new table here drops the first frame's
    // entries.
    m->RunLua("calls = {}");
    Engine::Loop::SetPaused(true);
    Engine::Loop::SetPaused(false);
    Engine::Loop::SetFocus(false);
    m->ReloadAllModule();
    LogUtil::Error("boom");
    Engine::Loop::Quit();
    // The Lua state still answers after Quit, which is what lets the quit entry be read.
    EXPECT_EQ(Calls(*m), "pause true|pause false|focus false|reload|trace boom|quit");
    EXPECT_EQ(Engine::Haptics::initCount(), 1);
}

TEST_F(MainTest, ModuleWithOnlyUpdateSkipsTheOtherMoments) {
    auto m = Start("n = 0 function __G__UPDATE__(dt) n = n + 1 end");
    Engine::Loop::RunFrame(0.05f);
    Engine::Loop::SetPaused(true);
    Engine::Loop::SetFocus(true);
    m->ReloadAllModule();
    m->LuaTraceback("x");
    Engine::Loop::Quit();
    auto r = m->RunLua("return n");
    lua_State* L = m->luaEnv->L();
    r.at(0).Push(L);
    // Start has run one frame and the call above a second one, hence 2.
    EXPECT_EQ(lua_tointeger(L, -1), 2);
    lua_pop(L, 1);
    EXPECT_EQ(capture.Count(Engine::LogKind::Exception), 0u);
    EXPECT_EQ(capture.Count(Engine::LogKind::Error), 0u);
}

TEST_F(MainTest, FailingRequireLeavesHooksEmptyAndFramesGoOn) {
    auto m = Start("function __G__UPDATE__() end\nerror('main module broke')");
    EXPECT_TRUE(capture.Contains(Engine::LogKind::Exception, "Main.lua:2: main module broke"));
    // __G__UPDATE__ was already defined when the script failed. The hook is empty all the same, so
    // hooks are taken over only from a script that ran to its end.
    EXPECT_FALSE(m->_luaUpdate);
    EXPECT_EQ(Engine::Haptics::initCount(), 0);
    EXPECT_NO_THROW(Engine::Loop::RunFrame(0.05f));
    // The error also went to the log file.
    EXPECT_NE(downloaded.Read("Logs/log_unknow.log").find("main module broke"), std::string::npos);
}

TEST_F(MainTest, ErrorInAHookIsLoggedAndLaterFramesStillRun) {
    auto m = Start(std::string(kAllHooks) +
                   "local n = 0 function __G__UPDATE__(dt) n = n + 1 if n == 1 then error('bad frame') end "
                   "calls[#calls + 1] = 'frame ' .. n end");
    // The later definition replaces the update hook from kAllHooks. Its first call, made during
    // Start, fails; this frame makes the second call, which adds "frame 2".
    Engine::Loop::RunFrame(0.05f);
    EXPECT_TRUE(capture.Contains(Engine::LogKind::Exception, "bad frame"));
    std::string calls = Calls(*m);
    // The failure of one hook is reported to the script's own trace hook as well.
    EXPECT_NE(calls.find("trace "), std::string::npos);
    EXPECT_NE(calls.find("frame 2"), std::string::npos);
}

TEST_F(MainTest, BeforeStartThereIsNoState) {
    packaged.Write("Src/Main.lua", "");
    auto go = Engine::SceneObject::New("Main");
    auto m = go->AddComponent<Main>();
    // No frame has run since the component was added, so there is no Lua state yet. Calls give 0
    // or an empty result instead of failing.
    EXPECT_EQ(m->GetLuaMemory(), 0);
    EXPECT_TRUE(m->RunLua("return 1").empty());
    EXPECT_NO_THROW(m->ReloadAllModule());
    EXPECT_NO_THROW(Engine::Loop::Quit());
}

TEST_F(MainTest, CleanupRoutinesRunIndependently) {
    auto m = Start("");
    // Unloading is made to last two frames, so both cleanups are under way at the same time.
    Engine::Resources::SetUnloadUnusedAssetsFrames(2);
    int before = Engine::System::gcCount();
    m->TriggerCleanup();
    m->TriggerCleanup();
    std::vector<int> counts;
    for (int i = 0; i < 6; ++i) {
        Engine::Loop::RunFrame(0.02f);
        counts.push_back(Engine::System::gcCount() - before);
    }
    // Each cleanup collects twice and unloads once, so two of them give 4 and 2. A second request
    // neither cancels nor joins the first.
    EXPECT_EQ(counts.back(), 4);
    EXPECT_EQ(Engine::Resources::unloadUnusedAssetsCount(), 2);
}

TEST_F(MainTest, ScriptsReachTheConfigurationAndTheApplicationObject) {
    auto m = Start(R"(
        AppConfig.Instance.scriptPath = 'Changed'
        changed = AppConfig.Instance.scriptPath
        AppConfig.Instance:init()
        restored = AppConfig.Instance.scriptPath
        same = rawequal(Main.Instance, Main.Instance)
        Main.Instance.MainName = 'Other'
    )");
    // init put the path back to Src after the script had changed it, and reading Main.Instance
    // twice gave the same Lua object.
    auto r = m->RunLua("return changed .. ',' .. restored .. ',' .. tostring(same)");
    lua_State* L = m->luaEnv->L();
    r.at(0).Push(L);
    EXPECT_STREQ(lua_tostring(L, -1), "Changed,Src,true");
    lua_pop(L, 1);
    EXPECT_EQ(m->MainName, "Other");
}

TEST_F(MainTest, ASecondApplicationObjectReplacesTheFirst) {
    auto first = Start("");
    auto firstObject = first->sceneObject();
    auto go = Engine::SceneObject::New("Main2");
    auto second = go->AddComponent<Main>();
    Engine::Loop::RunFrame(0.02f);
    // The newcomer wins here. first is still held by a shared pointer, so its luaEnv can be
    // compared below although its object is dead.
    EXPECT_FALSE(firstObject->IsAlive());
    EXPECT_EQ(Main::Instance(), second);
    ASSERT_TRUE(second->luaEnv);
    EXPECT_NE(second->luaEnv, first->luaEnv);
}

TEST_F(MainTest, TheAssetUnloaderComesUpAfterTheFirstSceneHasLoaded) {
    Start("");
    EXPECT_FALSE(Engine::SceneObject::Find("Updater"));
    // The unloader waits for a scene load; running frames alone does not create it.
    Engine::Loop::LoadScene();
    auto updater = Engine::SceneObject::Find("Updater");
    ASSERT_TRUE(updater);
    EXPECT_EQ(updater->FindComponents<Updater>().size(), 1u);
}

TEST_F(MainTest, MadeAfterTheFirstSceneItBringsTheAssetUnloaderUpAtOnce) {
    Engine::Loop::LoadScene();
    Start("");
    EXPECT_TRUE(Engine::SceneObject::Find("Updater"));
}

TEST_F(MainTest, MissingAtlasGetsNoAnswer) {
    Start("");
    bool answered = false;
    // Messages from starting up are dropped, so the empty list below speaks only for the request.
    capture.Clear();
    Engine::SpriteAtlasRequests::RequestAtlas("ui", [&](std::shared_ptr<Engine::SpriteAtlas>) { answered = true; });
    // The callback is not called at all, not even with a null atlas, although the request is
    // counted.
    EXPECT_FALSE(answered);
    EXPECT_TRUE(capture.records().empty());
    EXPECT_EQ(Engine::SpriteAtlasRequests::atlasRequestedCount(), 1u);
}

}  // namespace

// The main state is never closed: a script cannot drop it from under itself.
TEST_F(MainTest, ScriptsCannotReplaceTheMainState) {
    auto m = Start(R"(
ok, err = pcall(function() Main.Instance.luaEnv = nil end)
same = rawequal(Main.Instance.luaEnv, Main.Instance.luaEnv)
)");
    // Lua puts the script position in front of the error text; the match keeps only the part from
    // "cannot set" onwards.
    auto r = m->RunLua("return tostring(ok) .. ',' .. tostring(err):match('cannot set.*') .. ',' .. tostring(same)");
    ASSERT_TRUE(m->luaEnv);
    lua_State* L = m->luaEnv->L();
    r.at(0).Push(L);
    EXPECT_STREQ(lua_tostring(L, -1), "false,cannot set 'luaEnv' on Main,true");
    lua_pop(L, 1);
}
