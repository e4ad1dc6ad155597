#pragma once
// A Lua 5.3 state with its lock, references to Lua values, and calls between host and scripts.
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/TracedError.h"

namespace Engine::Lua {

class LuaEnv;

// A folder's script bindings: registers its types in a state after requiring the bindings they
// build on.
using Bindings = void (*)(LuaEnv&);

// Runs the bindings in the state unless they already ran there: once per state, recorded in it.
void Require(LuaEnv& env, Bindings bindings);

// A Lua error seen from the host: the message and the traceback where it was raised.
class LuaException : public Engine::TracedError {
public:
    LuaException(const std::string& message, std::string traceback)
        : Engine::TracedError(message, std::move(traceback)) {}
};

// The state's shared core: lives as long as the Lua state or any reference into it.
struct StateCore {
    lua_State* L = nullptr;
    LuaEnv* env = nullptr;
    std::recursive_mutex mutex;
    // The lock order between states: a thread inside one state waits for another state's lock
    // only when that one ranks higher (the main state 0, the fight state 1).
    std::atomic<int> rank{0};
    std::mutex releaseMutex;
    std::vector<int> pendingRelease;  // references dropped while another thread held the lock
    std::mutex valuesMutex;
    std::map<const void*, std::shared_ptr<void>> values;  // see GetStateValue
    // Bound calls under way on the thread that holds the state, and the binder's values whose
    // finaliser ran meanwhile (a registry reference and a kind each): they are released when
    // the outermost call returns, so host code never loses an object it is using.
    int hostCalls = 0;
    std::vector<std::pair<int, int>> deferredReleases;
};

// The state core of a lua_State (stored in the state's extra space).
inline StateCore* CoreOf(lua_State* L) { return *static_cast<StateCore**>(lua_getextraspace(L)); }
// Releases the binder's values whose finaliser ran during bound calls (see StateCore).
void RunDeferredReleases(lua_State* L);

// A strong reference to one Lua value, released when the last copy goes.
class LuaRef {
public:
    LuaRef() = default;
    // Takes the value at `index` of the state.
    LuaRef(lua_State* L, int index);
    static LuaRef FromTop(lua_State* L);  // pops the top value

    bool valid() const { return _h != nullptr; }
    explicit operator bool() const { return valid(); }
    int type() const;        // LUA_TNIL when not valid
    // Pushes nil when not valid; throws LuaException when L is not the reference's own state.
    void Push(lua_State* L) const;
    lua_State* state() const;
    std::shared_ptr<StateCore> core() const;
    // Same Lua value (raw equality) as the other reference.
    bool RawEquals(const LuaRef& other) const;

private:
    struct Holder;
    std::shared_ptr<Holder> _h;
};

// The whole-state lock taken by every entry from the host. A thread that holds no other
// state's lock waits for it, and so does one that holds only lower-ranked states' locks when it
// enters by design (the main thread starting or ending a fight). Otherwise (a call of a script
// function from inside another state, or a wait against the rank order) the lock is taken only
// when it is free at once; else LuaException (kStateBusyMessage). Two threads never wait for
// each other's state.
class StateLock {
public:
    enum Entry { ByDesign, ScriptCall };
    explicit StateLock(StateCore* core, Entry entry = ByDesign);
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    StateCore* _core;
};

extern const char* const kStateBusyMessage;

// The state the calling thread runs: the one whose lock it took last and still holds, or null.
StateCore* CurrentState();

// Host values each Lua state has its own of, under a key (the address of a static of their
// owner); empty when unset. Closing the state drops them.
std::shared_ptr<void> GetStateValue(StateCore* core, const void* key);
void SetStateValue(StateCore* core, const void* key, std::shared_ptr<void> value);

// Calls the function on the top of the stack (below its nargs arguments) protected, with a
// traceback; throws LuaException on error. Leaves nresults (or all with LUA_MULTRET) on the stack.
void ProtectedCall(lua_State* L, int nargs, int nresults);

// Makes room for a call's function, its nargs arguments and their conversions; throws
// LuaException when the stack cannot grow.
void ReserveCallStack(lua_State* L, int nargs);

// Pushes the text without raising: should the push run out of memory, Lua's memory error message
// is pushed in its place, so no error longjmps over the caller's C++ objects.
void PushMessage(lua_State* L, const std::string& text) noexcept;

// Loader: given the module name (may be rewritten; the chunk is named after the result), returns
// the script bytes, or nothing so that the next searcher is tried. Exceptions become Lua errors.
using ModuleLoader = std::function<std::optional<std::string>(std::string& name)>;

class LuaEnv {
public:
    LuaEnv();
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    lua_State* L() const { return _core->L; }
    const std::shared_ptr<StateCore>& core() const { return _core; }
    std::recursive_mutex& mutex() { return _core->mutex; }

    // Runs the text as a chunk named `chunkName`; returns the chunk's results.
    std::vector<LuaRef> DoString(std::string_view text, const std::string& chunkName = "chunk");

    LuaRef GetGlobal(const std::string& name);
    void SetGlobal(const std::string& name, const LuaRef& value);
    // Throws std::runtime_error when the global cannot be set.
    void SetGlobalCFunction(const std::string& name, lua_CFunction fn);

    // A native module that `require` finds without a file.
    void AddBuiltin(const std::string& name, lua_CFunction opener);
    // A searcher tried after the preloaded modules and before the file searchers.
    void AddLoader(ModuleLoader loader);

    void FullGc();
    int MemoryKB() const;
    // Periodic maintenance: releases references that other threads dropped.
    void Tick();

private:
    friend void Require(LuaEnv& env, Bindings bindings);

    std::shared_ptr<StateCore> _core;
    std::vector<std::unique_ptr<ModuleLoader>> _loaders;
    std::vector<Bindings> _required;  // bindings that ran in this state
};

// Releases references queued by other threads; call with the state's lock held.
void DrainPendingReleases(StateCore* core);

}  // namespace Engine::Lua
