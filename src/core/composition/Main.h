#pragma once
// The application object: brings the system up in a fixed order, owns the main Lua state, runs
// the main script module and forwards the engine's moments to the scripts' hooks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/helpers/DelayedCall.h"
#include "platform/engine/Component.h"
#include "platform/engine/SpriteAtlasRequests.h"
#include "platform/lua/LuaFunction.h"

class Main : public Engine::Behaviour {
public:
    // The living application object, or null.
    static std::shared_ptr<Main> Instance();

    Engine::Lua::LuaFunction _reloadLuaAllModule;
    Engine::Lua::LuaFunction _luaUpdate;
    Engine::Lua::LuaFunction _luaFixedUpdate;
    Engine::Lua::LuaFunction _luaLateUpdate;
    Engine::Lua::LuaFunction _luaTraceDebug;
    Engine::Lua::LuaFunction _quit;
    Engine::Lua::LuaFunction _onApplicationPause;
    Engine::Lua::LuaFunction _onApplicationFocus;
    bool isEditor = false;
    std::string MainName = "Main";
    std::shared_ptr<Engine::Lua::LuaEnv> luaEnv;
    static inline Engine::Lua::LuaFunction ExportData;

    void GC();
    void TriggerCleanup();
    // The chunk's results; nothing when the state does not exist.
    std::vector<Engine::Lua::LuaRef> RunLua(const std::string& text);
    int GetLuaMemory();
    void ReloadAllModule();
    void LuaTraceback(const std::string& text);
    // A routine that waits the given seconds, then calls callback once (host code only).
    Engine::Routine Do(std::function<void()> callback, float seconds) {
        return DelayedCall(std::move(callback), seconds);
    }
    static void OnAtlasRequested(const std::string& tag, const Engine::SpriteAtlasRequests::Answer& answer);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnPause(bool paused) override;
    void OnFocus(bool focused) override;
    void OnQuit() override;
    void OnDestroy() override;

private:
    void CreateLuaState();
    void FetchHooks();
};

// The main state's bindings: the application object's own and, required, every top folder's.
void RegisterMainBindings(Engine::Lua::LuaEnv& env);
// The fight state's bindings beyond the fight manager's own.
void RegisterFightStateBindings(Engine::Lua::LuaEnv& env);
