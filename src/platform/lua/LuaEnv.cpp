/*
 * Owns a Lua state and carries calls, values and errors between it and C++ code. LuaEnv and its
 * LuaRefs share one StateCore, so a reference that outlives the env still finds a core, whose null
 * L marks the state as closed. DoString takes the state's lock, runs a chunk through ProtectedCall
 * and wraps the results as LuaRefs; a Lua error comes out as LuaException. Exceptions from module
 * loaders go the other way and become Lua errors in Searcher. References dropped while another
 * thread holds the lock wait in a queue that DoString, FullGc and Tick empty.
 */
#include "platform/lua/LuaEnv.h"

#include "platform/lua/LuaMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Engine::Lua {
namespace {
const char* kTracebackKey = "vantor.traceback";

// Runs at the point of the error, before the stack unwinds, which is the only time the traceback
// can be taken. A handler returns just one value, so the traceback goes into the registry, where
// ProtectedCall picks it up.
int MessageHandler(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        // Error objects such as tables are shown through their __tostring; if that is absent or
        // gives no string, the type name is reported.
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
            msg = lua_tostring(L, -1);
        } else {
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        }
    }
    lua_pushstring(L, msg);               // the message to return
    // Level 1 leaves this handler itself out of the traceback.
    luaL_traceback(L, L, nullptr, 1);     // the traceback alone
    lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    return 1;
}

struct LoaderSlot {
    ModuleLoader* loader;
};

// Runs the host loader with every C++ object confined to this frame; returns 1 with the chunk
// on the stack, 0 when the loader has no such module, -1 with an error message on the stack.
int RunLoader(lua_State* L, ModuleLoader* loader) {
    std::string name = lua_tostring(L, 1) ? lua_tostring(L, 1) : "";
    std::optional<std::string> bytes;
    std::string error;
    try {
        bytes = (*loader)(name);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error in module loader";
    }
    if (!error.empty()) {
        lua_pushlstring(L, error.data(), error.size());
        return -1;
    }
    if (!bytes) {
        lua_pushfstring(L, "\n\tno module '%s' in custom loader", name.c_str());
        return 0;
    }
    // The leading "@" makes Lua show the name as a file name in messages. It is built after the
    // loader ran, so a name the loader rewrote is the one used.
    std::string chunk = "@" + name;
    // Mode "t" accepts source text only; a precompiled chunk fails here with a message on the
    // stack.
    if (luaL_loadbufferx(L, bytes->data(), bytes->size(), chunk.c_str(), "t") != LUA_OK) return -1;
    lua_pushlstring(L, name.data(), name.size());  // second value handed to the chunk
    return 2;
}

// Raises the error only after RunLoader has returned, because lua_error may longjmp and would skip
// the destructors of its strings. When the loader has no such module, the one value returned is
// the text that require adds to its "not found" message.
int Searcher(lua_State* L) {
    auto* loader = static_cast<ModuleLoader*>(lua_touserdata(L, lua_upvalueindex(1)));
    int r = RunLoader(L, loader);
    if (r < 0) return lua_error(L);
    if (r == 0) return 1;
    return 2;
}
}  // namespace


const char* const kStateBusyMessage =
    "refused: the Lua state is in use on another thread, and a thread inside another state does not wait for it";

namespace {
// The state locks the thread holds, in the order taken.
thread_local std::vector<StateCore*> tHeld;

// Waiting is allowed only upwards in rank. A thread holding rank 0 may wait for rank 1, but one
// holding rank 1 may not wait for rank 0, nor for another state of rank 1, so no cycle of waiting
// threads can form.
bool MayWaitFor(const StateCore* core) {
    int rank = core->rank.load();
    for (StateCore* h : tHeld)
        if (h == core || h->rank.load() >= rank) return false;
    return true;
}
}  // namespace

StateLock::StateLock(StateCore* core, Entry entry) : _core(core) {
    bool held = std::find(tHeld.begin(), tHeld.end(), core) != tHeld.end();
    // A state this thread already holds can be locked again without blocking, as the mutex is
    // recursive. The core is then listed in tHeld once per lock.
    if (held || tHeld.empty() || (entry == ByDesign && MayWaitFor(core))) {
        core->mutex.lock();
    } else if (!core->mutex.try_lock()) {
        throw LuaException(kStateBusyMessage, "");
    }
    tHeld.push_back(core);
}

StateLock::~StateLock() {
    // Searches from the back so that a nested lock removes its own, latest entry and leaves the
    // outer one. The base() of the next reverse iterator points at the element found.
    auto it = std::find(tHeld.rbegin(), tHeld.rend(), _core);
    if (it != tHeld.rend()) tHeld.erase(std::next(it).base());
    _core->mutex.unlock();
}

StateCore* CurrentState() { return tHeld.empty() ? nullptr : tHeld.back(); }

std::shared_ptr<void> GetStateValue(StateCore* core, const void* key) {
    std::lock_guard lock(core->valuesMutex);
    // Uses find, as operator[] would add an empty entry for an unknown key.
    auto it = core->values.find(key);
    return it == core->values.end() ? nullptr : it->second;
}

void SetStateValue(StateCore* core, const void* key, std::shared_ptr<void> value) {
    // Declared before the guard so it is destroyed after it: the old value's destructor may then
    // call GetStateValue or SetStateValue without locking the same mutex twice.
    std::shared_ptr<void> old;  // released after the lock
    std::lock_guard lock(core->valuesMutex);
    auto& slot = core->values[key];
    old = std::move(slot);
    slot = std::move(value);
}

// The caller must hold the state's lock, since luaL_unref changes the registry. The queue is
// swapped out first so that other threads can keep adding to it meanwhile.
void DrainPendingReleases(StateCore* core) {
    std::vector<int> refs;
    {
        std::lock_guard lock(core->releaseMutex);
        refs.swap(core->pendingRelease);
    }
    if (!core->L) return;
    for (int r : refs) luaL_unref(core->L, LUA_REGISTRYINDEX, r);
}

// Shared by all copies of a LuaRef, so the registry slot is released once, when the last copy
// goes.
struct LuaRef::Holder {
    std::shared_ptr<StateCore> core;
    int ref = LUA_NOREF;
    ~Holder() {
        if (!core || ref == LUA_NOREF || ref == LUA_REFNIL) return;
        // Release at once when the lock is free for this thread; queue it otherwise.
        if (core->mutex.try_lock()) {
            if (core->L) luaL_unref(core->L, LUA_REGISTRYINDEX, ref);
            core->mutex.unlock();
        } else {
            std::lock_guard lock(core->releaseMutex);
            core->pendingRelease.push_back(ref);
        }
    }
};

// Leaves the stack as it was: luaL_ref pops the copy pushed here. A nil value takes no registry
// slot and gives an empty reference.
LuaRef::LuaRef(lua_State* L, int index) {
    StateCore* core = CoreOf(L);
    lua_pushvalue(L, index);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    if (ref == LUA_REFNIL) return;
    _h = std::make_shared<Holder>();
    _h->core = core->env ? core->env->core() : nullptr;
    _h->ref = ref;
}

LuaRef LuaRef::FromTop(lua_State* L) {
    LuaRef r(L, -1);
    lua_pop(L, 1);
    return r;
}

int LuaRef::type() const {
    if (!_h || !_h->core || !_h->core->L) return LUA_TNIL;
    StateLock lock(_h->core.get());
    lua_State* L = _h->core->L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, _h->ref);
    int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t;
}

// Takes no lock itself; the caller must already hold the state, as SetGlobal does.
void LuaRef::Push(lua_State* L) const {
    if (!_h || !_h->core || _h->core->L == nullptr) {
        lua_pushnil(L);
        return;
    }
    // The reference is an index into its own state's registry: elsewhere it names another value.
    if (CoreOf(L) != _h->core.get()) throw LuaException("the value belongs to another Lua state", "");
    lua_rawgeti(L, LUA_REGISTRYINDEX, _h->ref);
}

lua_State* LuaRef::state() const { return _h && _h->core ? _h->core->L : nullptr; }
std::shared_ptr<StateCore> LuaRef::core() const { return _h ? _h->core : nullptr; }

bool LuaRef::RawEquals(const LuaRef& other) const {
    if (!_h || !other._h) return !_h && !other._h;
    if (_h == other._h) return true;
    // Two references to one table have different registry slots, so both values must be pushed and
    // compared. References into different states, or into a closed one, are unequal.
    if (_h->core != other._h->core || !_h->core->L) return false;
    StateLock lock(_h->core.get());
    lua_State* L = _h->core->L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, _h->ref);
    lua_rawgeti(L, LUA_REGISTRYINDEX, other._h->ref);
    bool eq = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return eq;
}

void ProtectedCall(lua_State* L, int nargs, int nresults) {
    // With 5 values on the stack and nargs 2, the function is at 3. The handler goes in at 3 and
    // the function moves to 4; on success, removing slot 3 puts the first result where the
    // function was.
    int fnIndex = lua_gettop(L) - nargs;
    lua_pushcfunction(L, MessageHandler);
    lua_insert(L, fnIndex);
    StateCore* core = CoreOf(L);
    const int hostCalls = core->hostCalls;
    int status = lua_pcall(L, nargs, nresults, fnIndex);
    // A Lua error that jumped over bound calls left their count raised.
    core->hostCalls = hostCalls;
    // Only the outermost call may do this: with bound calls still under way, host code could be
    // using those objects.
    if (hostCalls == 0 && !core->deferredReleases.empty()) RunDeferredReleases(L);
    if (status == LUA_OK) {
        lua_remove(L, fnIndex);
        return;
    }
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
    std::string traceback;
    // Lua does not run the handler for memory errors, so only runtime errors have a traceback to
    // fetch. It is cleared after reading so that no later error can pick it up.
    if (status == LUA_ERRRUN) {
        lua_getfield(L, LUA_REGISTRYINDEX, kTracebackKey);
        if (lua_isstring(L, -1)) traceback = lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_setfield(L, LUA_REGISTRYINDEX, kTracebackKey);
    }
    lua_pop(L, 2);  // message and handler
    throw LuaException(std::move(message), std::move(traceback));
}

void ReserveCallStack(lua_State* L, int nargs) {
    // The function, the message handler and the temporaries of argument conversions.
    if (!lua_checkstack(L, nargs + LUA_MINSTACK))
        throw LuaException("stack overflow (no Lua stack space for the call)", "");
}

namespace {
int PushMessageProtected(lua_State* L) {
    const auto* text = static_cast<const std::string*>(lua_touserdata(L, 1));
    lua_pushlstring(L, text->data(), text->size());
    return 1;
}
}  // namespace

void PushMessage(lua_State* L, const std::string& text) noexcept {
    // Neither push allocates; Lua keeps spare slots beyond the checked size should the check fail.
    lua_checkstack(L, 2);
    lua_pushcfunction(L, PushMessageProtected);
    // Passes the address, not a copy; the text outlives the call, and the callee only reads it.
    lua_pushlightuserdata(L, const_cast<std::string*>(&text));
    lua_pcall(L, 1, 1, 0);  // on failure the memory error message is the one value left
}

namespace {
// Closes the state; references still held see it as closed.
void CloseState(StateCore* core) {
    {
        std::lock_guard lock(core->mutex);
        void* counter = nullptr;
        // The counter is fetched before lua_close but closed after it, because lua_close still
        // frees memory through the allocator.
        lua_getallocf(core->L, &counter);
        lua_close(core->L);
        LuaMemory::Close(counter);
        core->L = nullptr;
        core->env = nullptr;
        std::lock_guard rl(core->releaseMutex);
        // The queued numbers were slots of a registry that no longer exists.
        core->pendingRelease.clear();
    }
    // Swapped out and destroyed with neither lock held, so destructors of the values may take
    // them.
    std::map<const void*, std::shared_ptr<void>> values;
    {
        std::lock_guard lock(core->valuesMutex);
        values.swap(core->values);
    }
}

// As the auxiliary library's own: an error outside any protected call is reported, then the
// process ends (Lua aborts on return).
int Panic(lua_State* L) {
    const char* msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error object is not a string";
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", msg);
    return 0;
}

// debug.setupvalue and debug.upvaluejoin, refusing host functions: a bound function's upvalue
// is the binder's entry, which it trusts.
int GuardedUpvalueEdit(lua_State* L) {
    // The second upvalue tells the two wrappers apart. upvaluejoin takes a function at arguments 1
    // and 3, so both are checked; setupvalue takes one only at 1.
    const bool join = lua_toboolean(L, lua_upvalueindex(2));
    if (lua_iscfunction(L, 1) || (join && lua_iscfunction(L, 3)))
        return luaL_error(L, "%s: the upvalues of host functions cannot be changed",
                          join ? "debug.upvaluejoin" : "debug.setupvalue");
    // Puts the original library function, the first upvalue, below the arguments and passes on all
    // its results.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void GuardDebugLibrary(lua_State* L) {
    if (lua_getglobal(L, "debug") == LUA_TTABLE) {
        for (const char* name : {"setupvalue", "upvaluejoin"}) {
            lua_getfield(L, -1, name);
            lua_pushboolean(L, name[0] == 'u');
            lua_pushcclosure(L, GuardedUpvalueEdit, 2);
            lua_setfield(L, -2, name);
        }
    }
    lua_pop(L, 1);
}
}  // namespace

LuaEnv::LuaEnv() : _core(std::make_shared<StateCore>()) {
    auto* counter = LuaMemory::Open();
    lua_State* L = lua_newstate(&LuaMemory::Alloc, counter);
    if (!L) {
        // The destructor does not run when the constructor throws, so the counter is closed here.
        LuaMemory::Close(counter);
        throw std::runtime_error("cannot create Lua state");
    }
    lua_atpanic(L, &Panic);
    _core->L = L;
    _core->env = this;
    *static_cast<StateCore**>(lua_getextraspace(L)) = _core.get();
    luaL_openlibs(L);
    GuardDebugLibrary(L);
}

LuaEnv::~LuaEnv() { CloseState(_core.get()); }

std::vector<LuaRef> LuaEnv::DoString(std::string_view text, const std::string& chunkName) {
    StateLock lock(_core.get());
    lua_State* L = _core->L;
    DrainPendingReleases(_core.get());
    int base = lua_gettop(L);
    if (luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t") != LUA_OK) {
        // Copied before the stack is reset, since Lua may collect the string once it is popped.
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "syntax error";
        lua_settop(L, base);
        throw LuaException(message, "");
    }
    ProtectedCall(L, 0, LUA_MULTRET);
    std::vector<LuaRef> results;
    int top = lua_gettop(L);
    // With base 2 and three results, slots 3 to 5 are taken in order. A nil result becomes an
    // empty LuaRef and keeps its place.
    for (int i = base + 1; i <= top; ++i) results.emplace_back(L, i);
    lua_settop(L, base);
    return results;
}

LuaRef LuaEnv::GetGlobal(const std::string& name) {
    StateLock lock(_core.get());
    lua_getglobal(_core->L, name.c_str());
    return LuaRef::FromTop(_core->L);
}

void LuaEnv::SetGlobal(const std::string& name, const LuaRef& value) {
    StateLock lock(_core.get());
    value.Push(_core->L);
    lua_setglobal(_core->L, name.c_str());
}

namespace {
int SetGlobalProtected(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_setglobal(L, lua_tostring(L, 1));
    return 0;
}
}  // namespace

// Assigning a global can run a __newindex metamethod or fail for lack of memory, so the assignment
// is made inside a protected call.
void LuaEnv::SetGlobalCFunction(const std::string& name, lua_CFunction fn) {
    StateLock lock(_core.get());
    lua_State* L = _core->L;
    lua_pushcfunction(L, SetGlobalProtected);
    lua_pushstring(L, name.c_str());
    lua_pushcfunction(L, fn);
    try {
        ProtectedCall(L, 2, 0);
    } catch (const LuaException& e) {
        throw std::runtime_error("cannot set global " + name + ": " + e.what());
    }
}

void LuaEnv::AddBuiltin(const std::string& name, lua_CFunction opener) {
    StateLock lock(_core.get());
    lua_State* L = _core->L;
    // This registry table is package.preload, which require looks into first.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushcfunction(L, opener);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
}

void LuaEnv::AddLoader(ModuleLoader loader) {
    StateLock lock(_core.get());
    lua_State* L = _core->L;
    // The closure below keeps a raw pointer to the loader. Held by unique_ptr, the loader stays at
    // its address when the vector grows, and it outlives the state, which the destructor closes
    // before members are destroyed.
    _loaders.push_back(std::make_unique<ModuleLoader>(std::move(loader)));
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    // Insert after the preload searcher and any custom loader added before.
    int pos = 1 + static_cast<int>(_loaders.size());
    int n = static_cast<int>(lua_rawlen(L, -1));
    // Shifts from the end so that no entry is overwritten. With four searchers, the first loader
    // moves 4, 3 and 2 up by one and takes position 2; the next one takes 3.
    for (int i = n; i >= pos; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushlightuserdata(L, _loaders.back().get());
    lua_pushcclosure(L, Searcher, 1);
    lua_rawseti(L, -2, pos);
    lua_pop(L, 2);
}

void LuaEnv::FullGc() {
    StateLock lock(_core.get());
    // Done before collecting, so values whose references were dropped elsewhere can go in this
    // same run.
    DrainPendingReleases(_core.get());
    lua_gc(_core->L, LUA_GCCOLLECT, 0);
}

int LuaEnv::MemoryKB() const {
    StateLock lock(_core.get());
    return lua_gc(_core->L, LUA_GCCOUNT, 0);
}

void LuaEnv::Tick() {
    StateLock lock(_core.get());
    DrainPendingReleases(_core.get());
}

void Require(LuaEnv& env, Bindings bindings) {
    StateLock lock(env._core.get());
    // Held under the lock for the whole run; nested Require calls on this thread lock it again.
    auto& done = env._required;
    if (std::find(done.begin(), done.end(), bindings) != done.end()) return;
    // Recorded first, so bindings that require each other end; forgotten again should they fail.
    done.push_back(bindings);
    try {
        bindings(env);
    } catch (...) {
        // Erased by value, since nested calls may have appended entries after this one. Those that
        // succeeded stay recorded.
        std::erase(done, bindings);
        throw;
    }
}

}  // namespace Engine::Lua
