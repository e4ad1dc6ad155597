/*
 * Moves values between C++ and the Lua stack through specialisations of Stack<T> chosen at compile
 * time: Push puts a value on top, Get converts the value at an index and Is asks whether that
 * value would suit. Containers, optionals and callbacks build on the Stack of their element types.
 * Host objects cross as boxes that carry a ClassInfo, which Get compares with the wanted class
 * before it walks the bases. CallFunction uses the same conversions the other way round, pushing
 * arguments and reading results under the state's lock.
 */
#pragma once
// Conversions between host values and Lua values, and the boxes that hold host objects.
#include <algorithm>
#include <any>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/StringFormat.h"
#include "platform/lua/LuaEnv.h"

namespace Engine::Lua {

// A conversion failure of one argument; the binder adds the argument number and function name.
class ArgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sequences are read entry by entry up to their length (#, which a table with a far border can
// make huge): storage is reserved for at most this many entries up front and grows with the
// entries really read; a missing entry before the length is an error.
inline constexpr size_t kSequenceReserve = 256;
// The index counts from one, so the message names the entry as the script would write it.
inline std::string MissingElementMessage(size_t i) {
    return "element " + std::to_string(i) + " is missing (a sequence has no holes)";
}

// ---------------------------------------------------------------- class descriptions

struct ClassInfo {
    std::string name;  // "Quendal.FP"
    bool isValue = false;
    size_t valueSize = 0;
    void (*destroyValue)(void*) = nullptr;
    void (*copyValue)(void* dst, const void* src) = nullptr;
    // When null, the class has no destroyed state and the checks before an object is handed out
    // are skipped.
    bool (*alive)(const void*) = nullptr;  // objects that can be destroyed while referenced
    // Both casts are stored as functions because a base part can lie at another address than the
    // whole object under multiple inheritance; reusing the same void pointer would then point at
    // the wrong part.
    struct Base {
        ClassInfo* cls;
        void* (*upcast)(void*);
        std::shared_ptr<void> (*upcastShared)(const std::shared_ptr<void>&);
    };
    std::vector<Base> bases;
};

// Finds a class by its runtime type, where ClassOf needs the type at compile time. Pushing a
// shared pointer relies on null for a type that is not bound.
ClassInfo* FindClass(std::type_index t);
void RegisterClassInfo(std::type_index t, ClassInfo* cls);

// One slot per type, returned by reference so that it can be filled in, and null until then. T
// must come without const: ClassOf<const X> would be a different slot that stays null, which is
// why the callers strip it first.
template <class T>
ClassInfo*& ClassOf() {
    static ClassInfo* cls = nullptr;
    return cls;
}

// Marks a type as a value type (copied into Lua, no identity).
template <class T>
struct IsValueClass : std::false_type {};

// The userdata layout of a host object. Value objects are stored right after the box.
struct Box {
    static constexpr uint64_t kMagic = 0x56414e544f52424fULL;
    uint64_t magic;
    ClassInfo* cls;
    // Where this is empty, Stack<std::shared_ptr<T>>::Get refuses the box, because there is no
    // ownership to share.
    std::shared_ptr<void> ptr;  // reference objects
    // The address as seen by the class in cls. A caller that wants a base class has to upcast it
    // first.
    void* raw;                  // the object itself
};

// Callers take null to mean that the value is no host object, and raise the type error themselves.
Box* ToBox(lua_State* L, int idx);
// Walks the bases of `from` to `to`; nullptr when unrelated.
void* UpcastRaw(ClassInfo* from, ClassInfo* to, void* p);
std::shared_ptr<void> UpcastShared(ClassInfo* from, ClassInfo* to, const std::shared_ptr<void>& p);
bool DerivesFrom(ClassInfo* from, ClassInfo* to);
[[noreturn]] void ThrowTypeError(lua_State* L, int idx, const char* expected);
std::string TypeNameAt(lua_State* L, int idx);

// Pushes a reference object (same object, same Lua value within a state).
void PushShared(lua_State* L, ClassInfo* cls, std::shared_ptr<void> ptr);
// Pushes a copy of a value object.
void PushValue(lua_State* L, ClassInfo* cls, const void* value);

// An unbound type is a mistake in the host's bindings and not in the script's argument, so it
// throws logic_error instead of ArgError.
template <class T>
ClassInfo* RequireClass() {
    ClassInfo* c = ClassOf<T>();
    if (!c) throw std::logic_error(std::string("type not bound for scripts: ") + typeid(T).name());
    return c;
}

// Returns a borrowed pointer that shares no ownership, so it must not be kept longer than the
// object. An exact class match uses the stored address, and anything else has to be reachable
// through the bases. The type is tested before the destroyed state, so a wrong class is reported
// as such even when the object is also gone.
template <class T>
T* GetObjectPtr(lua_State* L, int idx) {
    ClassInfo* want = RequireClass<T>();
    Box* b = ToBox(L, idx);
    if (!b) ThrowTypeError(L, idx, want->name.c_str());
    void* p = b->cls == want ? b->raw : UpcastRaw(b->cls, want, b->raw);
    if (!p) ThrowTypeError(L, idx, want->name.c_str());
    // The check gets raw and not p, because it belongs to the box's own class and expects that
    // class's address.
    if (b->cls->alive && !b->cls->alive(b->raw))
        throw ArgError("this " + b->cls->name +
                       " has been destroyed and can no longer be used");
    return static_cast<T*>(p);
}

// ---------------------------------------------------------------- wrappers

// An out parameter: not taken from the arguments, returned as an extra result.
template <class T>
struct Out {
    // Value-initialised, so a number that the host function never assigns is returned as zero and
    // not as garbage.
    T value{};
    Out& operator=(const T& v) { value = v; return *this; }
    // Lets the wrapper be passed straight to host code that takes a T&, which then writes into
    // value.
    operator T&() { return value; }
};
// A ref parameter: taken from the arguments and returned as an extra result.
template <class T>
struct Ref {
    T value{};
    Ref& operator=(const T& v) { value = v; return *this; }
    operator T&() { return value; }
};
// The remaining arguments of the call.
template <class T>
struct Varargs {
    std::vector<T> values;
};

// A Lua table kept by identity.
class LuaTable {
public:
    // The form that Stack<LuaTable>::Get returns for nil or an absent argument.
    LuaTable() = default;
    explicit LuaTable(LuaRef ref) : _ref(std::move(ref)) {}
    const LuaRef& ref() const { return _ref; }
    bool valid() const { return _ref.valid(); }
    explicit operator bool() const { return valid(); }

private:
    LuaRef _ref;
};

// ---------------------------------------------------------------- Stack<T>

template <class T, class Enable = void>
struct Stack;

// Strips references and const, so that const std::string& and std::string pick the same
// specialisation.
template <class T>
using Bare = std::remove_cvref_t<T>;

template <class T>
void Push(lua_State* L, T&& v) {
    Stack<Bare<T>>::Push(L, std::forward<T>(v));
}

// decltype(auto) keeps the reference that bound value classes return; plain auto would hand out a
// copy of the object in the box.
template <class T>
decltype(auto) Get(lua_State* L, int idx) {
    return Stack<Bare<T>>::Get(L, idx);
}

template <>
struct Stack<bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static bool Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t == LUA_TBOOLEAN) return lua_toboolean(L, idx);
        // An absent argument has type -1 and nil has type 0, so this one comparison covers both.
        // The same test is used throughout the conversions below.
        if (t <= LUA_TNIL) return false;
        ThrowTypeError(L, idx, "boolean");
    }
    // Boolean is type 1, so this accepts absent, nil and boolean, just what Get accepts. Numbers
    // and strings are refused although Lua treats them as true.
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) <= LUA_TBOOLEAN; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    // A 64-bit unsigned value crosses as its bit pattern.
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    // Accepts Lua integers and floats with a whole value: 3.0 reads as 3, while 3.5 throws. The
    // string "3" is refused, since the type itself is tested and Lua's own coercion is not used.
    static T Get(lua_State* L, int idx) {
        lua_Integer i;
        if (lua_isinteger(L, idx)) {
            i = lua_tointeger(L, idx);
        } else if (lua_type(L, idx) == LUA_TNUMBER) {
            lua_Number n = lua_tonumber(L, idx);
            // Written as a negated equality so that NaN fails as well. The bounds are -2^63
            // inclusive and 2^63 exclusive, because 2^63 exists as a double but not as a 64-bit
            // integer, and casting it would be undefined. Infinities pass the floor test and are
            // stopped by the bounds.
            if (!(n == std::floor(n)) || n < -9.2233720368547758e18 || n >= 9.2233720368547758e18)
                throw ArgError("number has no integer representation");
            i = static_cast<lua_Integer>(n);
        } else {
            ThrowTypeError(L, idx, "integer");
        }
        // Narrower types are checked against their limits, so 300 or -1 for a uint8_t throws
        // instead of wrapping to 44 or 255. A signed 64-bit target holds every lua_Integer and
        // skips the check.
        if constexpr (sizeof(T) < sizeof(lua_Integer) || std::is_unsigned_v<T>) {
            if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
                return static_cast<T>(i);  // 64-bit unsigned: the bit pattern
            } else {
                if (i < static_cast<lua_Integer>(std::numeric_limits<T>::min()) ||
                    i > static_cast<lua_Integer>(std::numeric_limits<T>::max()))
                    throw ArgError("integer out of range");
            }
        }
        return static_cast<T>(i);
    }
    // Tests only that the number is whole. The range is left to Get, so 300 matches a uint8_t here
    // and throws there.
    static bool Is(lua_State* L, int idx) {
        if (lua_isinteger(L, idx)) return true;
        if (lua_type(L, idx) != LUA_TNUMBER) return false;
        lua_Number n = lua_tonumber(L, idx);
        return n == std::floor(n);
    }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static T Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER) ThrowTypeError(L, idx, "number");
        return static_cast<T>(lua_tonumber(L, idx));
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    // The range of the underlying type is enforced, but a number without a named enumerator passes
    // through.
    static T Get(lua_State* L, int idx) { return static_cast<T>(Stack<U>::Get(L, idx)); }
    static bool Is(lua_State* L, int idx) { return Stack<U>::Is(L, idx); }
};

template <>
struct Stack<std::string> {
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TSTRING) ThrowTypeError(L, idx, "string");
        size_t n;
        // The type test has to come first, because lua_tolstring would turn a number into a string
        // in place. Taking the length as well keeps zero bytes inside the string.
        const char* s = lua_tolstring(L, idx, &n);
        return std::string(s, n);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Stack<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    // The view points into Lua's own memory and copies nothing. It stays valid only while the
    // state still references that string, so a host function that stores the text needs a
    // std::string.
    static std::string_view Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TSTRING) ThrowTypeError(L, idx, "string");
        size_t n;
        const char* s = lua_tolstring(L, idx, &n);
        return std::string_view(s, n);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

// Byte arrays cross as Lua strings, every byte kept.
template <>
struct Stack<std::vector<std::uint8_t>> {
    static void Push(lua_State* L, const std::vector<std::uint8_t>& v) {
        // data() of an empty vector may be null, so an empty literal takes its place; with length
        // zero no byte is read.
        lua_pushlstring(L, v.empty() ? "" : reinterpret_cast<const char*>(v.data()), v.size());
    }
    static std::vector<std::uint8_t> Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TSTRING) ThrowTypeError(L, idx, "string");
        size_t n;
        const auto* s = reinterpret_cast<const std::uint8_t*>(lua_tolstring(L, idx, &n));
        return std::vector<std::uint8_t>(s, s + n);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Stack<const char*> {
    static void Push(lua_State* L, const char* v) {
        if (v) lua_pushstring(L, v);
        else lua_pushnil(L);
    }
};

template <size_t N>
struct Stack<char[N]> {
    // String literals land here, because Bare keeps the array type: "abc" is a char[4] and not a
    // const char*.
    static void Push(lua_State* L, const char* v) { lua_pushstring(L, v); }
};

template <>
struct Stack<std::nullptr_t> {
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
};

template <>
struct Stack<LuaRef> {
    static void Push(lua_State* L, const LuaRef& r) { r.Push(L); }
    static LuaRef Get(lua_State* L, int idx) { return LuaRef(L, idx); }
    // Any value can be referenced, so every index matches, nil included.
    static bool Is(lua_State*, int) { return true; }
};

template <>
struct Stack<LuaTable> {
    static void Push(lua_State* L, const LuaTable& t) { t.ref().Push(L); }
    static LuaTable Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL) return {};
        if (t != LUA_TTABLE) ThrowTypeError(L, idx, "table");
        return LuaTable(LuaRef(L, idx));
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE || lua_type(L, idx) <= LUA_TNIL; }
};

// A host slot for any script value (a std::any that holds a LuaRef); other contents read as nil.
template <>
struct Stack<std::any> {
    static void Push(lua_State* L, const std::any& a) {
        // The pointer form of any_cast gives null for an empty any or another content type, where
        // the reference form would throw.
        if (auto* r = std::any_cast<LuaRef>(&a)) r->Push(L);
        else lua_pushnil(L);
    }
    static std::any Get(lua_State* L, int idx) {
        // Nil becomes an empty any and not a reference to nil, so has_value() tells the host
        // whether the script gave something. Push turns the empty any back into nil.
        if (lua_type(L, idx) <= LUA_TNIL) return {};
        return LuaRef(L, idx);
    }
    static bool Is(lua_State*, int) { return true; }
};

// Any script value as a formatting argument (nil, boolean, integer, number, string; others by name).
template <>
struct Stack<Engine::FormatArg> {
    static Engine::FormatArg Get(lua_State* L, int idx) {
        switch (lua_type(L, idx)) {
            case LUA_TNIL:
            case LUA_TNONE: return {};
            case LUA_TBOOLEAN: return Engine::FormatArg(static_cast<bool>(lua_toboolean(L, idx)));
            case LUA_TNUMBER:
                // Integers and floats stay apart: 3 arrives as a long long and 3.0 as a double.
                if (lua_isinteger(L, idx)) return Engine::FormatArg(static_cast<long long>(lua_tointeger(L, idx)));
                return Engine::FormatArg(static_cast<double>(lua_tonumber(L, idx)));
            case LUA_TSTRING: {
                size_t n;
                const char* s = lua_tolstring(L, idx, &n);
                return Engine::FormatArg(std::string(s, n));
            }
            default: return Engine::FormatArg(TypeNameAt(L, idx));
        }
    }
    static bool Is(lua_State*, int) { return true; }
};

template <class T>
struct Stack<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v) Stack<T>::Push(L, *v);
        else lua_pushnil(L);
    }
    static std::optional<T> Get(lua_State* L, int idx) {
        // Nil is caught before T sees it, so an optional bool can tell nil from false, which a
        // plain bool reads as the same.
        if (lua_type(L, idx) <= LUA_TNIL) return std::nullopt;
        return Stack<T>::Get(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) <= LUA_TNIL || Stack<T>::Is(L, idx); }
};

template <class T>
struct Stack<std::vector<T>> {
    static void Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        lua_Integer i = 1;
        for (const auto& x : v) {
            Stack<T>::Push(L, x);
            // lua_rawseti pops the element it stores, so the table is back on top for the next
            // round. Indices start at one, as Lua sequences do.
            lua_rawseti(L, -2, i++);
        }
    }
    // Nil reads as an empty vector. Each entry is pushed, converted at the top and popped again,
    // so nested sequences work by recursion and the stack keeps its height on the paths that
    // return a result.
    static std::vector<T> Get(lua_State* L, int idx) {
        if (lua_type(L, idx) <= LUA_TNIL) return {};
        if (lua_type(L, idx) != LUA_TTABLE) ThrowTypeError(L, idx, "table");
        // Made absolute because each entry pushed below would shift a negative index: a table at
        // -1 sits at -2 once an entry lies on top.
        idx = lua_absindex(L, idx);
        size_t n = lua_rawlen(L, idx);
        std::vector<T> out;
        out.reserve(std::min(n, kSequenceReserve));
        for (size_t i = 1; i <= n; ++i) {
            if (lua_rawgeti(L, idx, static_cast<lua_Integer>(i)) == LUA_TNIL) {
                lua_pop(L, 1);
                throw ArgError(MissingElementMessage(i));
            }
            // The entry is popped before the error goes on, and its index is put in front. Nested
            // sequences chain these, as in "element 2: element 3: integer out of range".
            try {
                out.push_back(Stack<T>::Get(L, -1));
            } catch (const ArgError& e) {
                lua_pop(L, 1);
                throw ArgError("element " + std::to_string(i) + ": " + e.what());
            }
            lua_pop(L, 1);
        }
        return out;
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE || lua_type(L, idx) <= LUA_TNIL; }
};

// Shared by the ordered and unordered maps. Keys and values each go through their own Stack, so
// one entry that does not convert fails the whole map.
template <class M>
struct MapStack {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    static void Push(lua_State* L, const M& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            Stack<K>::Push(L, k);
            Stack<V>::Push(L, v);
            // Pops the key and the value. The table lies below both, hence -3.
            lua_rawset(L, -3);
        }
    }
    static M Get(lua_State* L, int idx) {
        if (lua_type(L, idx) <= LUA_TNIL) return {};
        if (lua_type(L, idx) != LUA_TTABLE) ThrowTypeError(L, idx, "table");
        idx = lua_absindex(L, idx);
        M out;
        // lua_next replaces the key on top with the next pair, and nil asks for the first one. At
        // the end it pops the last key and pushes nothing, which leaves the stack level.
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            try {
                out.emplace(Stack<K>::Get(L, -2), Stack<V>::Get(L, -1));
            } catch (...) {
                // Both the key and the value are still on the stack here, and the key would
                // otherwise be left behind.
                lua_pop(L, 2);
                throw;
            }
            // Only the value goes, since lua_next needs the key to continue. Reading the key must
            // not change it in place, which is one more reason why the string conversion tests the
            // type before it calls lua_tolstring.
            lua_pop(L, 1);
        }
        return out;
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE || lua_type(L, idx) <= LUA_TNIL; }
};
template <class K, class V>
struct Stack<std::map<K, V>> : MapStack<std::map<K, V>> {};
template <class K, class V>
struct Stack<std::unordered_map<K, V>> : MapStack<std::unordered_map<K, V>> {};

template <class... T>
struct Stack<std::tuple<T...>> {
    // Leaves one Lua value per element for simple element types, not a table. The fold runs left
    // to right, so the first element lies deepest and becomes the first result.
    static void Push(lua_State* L, const std::tuple<T...>& t) {
        std::apply([L](const auto&... x) { (Stack<Bare<decltype(x)>>::Push(L, x), ...); }, t);
    }
    static constexpr int count = sizeof...(T);
};

// Reference objects through shared ownership.
template <class T>
struct Stack<std::shared_ptr<T>> {
    using U = std::remove_const_t<T>;
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        if (!p) {
            lua_pushnil(L);
            return;
        }
        // The declared type has to be bound even if the object is then pushed as a derived class.
        ClassInfo* cls = RequireClass<U>();
        // A box has no place for constness, so it is dropped here; the class lookup uses the bare
        // type for the same reason.
        std::shared_ptr<void> vp = std::const_pointer_cast<U>(p);
        if constexpr (std::is_polymorphic_v<U>) {
            // Push as the most derived bound class, so the same object is one Lua value.
            const U& object = *p;
            // typeid on a reference to a polymorphic object gives its runtime type. Only that
            // exact type is looked up: if it is not bound, the object goes out as its declared
            // class, even when a class between the two is bound.
            if (ClassInfo* dyn = FindClass(typeid(object)); dyn && dyn != cls) {
                // dynamic_cast<void*> gives the start of the complete object, which differs from
                // p.get() when U is, for example, its second base. The aliasing constructor points
                // there while sharing ownership with vp, so the count stays common.
                std::shared_ptr<void> most(vp, dynamic_cast<void*>(const_cast<U*>(p.get())));
                PushShared(L, dyn, std::move(most));
                return;
            }
        }
        PushShared(L, cls, std::move(vp));
    }
    // Nil reads as a null pointer. The result shares ownership with the box, so the host may keep
    // the object after the script has dropped its own reference.
    static std::shared_ptr<T> Get(lua_State* L, int idx) {
        if (lua_type(L, idx) <= LUA_TNIL) return nullptr;
        ClassInfo* want = RequireClass<U>();
        Box* b = ToBox(L, idx);
        if (!b || !b->ptr) ThrowTypeError(L, idx, want->name.c_str());
        if (b->cls->alive && !b->cls->alive(b->raw))
            throw ArgError("this " + b->cls->name +
                           " has been destroyed and can no longer be used");
        // A plain static cast is right only for the exact class. For a base, the void pointer has
        // to pass through UpcastShared first, which can adjust the address.
        if (b->cls == want) return std::static_pointer_cast<U>(b->ptr);
        auto up = UpcastShared(b->cls, want, b->ptr);
        if (!up) ThrowTypeError(L, idx, want->name.c_str());
        return std::static_pointer_cast<U>(up);
    }
    // Does not ask whether the object was destroyed. Such an object still matches here, and Get
    // then reports the reason.
    static bool Is(lua_State* L, int idx) {
        if (lua_type(L, idx) <= LUA_TNIL) return true;
        Box* b = ToBox(L, idx);
        return b && b->ptr && (b->cls == ClassOf<U>() || DerivesFrom(b->cls, ClassOf<U>()));
    }
};

// A weak reference: nil once its object is gone (or, for objects that know it, destroyed).
template <class T>
struct Stack<std::weak_ptr<T>> {
    static void Push(lua_State* L, const std::weak_ptr<T>& w) {
        // The lock holds the object until it has been pushed, so it cannot vanish between the
        // alive check and the push.
        auto p = w.lock();
        if constexpr (requires { p->IsAlive(); })
            if (p && !p->IsAlive()) p = nullptr;
        Stack<std::shared_ptr<T>>::Push(L, p);
    }
    // The shared pointer made on the way is dropped on return, so the host does not keep the
    // object alive.
    static std::weak_ptr<T> Get(lua_State* L, int idx) { return Stack<std::shared_ptr<T>>::Get(L, idx); }
    static bool Is(lua_State* L, int idx) { return Stack<std::shared_ptr<T>>::Is(L, idx); }
};

// Bound classes by value (value types) or by pointer.
template <class T>
struct Stack<T, std::enable_if_t<std::is_class_v<T> && IsValueClass<T>::value>> {
    static void Push(lua_State* L, const T& v) { PushValue(L, RequireClass<T>(), &v); }
    // Returns the object inside the box, so changes made through the reference are seen by the
    // script. Callers that need a value of their own must copy it.
    static T& Get(lua_State* L, int idx) { return *GetObjectPtr<T>(L, idx); }
    static bool Is(lua_State* L, int idx) {
        Box* b = ToBox(L, idx);
        return b && (b->cls == ClassOf<T>() || DerivesFrom(b->cls, ClassOf<T>()));
    }
};

template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
    using U = std::remove_const_t<T>;
    static void Push(lua_State* L, T* p) {
        if (!p) {
            lua_pushnil(L);
            return;
        }
        // An object that knows its owner is pushed through that owner, so Lua shares its lifetime.
        // It must already be held by a shared_ptr, otherwise shared_from_this throws. Value
        // classes without an owner are copied instead.
        if constexpr (requires { p->shared_from_this(); }) {
            Stack<std::shared_ptr<T>>::Push(L, std::static_pointer_cast<T>(p->shared_from_this()));
        } else if constexpr (IsValueClass<U>::value) {
            Stack<U>::Push(L, *p);
        } else {
            // The condition depends on T, so it fails only when this branch is really instantiated
            // and not whenever the header is included.
            static_assert(sizeof(T) == 0, "push reference objects as std::shared_ptr");
        }
    }
    static T* Get(lua_State* L, int idx) {
        if (lua_type(L, idx) <= LUA_TNIL) return nullptr;
        return GetObjectPtr<U>(L, idx);
    }
    static bool Is(lua_State* L, int idx) {
        if (lua_type(L, idx) <= LUA_TNIL) return true;
        Box* b = ToBox(L, idx);
        return b && (b->cls == ClassOf<U>() || DerivesFrom(b->cls, ClassOf<U>()));
    }
};

// Calls a script function from the host under its state's lock, with the arguments converted;
// R is void, one value type, or std::vector<LuaRef> for all results. Errors throw LuaException.
template <class R, class... A>
R CallFunction(const LuaRef& fn, const A&... args) {
    // Declared before the lock and therefore destroyed after it, so the lock is released while
    // core still exists.
    auto core = fn.core();
    if (!core || !core->L) throw LuaException("the script state is closed", "");
    StateLock lock(core.get(), StateLock::ScriptCall);
    lua_State* L = core->L;
    DrainPendingReleases(core.get());
    int base = lua_gettop(L);
    // Every path leaves the stack as it was, a failed argument conversion too.
    struct Restore {
        lua_State* s;
        int b;
        ~Restore() { lua_settop(s, b); }
    } restore{L, base};
    // Lua's push functions do not grow the stack themselves, so the room has to be there before
    // the function and its arguments go on.
    ReserveCallStack(L, static_cast<int>(sizeof...(A)));
    fn.Push(L);
    (Stack<Bare<A>>::Push(L, args), ...);
    constexpr bool all = std::is_same_v<R, std::vector<LuaRef>>;
    // A void call discards the results, a single result is filled up with nil if the script
    // returns none, and LUA_MULTRET keeps them all.
    ProtectedCall(L, sizeof...(A), all ? LUA_MULTRET : (std::is_void_v<R> ? 0 : 1));
    if constexpr (all) {
        std::vector<LuaRef> out;
        // The results take the place of the function and its arguments, so they start right above
        // base: with base 4, three results lie at 5 to 7.
        for (int i = base + 1; i <= lua_gettop(L); ++i) out.emplace_back(L, i);
        return out;
    } else if constexpr (!std::is_void_v<R>) {
        // Builds the result before Restore clears the stack. For a bound value class, Get only
        // refers to the object in the box, which Lua may collect once its slot is gone.
        return R(Stack<Bare<R>>::Get(L, -1));
    }
}

// Script functions as host callbacks.
template <class R, class... A>
struct Stack<std::function<R(A...)>> {
    static std::function<R(A...)> Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL) return {};
        if (t != LUA_TFUNCTION) ThrowTypeError(L, idx, "function");
        LuaRef fn(L, idx);
        // The reference is captured by value, so the callback stays usable after the argument has
        // left the stack. Each call goes through CallFunction, which takes the lock again and
        // throws LuaException once the state is closed.
        return [fn](A... args) -> R { return CallFunction<R, Bare<A>...>(fn, args...); };
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TFUNCTION || lua_type(L, idx) <= LUA_TNIL; }
    static void Push(lua_State* L, const std::function<R(A...)>& f);  // defined in Binder.h
};

}  // namespace Engine::Lua
