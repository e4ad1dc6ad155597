/*
 * Exposes C++ classes, functions, events and enums to Lua. PrepareClass builds a class's record in
 * the state's registry; PushShared and PushValue then wrap objects in userdata boxes that use the
 * record's metatable, so preparation must come first. A bound function is a C closure over a
 * FunctionCell, and DispatchGuarded picks the overload and turns exceptions into a message and a
 * result of -1. Class descriptions are shared between states under a mutex, while records and
 * cached boxes belong to one state.
 */
#include "platform/lua/Binder.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <mutex>
#include <unordered_map>

namespace Engine::Lua {

const char kLuaKeyKind = 0;

namespace {
// Registry names: the first table maps a ClassInfo address to the class's record, the second an
// object's address to its box. The other two name the metatables of function and event cells.
const char* kClassesKey = "vantor.classes";
const char* kObjectsKey = "vantor.objects";
const char* kFnMetaKey = "vantor.function";
const char* kEventMetaKey = "vantor.event";

// The binder's own userdata: a bound function's entry and an event proxy, each with a mark
// that is cleared when it is finalised (scripts can reach both through the debug library).
struct EventCell {
    static constexpr uint64_t kMagic = 0x56414e544f524556ULL;
    uint64_t magic;
    EventProxy proxy;
};

// Only a full userdata has a raw length and a userdata address both (a string has a length and
// no address, a light userdata an address and no length).
template <class Cell>
[[gnu::always_inline]] inline Cell* ToCell(lua_State* L, int idx) {
    if (lua_rawlen(L, idx) != sizeof(Cell)) return nullptr;
    auto* c = static_cast<Cell*>(lua_touserdata(L, idx));
    return c && c->magic == Cell::kMagic ? c : nullptr;
}

// A finaliser releases its value at once, or marks it dying and keeps it (a registry
// reference) until the outermost bound call returns when one is under way: a script can call
// a finaliser itself (through the debug library) from inside a host call that uses the value.
// Either way it runs at most once, and the value errors cleanly from then on.
enum class Kind { Box, Function, Event };
// Flips the low byte of a mark, so a dying value matches neither a live mark nor a cleared one.
// For EventCell the low byte 0x56 becomes 0xa9.
constexpr uint64_t kDyingMark = 0xff;

// A value box destroys the copy held in its own memory; a shared box only drops its reference. raw
// is still null if copying the value in failed, and then there is nothing to destroy.
void ReleaseBox(Box* b) {
    if (b->cls->isValue && b->raw) b->cls->destroyValue(b->raw);
    b->raw = nullptr;
    b->ptr.~shared_ptr();
    b->magic = 0;
}
// The mark goes first, so a finaliser reached from inside the entry's destructor no longer
// recognises the cell. Only the destructor runs, because Lua owns the memory.
void ReleaseFunction(FunctionCell* c) {
    c->magic = 0;
    c->entry.~FunctionEntry();
}
void ReleaseEvent(EventCell* c) {
    c->magic = 0;
    c->proxy.~EventProxy();
}

void ReleaseDying(void* p, Kind kind) {
    switch (kind) {
        case Kind::Box: {
            auto* b = static_cast<Box*>(p);
            if (b->magic == (Box::kMagic ^ kDyingMark)) ReleaseBox(b);
            break;
        }
        case Kind::Function: {
            auto* c = static_cast<FunctionCell*>(p);
            if (c->magic == (FunctionCell::kMagic ^ kDyingMark)) ReleaseFunction(c);
            break;
        }
        case Kind::Event: {
            auto* c = static_cast<EventCell*>(p);
            if (c->magic == (EventCell::kMagic ^ kDyingMark)) ReleaseEvent(c);
            break;
        }
    }
}

// Marks the finalised value at index 1 dying; false when it must be released now.
bool DeferRelease(lua_State* L, uint64_t& magic, Kind kind) {
    StateCore* core = CoreOf(L);
    if (core->hostCalls == 0) return false;
    // ToBox and ToCell reject the changed mark at once, so a second finaliser call stops there and
    // cannot flip it back.
    magic ^= kDyingMark;
    lua_pushvalue(L, 1);
    core->deferredReleases.emplace_back(luaL_ref(L, LUA_REGISTRYINDEX), static_cast<int>(kind));
    return true;
}

}  // namespace

// Takes entries from the back until none are left. Each is copied out and popped before its
// release, so a destructor that defers further values does not disturb it and the loop picks those
// up too. The registry reference is dropped last, which keeps the userdata's memory valid while
// its destructor runs.
void RunDeferredReleases(lua_State* L) {
    StateCore* core = CoreOf(L);
    while (!core->deferredReleases.empty()) {
        auto [ref, kind] = core->deferredReleases.back();
        core->deferredReleases.pop_back();
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (void* p = lua_touserdata(L, -1)) ReleaseDying(p, static_cast<Kind>(kind));
        lua_pop(L, 1);
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
    }
}

namespace {

// Carries the Lua stack index of the offending argument; the handler that catches it turns the
// index into the number shown to the script.
struct BadArgument : std::runtime_error {
    int index;
    BadArgument(int i, const std::string& why) : std::runtime_error(why), index(i) {}
};

std::mutex& ClassMapMutex() {
    static auto* m = new std::mutex;
    return *m;
}
// Shared by all states, so it is only touched under ClassMapMutex. It stores plain pointers and
// frees none of them, so a registered ClassInfo has to stay alive.
std::unordered_map<std::type_index, ClassInfo*>& ClassMap() {
    static auto* m = new std::unordered_map<std::type_index, ClassInfo*>;
    return *m;
}

std::string BadArgumentMessage(int shown, const std::string& function, const char* why) {
    return "bad argument #" + std::to_string(shown) + " to '" + function + "' (" + why + ")";
}

// ---- function closures (plain C frames: no host objects live across a Lua error)

[[noreturn, gnu::noinline, gnu::cold]] void ThrowNoOverload(const FunctionEntry* fe) {
    throw std::runtime_error("invalid arguments to " + fe->name);
}
[[noreturn, gnu::noinline, gnu::cold]] void ThrowNotSelf(lua_State* L, const FunctionEntry* fe) {
    throw BadArgument(fe->firstArg, fe->self->name + " expected, got " + TypeNameAt(L, fe->firstArg) +
                                        " (call methods with ':')");
}

// The upvalue is always the closure's own entry: scripts cannot change a host function's
// upvalues (LuaEnv guards the debug library); only its finaliser can have run.
int Dispatch(lua_State* L) {
    FunctionCell* cell = EnterHostCall(L);
    return LeaveHostCall(L, DispatchGuarded(L, &cell->entry));
}

}  // namespace

void EntryGone(lua_State* L) {
    luaL_error(L, "this bound function's entry is gone");
    std::abort();  // luaL_error does not return
}

// PushMessage is protected, so no Lua error leaves the handler DispatchFailed is called in. Out
// of line, so the call path keeps a small frame.
int DispatchFailed(lua_State* L, const FunctionEntry* fe) noexcept {
    std::string error;
    try {
        throw;
    } catch (const BadArgument& e) {
        // Converts the stack index to the script's own numbering: with firstArg 2, a bad value at
        // index 3 is reported as #2.
        error = BadArgumentMessage(e.index - fe->firstArg + 1, fe->name, e.what());
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown host exception";
    }
    PushMessage(L, error);
    return -1;
}

int DispatchGuarded(lua_State* L, FunctionEntry* fe) noexcept {
    try {
        int first = fe->firstArg;
        // Self is checked before any overload, so a call written with '.' instead of ':' gets a
        // message that says so.
        if (fe->self) {
            Box* b = ToBox(L, first);
            if (!b || !DerivesFrom(b->cls, fe->self)) ThrowNotSelf(L, fe);
        }
        // A lone overload is called without consulting its argument range or its check, so a
        // mismatch shows up as whatever error the call itself throws.
        if (fe->overloads.size() == 1) {
            Overload& only = fe->overloads[0];
            return only.call(L, first, only.fn());
        }
        // With firstArg 2 and an empty stack this gives -1, which is raised to 0 so that overloads
        // taking no arguments can still match.
        int nargs = lua_gettop(L) - first + 1;
        if (nargs < 0) nargs = 0;
        // The first match wins, so the order of the overloads is their priority.
        for (auto& o : fe->overloads) {
            if (nargs >= o.minArgs && nargs <= o.maxArgs && o.check(L, first)) return o.call(L, first, o.fn());
        }
        ThrowNoOverload(fe);
    } catch (...) {
        return DispatchFailed(L, fe);
    }
}

namespace {

int FunctionGc(lua_State* L) {
    auto* cell = ToCell<FunctionCell>(L, 1);
    if (cell && !DeferRelease(L, cell->magic, Kind::Function)) ReleaseFunction(cell);
    return 0;
}

int BoxGc(lua_State* L) {
    Box* b = ToBox(L, 1);
    if (b && !DeferRelease(L, b->magic, Kind::Box)) ReleaseBox(b);
    return 0;
}

// Two boxes are equal when they hold the same object address, even if they were pushed as
// different classes. Anything that is not a live box compares unequal.
int BoxEq(lua_State* L) {
    Box* a = ToBox(L, 1);
    Box* b = ToBox(L, 2);
    lua_pushboolean(L, a && b && a->raw == b->raw);
    return 1;
}

int BoxToString(lua_State* L) {
    Box* b = ToBox(L, 1);
    if (!b) return 0;
    lua_pushfstring(L, "%s: %p", b->cls->name.c_str(), b->raw);
    return 1;
}

// Leaves the table on the stack and creates it on first use. The mode counts only at creation; "v"
// makes the values weak, so the table does not keep its entries alive.
void PushRegistryTable(lua_State* L, const char* key, const char* mode) {
    if (lua_getfield(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_newtable(L);
    if (mode) {
        lua_newtable(L);
        lua_pushstring(L, mode);
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
}

// Pushes the per-state record of a class, or nil when the class is not in this state.
int PushClassRecord(lua_State* L, ClassInfo* cls) {
    PushRegistryTable(L, kClassesKey, nullptr);
    lua_rawgetp(L, -1, cls);
    lua_remove(L, -2);
    return lua_type(L, -1);
}

// Looks `key` (at index 2) up in the part of `cls` and its bases. Pushes the value or nothing.
bool LookupPart(lua_State* L, ClassInfo* cls, const char* part) {
    // A base without a record in this state is skipped, but the search still goes on to its own
    // bases.
    if (PushClassRecord(L, cls) == LUA_TTABLE) {
        lua_getfield(L, -1, part);
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) {
            // The stack holds record, part table, value. Moving the value into the record's slot
            // and popping the part table leaves just the value.
            lua_replace(L, -3);
            lua_pop(L, 1);
            return true;
        }
        lua_pop(L, 3);
    } else {
        lua_pop(L, 1);
    }
    for (auto& b : cls->bases)
        if (LookupPart(L, b.cls, part)) return true;
    return false;
}

// Tries the class's own methods, then its own getters, then each base depth-first, methods before
// getters. A getter is called with the object and its result returned. An unknown key gives nil,
// not an error.
int InstanceIndex(lua_State* L) {
    // upvalues: methods, getters, class
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_pop(L, 1);
    auto* cls = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
    // Bases are searched in order, so a getter in the first base hides a method of the same name
    // in the second.
    for (auto& b : cls->bases) {
        if (LookupPart(L, b.cls, "methods")) {
            lua_pushvalue(L, 2);
            lua_pushvalue(L, -2);
            lua_rawset(L, lua_upvalueindex(1));  // cache the inherited method
            return 1;
        }
        if (LookupPart(L, b.cls, "getters")) {
            lua_pushvalue(L, 1);
            lua_call(L, 1, 1);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

// Own setters come first, then those of the bases. A key without a setter is an error, so scripts
// cannot add fields to an object. Unlike inherited methods, a setter found in a base is looked up
// again each time.
int InstanceNewIndex(lua_State* L) {
    // upvalues: setters, class
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TNIL) {
        lua_pop(L, 1);
        auto* cls = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
        bool found = false;
        for (auto& b : cls->bases)
            if ((found = LookupPart(L, b.cls, "setters"))) break;
        if (!found) {
            const char* key = lua_tostring(L, 2);
            return luaL_error(L, "cannot set '%s' on %s", key ? key : "?", cls->name.c_str());
        }
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
}

// Runs only for keys absent from the class table itself. Static getters of bases are not searched,
// and when none matches, the nil left by the lookup is the result.
int ClassIndex(lua_State* L) {
    // upvalues: static getters
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    return 1;
}

// Adding a new key to a class table from a script fails unless a static setter exists for it;
// rawset, as used when binding, bypasses this.
int ClassNewIndex(lua_State* L) {
    // upvalues: static setters, class
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TNIL) {
        auto* cls = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
        const char* key = lua_tostring(L, 2);
        return luaL_error(L, "cannot set '%s' on %s", key ? key : "?", cls->name.c_str());
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
}

// Runs an event's add (no result) or remove (a boolean); returns the result count, or -1 with
// the message on the stack. `name` labels bad arguments (none: the plain message).
int EventGuarded(lua_State* L, EventProxy* p, bool add, const char* name) noexcept {
    std::string error;
    try {
        if (add) {
            p->add(L);
            return 0;
        }
        bool removed = p->remove(L);
        lua_pushboolean(L, removed);
        return 1;
    } catch (const BadArgument& e) {
        // The index is used unshifted, so the event itself counts as #1 and a bad handler at index
        // 2 is reported as "bad argument #2 to 'Add'".
        error = name ? BadArgumentMessage(e.index, name, e.what()) : e.what();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown host exception";
    }
    PushMessage(L, error);
    return -1;
}

EventProxy* CheckEvent(lua_State* L) {
    auto* cell = ToCell<EventCell>(L, 1);
    if (!cell) luaL_argerror(L, 1, "event expected (call with ':')");
    return &cell->proxy;
}

int EventAdd(lua_State* L) {
    EventProxy* p = CheckEvent(L);
    int r = EventGuarded(L, p, true, "Add");
    // Raised only after EventGuarded has returned, because lua_error may jump out without running
    // destructors and would leak the strings held there.
    if (r < 0) return lua_error(L);
    return r;
}

int EventRemove(lua_State* L) {
    EventProxy* p = CheckEvent(L);
    int r = EventGuarded(L, p, false, nullptr);
    if (r < 0) return lua_error(L);
    return r;
}

int EventGc(lua_State* L) {
    auto* cell = ToCell<EventCell>(L, 1);
    if (cell && !DeferRelease(L, cell->magic, Kind::Event)) ReleaseEvent(cell);
    return 0;
}
}  // namespace

// Frees the target's own callable, then takes over the source's. The inline bytes are copied raw,
// so a callable stored inline must tolerate memcpy. Clearing the source's heap pointer keeps its
// destructor from freeing the callable twice, and the self-check keeps a self-move from freeing it
// at all.
Overload& Overload::operator=(Overload&& o) noexcept {
    if (this == &o) return *this;
    if (_heap && _destroy) _destroy(_heap);
    minArgs = o.minArgs;
    maxArgs = o.maxArgs;
    check = o.check;
    call = o.call;
    std::memcpy(_inline, o._inline, sizeof(_inline));
    _heap = std::exchange(o._heap, nullptr);
    _destroy = std::exchange(o._destroy, nullptr);
    return *this;
}

Overload::~Overload() {
    if (_heap && _destroy) _destroy(_heap);
}

ClassInfo* FindClass(std::type_index t) {
    std::lock_guard lock(ClassMapMutex());
    auto it = ClassMap().find(t);
    return it == ClassMap().end() ? nullptr : it->second;
}

// A second registration of the same type replaces the pointer for every later FindClass.
void RegisterClassInfo(std::type_index t, ClassInfo* cls) {
    std::lock_guard lock(ClassMapMutex());
    ClassMap()[t] = cls;
}

Box* ToBox(lua_State* L, int idx) {
    // The length is a minimum, not an exact size, because a value box keeps its copy behind the
    // Box. The type test rules out strings and light userdata.
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) < sizeof(Box)) return nullptr;
    auto* b = static_cast<Box*>(lua_touserdata(L, idx));
    return b->magic == Box::kMagic ? b : nullptr;
}

// Walks the bases depth-first, converting the pointer at each step, since a base may lie at a
// different address within the object. Null means that no path leads to the target, or that p was
// null.
void* UpcastRaw(ClassInfo* from, ClassInfo* to, void* p) {
    if (from == to) return p;
    for (auto& b : from->bases)
        if (void* r = UpcastRaw(b.cls, to, b.upcast(p))) return r;
    return nullptr;
}

std::shared_ptr<void> UpcastShared(ClassInfo* from, ClassInfo* to, const std::shared_ptr<void>& p) {
    if (from == to) return p;
    for (auto& b : from->bases)
        if (auto r = UpcastShared(b.cls, to, b.upcastShared(p))) return r;
    return nullptr;
}

// A class counts as derived from itself; a null on either side gives false.
bool DerivesFrom(ClassInfo* from, ClassInfo* to) {
    if (!from || !to) return false;
    if (from == to) return true;
    for (auto& b : from->bases)
        if (DerivesFrom(b.cls, to)) return true;
    return false;
}

// A bound object is named by its class instead of "userdata", which makes the argument errors
// useful.
std::string TypeNameAt(lua_State* L, int idx) {
    if (idx > lua_gettop(L)) return "no value";
    if (Box* b = ToBox(L, idx)) return b->cls->name;
    return lua_typename(L, lua_type(L, idx));
}

void ThrowTypeError(lua_State* L, int idx, const char* expected) {
    throw ArgError(std::string(expected) + " expected, got " + TypeNameAt(L, idx));
}

void ThrowBadArgument(int index, const std::string& why) { throw BadArgument(index, why); }

// Does nothing if the state already has a record for the class, so repeated calls keep the members
// bound so far. Otherwise it builds the part tables, the instance metatable and the class table,
// and stores the record last. The closures share the part tables by reference, so members added
// later are visible to them.
void PrepareClass(lua_State* L, ClassInfo* cls) {
    if (PushClassRecord(L, cls) == LUA_TTABLE) {
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    PushRegistryTable(L, kClassesKey, nullptr);
    lua_newtable(L);  // record
    int rec = lua_gettop(L);
    for (const char* part : {"methods", "getters", "setters", "sgetters", "ssetters"}) {
        lua_newtable(L);
        lua_setfield(L, rec, part);
    }
    // instance metatable
    lua_newtable(L);
    int mt = lua_gettop(L);
    lua_getfield(L, rec, "methods");
    // A plain table lookup that sees neither getters nor bases; UseIndexFunction swaps in
    // InstanceIndex, which handles both.
    lua_setfield(L, mt, "__index");
    lua_getfield(L, rec, "setters");
    lua_pushlightuserdata(L, cls);
    lua_pushcclosure(L, InstanceNewIndex, 2);
    lua_setfield(L, mt, "__newindex");
    lua_pushcfunction(L, BoxGc);
    lua_setfield(L, mt, "__gc");
    // Each pushed value has its own copy at its own address, so comparing addresses would call
    // equal values different.
    if (!cls->isValue) {
        lua_pushcfunction(L, BoxEq);
        lua_setfield(L, mt, "__eq");
    }
    lua_pushcfunction(L, BoxToString);
    lua_setfield(L, mt, "__tostring");
    lua_pushstring(L, cls->name.c_str());
    lua_setfield(L, mt, "__name");
    lua_setfield(L, rec, "meta");
    // class table with its metatable
    lua_newtable(L);
    lua_newtable(L);
    int cmt = lua_gettop(L);
    lua_getfield(L, rec, "sgetters");
    lua_pushcclosure(L, ClassIndex, 1);
    lua_setfield(L, cmt, "__index");
    lua_getfield(L, rec, "ssetters");
    lua_pushlightuserdata(L, cls);
    lua_pushcclosure(L, ClassNewIndex, 2);
    lua_setfield(L, cmt, "__newindex");
    lua_pushvalue(L, cmt);
    // This part is the class table's metatable itself, so a field set through it, such as __call,
    // acts as a metamethod of the class.
    lua_setfield(L, rec, "ctor");
    lua_setmetatable(L, -2);
    lua_setfield(L, rec, "class");
    lua_rawsetp(L, -2, cls);
    lua_pop(L, 1);
}

// Needs an earlier PrepareClass in this state. The upvalues must be pushed in the order
// InstanceIndex reads them: methods, getters, class.
void UseIndexFunction(lua_State* L, ClassInfo* cls) {
    PushClassRecord(L, cls);
    int rec = lua_gettop(L);
    lua_getfield(L, rec, "meta");
    lua_getfield(L, rec, "methods");
    lua_getfield(L, rec, "getters");
    lua_pushlightuserdata(L, cls);
    lua_pushcclosure(L, InstanceIndex, 3);
    lua_setfield(L, -2, "__index");
    lua_settop(L, rec - 1);
}

void GetClassPart(lua_State* L, ClassInfo* cls, const char* part) {
    PushClassRecord(L, cls);
    lua_getfield(L, -1, part);
    lua_remove(L, -2);
}

// Leaves the innermost table on the stack, creating missing levels. "Engine.Sdks" takes "Engine"
// from the globals, then "Sdks" inside it. Raw access keeps a class table on the path from running
// its metamethods.
void PushNamespaceTable(lua_State* L, const std::string& path) {
    lua_pushglobaltable(L);
    size_t start = 0;
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        lua_pushlstring(L, part.data(), part.size());
        // Any value here that is not a table is replaced by a new one.
        if (lua_rawget(L, -2) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_remove(L, -2);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

namespace {
Box* NewBox(lua_State* L, ClassInfo* cls, size_t extra) {
    size_t size = sizeof(Box) + (extra ? extra + alignof(std::max_align_t) : 0);
    void* mem = lua_newuserdata(L, size);
    // Constructed before the metatable is attached, so the finaliser cannot meet an uninitialised
    // Box. The callers have already made sure that the class has a record.
    Box* b = new (mem) Box{Box::kMagic, cls, nullptr, nullptr};
    PushClassRecord(L, cls);
    lua_getfield(L, -1, "meta");
    lua_setmetatable(L, -3);
    lua_pop(L, 1);
    return b;
}
}  // namespace

void PushShared(lua_State* L, ClassInfo* cls, std::shared_ptr<void> ptr) {
    void* raw = ptr.get();
    PushRegistryTable(L, kObjectsKey, "v");
    if (lua_rawgetp(L, -1, raw) == LUA_TUSERDATA) {
        Box* b = ToBox(L, -1);
        // The cached box is reused only if its class is the requested one or derives from it. One
        // pushed earlier as a base lacks the derived methods, so a new box is made and takes over
        // the cache entry. A finalised box fails ToBox and is replaced likewise.
        if (b && b->raw == raw && (b->cls == cls || DerivesFrom(b->cls, cls))) {
            lua_remove(L, -2);
            return;
        }
    }
    lua_pop(L, 1);
    if (PushClassRecord(L, cls) != LUA_TTABLE) {
        lua_pop(L, 2);
        throw std::logic_error("type not bound in this state: " + cls->name);
    }
    lua_pop(L, 1);
    Box* b = NewBox(L, cls, 0);
    b->ptr = std::move(ptr);
    b->raw = raw;
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, raw);
    lua_remove(L, -2);
}

void PushValue(lua_State* L, ClassInfo* cls, const void* value) {
    if (PushClassRecord(L, cls) != LUA_TTABLE) {
        lua_pop(L, 1);
        throw std::logic_error("type not bound in this state: " + cls->name);
    }
    lua_pop(L, 1);
    Box* b = NewBox(L, cls, cls->valueSize);
    // Rounds up to the next aligned address after the Box: with an alignment of 16, an address
    // ending in 0x28 moves to 0x30. NewBox reserved one extra alignment unit for this shift.
    auto addr = reinterpret_cast<uintptr_t>(b + 1);
    addr = (addr + alignof(std::max_align_t) - 1) & ~(uintptr_t)(alignof(std::max_align_t) - 1);
    cls->copyValue(reinterpret_cast<void*>(addr), value);
    // Set only once the copy exists, so if copyValue throws, the finaliser does not destroy a
    // value that was never built.
    b->raw = reinterpret_cast<void*>(addr);
}

void PushFunction(lua_State* L, FunctionEntry entry, lua_CFunction dispatcher) {
    entry.dispatcher = dispatcher ? dispatcher : &Dispatch;
    void* mem = lua_newuserdata(L, sizeof(FunctionCell));
    new (mem) FunctionCell{FunctionCell::kMagic, std::move(entry)};
    if (luaL_newmetatable(L, kFnMetaKey)) {
        lua_pushcfunction(L, FunctionGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, static_cast<FunctionCell*>(mem)->entry.dispatcher, 1);
}

bool AddOverloads(lua_State* L, int idx, std::vector<Overload>& more) {
    lua_CFunction cf = lua_tocfunction(L, idx);
    if (!cf || !lua_getupvalue(L, idx, 1)) return false;
    auto* cell = ToCell<FunctionCell>(L, -1);
    lua_pop(L, 1);
    // The closure must run the very dispatcher its entry names; another C function that merely
    // holds such a cell as its first upvalue is refused.
    if (!cell || cell->entry.dispatcher != cf) return false;
    FunctionEntry* fe = &cell->entry;
    // New overloads go in front and are therefore tried first: adding {b, c} to {a} gives {b, c,
    // a}.
    fe->overloads.insert(fe->overloads.begin(), std::make_move_iterator(more.begin()),
                         std::make_move_iterator(more.end()));
    return true;
}

void PushEventProxy(lua_State* L, EventProxy proxy) {
    void* mem = lua_newuserdata(L, sizeof(EventCell));
    new (mem) EventCell{EventCell::kMagic, std::move(proxy)};
    // True only the first time in a state, so the metatable and its Add and Remove methods are
    // built once and shared by all event proxies.
    if (luaL_newmetatable(L, kEventMetaKey)) {
        lua_pushcfunction(L, EventGc);
        lua_setfield(L, -2, "__gc");
        lua_newtable(L);
        lua_pushcfunction(L, EventAdd);
        lua_setfield(L, -2, "Add");
        lua_pushcfunction(L, EventRemove);
        lua_setfield(L, -2, "Remove");
        lua_setfield(L, -2, "__index");
    }
    lua_setmetatable(L, -2);
}

// Adds to the table if it already exists, so a repeated name takes the last value given.
void Enum(LuaEnv& env, const std::string& fullName, std::initializer_list<std::pair<const char*, lua_Integer>> values) {
    StateLock lock(env.core().get());
    lua_State* L = env.L();
    PushNamespaceTable(L, fullName);
    for (auto& [k, v] : values) {
        lua_pushinteger(L, v);
        lua_setfield(L, -2, k);
    }
    lua_pop(L, 1);
}

}  // namespace Engine::Lua
