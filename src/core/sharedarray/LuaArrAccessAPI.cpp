#include "core/sharedarray/LuaArrAccessAPI.h"

#include <mutex>

#include "core/sharedarray/LuaAdapterException.h"
#include "core/sharedarray/LuaArrAccess64.h"
#include "core/sharedarray/LuaJitArrAccess.h"
#include "platform/engine/PlatformLog.h"
#include "platform/lua/Stack.h"

using namespace LuaArrMemory;

namespace {

// The self-test's outcome, shared by every state of the process (one linked interpreter).
struct LayoutVerdict {
    std::mutex mutex;
    bool known = false;
    std::string error;
};
LayoutVerdict& Verdict() {
    static auto* v = new LayoutVerdict;  // the fight thread may pin during exit
    return *v;
}

std::string KnownLayoutError(lua_State* L) {
    auto& v = Verdict();
    {
        std::lock_guard lock(v.mutex);
        if (v.known) return v.error;
    }
    std::string error = LuaArrAccessAPI::CheckTableLayout(L);
    LuaArrAccessAPI::RecordLayoutError(error);
    return error;
}

// The probe: {32167, 9527.5, -2000000, 2^32 + 5, 0.0}, the array part sized by the constructor.
constexpr int kProbeSize = 5;
int MakeProbe(lua_State* L) {
    lua_createtable(L, kProbeSize, 0);
    lua_pushinteger(L, 32167);
    lua_rawseti(L, -2, 1);
    lua_pushnumber(L, 9527.5);
    lua_rawseti(L, -2, 2);
    lua_pushinteger(L, -2000000);
    lua_rawseti(L, -2, 3);
    lua_pushinteger(L, (static_cast<lua_Integer>(1) << 32) + 5);
    lua_rawseti(L, -2, 4);
    lua_pushnumber(L, 0.0);
    lua_rawseti(L, -2, 5);
    return 1;
}

// Binds argument 2 to argument 1; throws on refusal or a bad view. The view, when bound.
LuaArrAccess* Pin(lua_State* L) {
    std::string error = KnownLayoutError(L);
    if (!error.empty())
        throw LuaAdapterException("lua_safe_pin_bind refused: the table layout of the linked Lua does not match (" +
                                  error + ")");
    LuaArrAccess* view = nullptr;
    try {
        view = Engine::Lua::GetObjectPtr<LuaArrAccess>(L, 2);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("lua_safe_pin_bind: invalid cast of argument #2 (") + e.what() + ")");
    }
    if (lua_type(L, 1) != LUA_TTABLE) return nullptr;
#if LUA_VERSION_NUM >= 503
    // The LuaJIT layout read over a Lua 5.3 table would reach memory outside it.
    if (dynamic_cast<LuaJitArrAccess*>(view))
        throw LuaAdapterException("lua_safe_pin_bind: a LuaJitArrAccess view cannot bind a table of " LUA_RELEASE);
#endif
    const void* address = lua_topointer(L, 1);
    if (!address) return nullptr;
    view->OnPin(const_cast<void*>(address));
    return view;
}

// The registry table of this state that keeps each bound view's table alive, keyed by the
// view's address: a table collected under a bound view would leave it reading freed memory.
const char kPinnedTables = 0;

// Pushes the pinned-tables table, making it when absent. Raises Lua errors only.
void PushPinnedTables(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kPinnedTables) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kPinnedTables);
}

// On failure the message is pushed once the handler has ended: a Lua error must not leave a
// catch block.
bool PinGuarded(lua_State* L, LuaArrAccess*& bound) noexcept {
    std::string error;
    try {
        bound = Pin(L);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "lua_safe_pin_bind: unknown host exception";
    }
    Engine::Lua::PushMessage(L, error);
    return false;
}

}  // namespace

void LuaArrAccessAPI::Init(bool isJit) { IsLuajit = isJit; }

std::shared_ptr<LuaArrAccess> LuaArrAccessAPI::CreateLuaShareAccess() {
    if (IsLuajit) return std::make_shared<LuaJitArrAccess>();
    return std::make_shared<LuaArrAccess64>();
}

int LuaArrAccessAPI::PinFunction(lua_State* L) {
    LuaArrAccess* bound = nullptr;
    if (!PinGuarded(L, bound)) return lua_error(L);  // the message is on the stack; no host object is alive here
    if (bound) {
        PushPinnedTables(L);
        lua_pushvalue(L, 1);
        lua_rawsetp(L, -2, bound);
        lua_pop(L, 1);
    }
    return 0;
}

void LuaArrAccessAPI::ReleasePin(lua_State* L, const LuaArrAccess* view) noexcept {
    // Clearing an existing key allocates nothing, so this raises no Lua error.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kPinnedTables) == LUA_TTABLE) {
        lua_pushnil(L);
        lua_rawsetp(L, -2, view);
    }
    lua_pop(L, 1);
}

void LuaArrAccessAPI::RegisterPinFunc(Engine::Lua::LuaEnv& env) {
    std::string error;
    {
        Engine::Lua::StateLock lock(env.core().get());
        error = CheckTableLayout(env.L());
    }
    RecordLayoutError(error);
    if (!error.empty())
        Engine::PlatformLog::Error("lua_safe_pin_bind will refuse to bind: the table layout of the linked Lua does not match (" +
                                   error + ")");
    try {
        env.SetGlobalCFunction("lua_safe_pin_bind", &PinFunction);
    } catch (const std::exception& e) {
        throw LuaAdapterException(std::string("setting the global lua_safe_pin_bind failed: ") + e.what());
    }
}

std::string LuaArrAccessAPI::CheckTableLayout(lua_State* L, const LuaTableLayout& layout) {
    if (layout.sizearrayOffset + 4 > sizeof(LuaTableRawDef) || layout.arrayOffset + 8 > sizeof(LuaTableRawDef) ||
        layout.tagOffset + 4 > layout.slotSize || layout.slotSize < 8)
        return "layout offsets outside the table header or slot";
    if (!lua_checkstack(L, 4)) return "no stack space for the probe table";
    int top = lua_gettop(L);
    lua_pushcfunction(L, MakeProbe);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
        lua_settop(L, top);
        return "the probe table could not be made";
    }
    struct Restore {
        lua_State* L;
        int top;
        ~Restore() { lua_settop(L, top); }
    } restore{L, top};
    int t = lua_gettop(L);
    const auto* header = static_cast<const uint8_t*>(lua_topointer(L, t));
    if (!header) return "no table address";

    uint32_t size = LoadU32(header + layout.sizearrayOffset);
    if (size != kProbeSize)
        return "array size " + std::to_string(size) + " read for a table of " + std::to_string(kProbeSize);
    auto* array = static_cast<uint8_t*>(LoadPtr(header + layout.arrayOffset));
    if (!array || reinterpret_cast<uintptr_t>(array) % 8 != 0) return "no array address";
    auto slot = [&](int key) { return array + static_cast<size_t>(key - 1) * layout.slotSize; };
    auto intAt = [&](int key, int64_t want) {
        return LoadTag(slot(key) + layout.tagOffset) == layout.intTag && LoadWord(slot(key)) == want;
    };
    auto floatAt = [&](int key, double want) {
        return LoadTag(slot(key) + layout.tagOffset) == layout.floatTag &&
               std::bit_cast<double>(LoadWord(slot(key))) == want;
    };
    if (!intAt(1, 32167) || !floatAt(2, 9527.5) || !intAt(3, -2000000) ||
        !intAt(4, (static_cast<int64_t>(1) << 32) + 5) || !floatAt(5, 0.0))
        return "array slots do not hold the probe values";

    // Writes through the layout must read back through the interpreter.
    StoreTag(slot(2) + layout.tagOffset, layout.intTag);
    StoreWord(slot(2), -(static_cast<int64_t>(1) << 40));
    StoreTag(slot(5) + layout.tagOffset, layout.floatTag);
    StoreWord(slot(5), std::bit_cast<int64_t>(-0.25));
    lua_rawgeti(L, t, 2);
    bool intOk = lua_isinteger(L, -1) && lua_tointeger(L, -1) == -(static_cast<lua_Integer>(1) << 40);
    lua_rawgeti(L, t, 5);
    bool floatOk = lua_type(L, -1) == LUA_TNUMBER && !lua_isinteger(L, -1) && lua_tonumber(L, -1) == -0.25;
    if (!intOk || !floatOk) return "values written into the array slots do not read back";
    return {};
}

std::string LuaArrAccessAPI::LayoutError() {
    auto& v = Verdict();
    std::lock_guard lock(v.mutex);
    return v.error;
}

void LuaArrAccessAPI::RecordLayoutError(std::string error) {
    auto& v = Verdict();
    std::lock_guard lock(v.mutex);
    v.known = true;
    v.error = std::move(error);
}
