#pragma once
// Binding host types to Lua: classes (reference and value), methods with overloads, static
// members, fields and properties, out/ref parameters as extra results, events, enums and
// operators. Calls are guarded: host exceptions become Lua errors with their exact message and
// never unwind through Lua, and Lua errors are raised only once no host object is alive.
//
// A folder's bindings are one function that first requires the bindings it builds on
// (Require, LuaEnv.h), then binds one line per member: Method, Static and Meta take member or
// function pointers (a lambda where the member is overloaded or needs adapting, the object its
// first parameter), Property a getter and a setter (a same-name pair from one overload set),
// Field and StaticField data members and statics (atomics read and written whole), Event an
// event. Extension binds an extension class's members; Extending adds forms to another
// folder's overload sets.
#include <array>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <functional>
#include <new>
#include <utility>

#include "platform/engine/Event.h"
#include "platform/lua/Stack.h"

namespace Engine::Lua {

// ---------------------------------------------------------------- parameter kinds

template <class T>
struct IsOutWrapper : std::false_type {};
template <class T>
struct IsOutWrapper<Out<T>> : std::true_type {};
template <class T>
struct IsRefWrapper : std::false_type {};
template <class T>
struct IsRefWrapper<Ref<T>> : std::true_type {};
template <class T>
struct IsVarargs : std::false_type {};
template <class T>
struct IsVarargs<Varargs<T>> : std::true_type {};

template <class T>
concept HasStackGet = requires(lua_State* L) { Stack<T>::Get(L, 1); };

template <class T>
struct IsAtomic : std::false_type {};
template <class T>
struct IsAtomic<std::atomic<T>> : std::true_type {};

// The object a method is called on.
template <class C>
struct Self {};
template <class T>
struct IsSelf : std::false_type {};
template <class C>
struct IsSelf<Self<C>> : std::true_type {};

// An object that lives as long as the process, as a script object that does not own it.
template <class T>
std::shared_ptr<T> Unowned(T& t) {
    return std::shared_ptr<T>(std::shared_ptr<void>{}, &t);
}

// Returned by raw functions `(lua_State*) -> Pushed`: the number of values they pushed.
struct Pushed {
    int n;
};

template <class P>
constexpr bool IsPlainOut =
    std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> && HasStackGet<Bare<P>> &&
    !IsRefWrapper<Bare<P>>::value && !IsOutWrapper<Bare<P>>::value && !IsVarargs<Bare<P>>::value;

// Arity of a parameter in Lua arguments: 0 (out, state), 1, or -1 (the rest).
template <class P>
constexpr int LuaArity() {
    using B = Bare<P>;
    if constexpr (std::is_same_v<B, lua_State*>) return 0;
    else if constexpr (IsOutWrapper<B>::value || IsPlainOut<P>) return 0;
    else if constexpr (IsVarargs<B>::value) return -1;
    else return 1;
}
template <class P>
constexpr bool ReturnsOut() {
    using B = Bare<P>;
    return IsOutWrapper<B>::value || IsRefWrapper<B>::value || IsPlainOut<P>;
}
template <class P>
constexpr bool IsOptionalParam() {
    using B = Bare<P>;
    if constexpr (requires { typename B::value_type; })
        return std::is_same_v<B, std::optional<typename B::value_type>>;
    else
        return false;
}

[[noreturn]] void ThrowBadArgument(int index, const std::string& why);

template <class P, class Enable = void>
struct Arg;

// Arguments are converted by constructors kept out of line: one copy per parameter type, not
// one per bound function.

// Integers and numbers, converted in line when the value is of the type asked for.
template <class T>
constexpr bool IsInlineNumber = (std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_floating_point_v<T>;

template <class P>
    requires(LuaArity<P>() == 1 && IsInlineNumber<Bare<P>>)
struct Arg<P> {
    using T = Bare<P>;
    T v;
    [[gnu::always_inline]] Arg(lua_State* L, int idx) {
        if constexpr (std::is_integral_v<T>) {
            if (lua_isinteger(L, idx)) {
                lua_Integer i = lua_tointeger(L, idx);
                if constexpr (sizeof(T) < sizeof(lua_Integer)) {
                    if (i >= static_cast<lua_Integer>(std::numeric_limits<T>::min()) &&
                        i <= static_cast<lua_Integer>(std::numeric_limits<T>::max())) {
                        v = static_cast<T>(i);
                        return;
                    }
                } else {
                    v = static_cast<T>(i);
                    return;
                }
            }
        } else {
            if (lua_type(L, idx) == LUA_TNUMBER) {
                v = static_cast<T>(lua_tonumber(L, idx));
                return;
            }
        }
        v = Slow(L, idx);
    }
    // Floats with an integer value, out-of-range values and the errors.
    [[gnu::noinline]] static T Slow(lua_State* L, int idx) {
        try {
            return Stack<T>::Get(L, idx);
        } catch (const ArgError& e) {
            ThrowBadArgument(idx, e.what());
        }
    }
    T& get() { return v; }
    void PushOut(lua_State*) {}
};

// An argument converted by its Stack.
template <class P>
    requires(LuaArity<P>() == 1 && HasStackGet<Bare<P>> && !IsRefWrapper<Bare<P>>::value && !IsInlineNumber<Bare<P>>)
struct Arg<P> {
    using G = decltype(Stack<Bare<P>>::Get(std::declval<lua_State*>(), 0));
    std::conditional_t<std::is_reference_v<G>, std::remove_reference_t<G>*, Bare<G>> v;
    [[gnu::noinline]] Arg(lua_State* L, int idx) {
        try {
            if constexpr (std::is_reference_v<G>) v = &Stack<Bare<P>>::Get(L, idx);
            else v = Stack<Bare<P>>::Get(L, idx);
        } catch (const ArgError& e) {
            ThrowBadArgument(idx, e.what());
        }
    }
    decltype(auto) get() {
        if constexpr (std::is_reference_v<G>) return (*v);
        else return (v);
    }
    void PushOut(lua_State*) {}
};

// A bound reference object taken by reference or pointer.
template <class P>
    requires(LuaArity<P>() == 1 && !HasStackGet<Bare<P>> && std::is_class_v<Bare<P>> && !IsSelf<Bare<P>>::value &&
             !IsRefWrapper<Bare<P>>::value && !IsOutWrapper<Bare<P>>::value && !IsVarargs<Bare<P>>::value)
struct Arg<P> {
    Bare<P>* v;
    [[gnu::noinline]] Arg(lua_State* L, int idx) {
        try {
            v = GetObjectPtr<Bare<P>>(L, idx);
        } catch (const ArgError& e) {
            ThrowBadArgument(idx, e.what());
        }
    }
    Bare<P>& get() { return *v; }
    void PushOut(lua_State*) {}
};

template <class C>
struct Arg<Self<C>> {
    C* v;
    [[gnu::noinline]] Arg(lua_State* L, int idx) {
        try {
            v = GetObjectPtr<std::remove_const_t<C>>(L, idx);
        } catch (const ArgError& e) {
            ThrowBadArgument(idx, e.what());
        }
    }
    C& get() { return *v; }
    void PushOut(lua_State*) {}
};

template <class P>
    requires(std::is_same_v<Bare<P>, lua_State*>)
struct Arg<P> {
    lua_State* v;
    Arg(lua_State* L, int) : v(L) {}
    lua_State* get() { return v; }
    void PushOut(lua_State*) {}
};

template <class P>
    requires(IsPlainOut<P>)
struct Arg<P> {
    Bare<P> v{};
    Arg(lua_State*, int) {}
    Bare<P>& get() { return v; }
    void PushOut(lua_State* L) { Stack<Bare<P>>::Push(L, v); }
};

template <class P>
    requires(IsOutWrapper<Bare<P>>::value)
struct Arg<P> {
    Bare<P> v{};
    Arg(lua_State*, int) {}
    Bare<P>& get() { return v; }
    void PushOut(lua_State* L) { Stack<Bare<decltype(v.value)>>::Push(L, v.value); }
};

template <class P>
    requires(IsRefWrapper<Bare<P>>::value)
struct Arg<P> {
    Bare<P> v{};
    [[gnu::noinline]] Arg(lua_State* L, int idx) {
        using T = Bare<decltype(v.value)>;
        try {
            if (lua_type(L, idx) > LUA_TNIL) v.value = Stack<T>::Get(L, idx);
        } catch (const ArgError& e) {
            ThrowBadArgument(idx, e.what());
        }
    }
    Bare<P>& get() { return v; }
    void PushOut(lua_State* L) { Stack<Bare<decltype(v.value)>>::Push(L, v.value); }
};

template <class P>
    requires(IsVarargs<Bare<P>>::value)
struct Arg<P> {
    Bare<P> v;
    Arg(lua_State* L, int idx) {
        using T = typename decltype(v.values)::value_type;
        int top = lua_gettop(L);
        for (int i = idx; i <= top; ++i) {
            try {
                v.values.push_back(Stack<T>::Get(L, i));
            } catch (const ArgError& e) {
                ThrowBadArgument(i, e.what());
            }
        }
    }
    Bare<P>& get() { return v; }
    void PushOut(lua_State*) {}
};

// ---------------------------------------------------------------- signatures

template <class M>
struct CallOperator;
template <class R, class L, class... A>
struct CallOperator<R (L::*)(A...) const> {
    using Ret = R;
    using Params = std::tuple<A...>;
};
template <class R, class L, class... A>
struct CallOperator<R (L::*)(A...)> {
    using Ret = R;
    using Params = std::tuple<A...>;
};
// Lambdas and function objects: their call operator without the object.
template <class F>
struct Signature : CallOperator<decltype(&F::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Ret = R;
    using Params = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
    using Ret = R;
    using Params = std::tuple<Self<C>, A...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> {
    using Ret = R;
    using Params = std::tuple<Self<const C>, A...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...) const> {};

template <class Tuple>
struct ParamInfo;
template <class... P>
struct ParamInfo<std::tuple<P...>> {
    static constexpr std::array<int, sizeof...(P) + 1> Offsets() {
        std::array<int, sizeof...(P) + 1> o{};
        int a[] = {LuaArity<P>()..., 0};
        for (size_t i = 0; i < sizeof...(P); ++i) o[i + 1] = o[i] + (a[i] < 0 ? 0 : a[i]);
        return o;
    }
    static constexpr bool hasVarargs = ((LuaArity<P>() < 0) || ... || false);
    static constexpr int maxArgs = hasVarargs ? 1 << 20 : Offsets()[sizeof...(P)];
    static constexpr int optionalTail() {
        bool opt[] = {IsOptionalParam<P>()..., false};
        int ar[] = {LuaArity<P>()..., 0};
        int n = 0;
        for (int i = static_cast<int>(sizeof...(P)) - 1; i >= 0; --i) {
            if (ar[i] == 0) continue;
            if (ar[i] < 0 || opt[i]) ++n;
            else break;
        }
        return n;
    }
    static constexpr int minArgs = Offsets()[sizeof...(P)] - (hasVarargs ? 0 : optionalTail());
    static constexpr int outs = (0 + ... + (ReturnsOut<P>() ? 1 : 0));
};

template <class T>
bool CheckArg(lua_State* L, int idx) {
    using B = Bare<T>;
    if constexpr (LuaArity<T>() != 1) return true;
    else if constexpr (IsRefWrapper<B>::value) return lua_type(L, idx) <= LUA_TNIL || Stack<Bare<decltype(B::value)>>::Is(L, idx);
    else if constexpr (requires { Stack<B>::Is(L, idx); }) return Stack<B>::Is(L, idx);
    else if constexpr (std::is_class_v<B>) {
        Box* b = ToBox(L, idx);
        return b && (b->cls == ClassOf<B>() || DerivesFrom(b->cls, ClassOf<B>()));
    } else return true;
}
template <class T>
struct SelfClass;
template <class C>
struct SelfClass<Self<C>> {
    using type = C;
};
template <class C>
bool CheckSelf(lua_State* L, int idx) {
    Box* b = ToBox(L, idx);
    using U = std::remove_const_t<C>;
    return b && (b->cls == ClassOf<U>() || DerivesFrom(b->cls, ClassOf<U>()));
}

template <class Q>
bool CheckOne(lua_State* L, int idx) {
    if constexpr (IsSelf<Bare<Q>>::value) {
        return CheckSelf<typename SelfClass<Bare<Q>>::type>(L, idx);
    } else {
        if (LuaArity<Q>() == 1 && idx > lua_gettop(L)) return IsOptionalParam<Q>();
        return CheckArg<Q>(L, idx);
    }
}

template <class Tuple>
struct Checker;
template <class... P>
struct Checker<std::tuple<P...>> {
    template <size_t... I>
    static bool Run([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
        [[maybe_unused]] constexpr auto off = ParamInfo<std::tuple<P...>>::Offsets();
        return (CheckOne<P>(L, first + off[I]) && ... && true);
    }
};

// Methods, getters and setters: a first parameter of the class (or of a base) is the object the
// member is called on (never an out parameter), as it is for member functions.
template <class T, class Params>
struct ObjectFirst {
    using type = Params;
};
template <class T, class P0, class... P>
    requires(std::is_class_v<Bare<P0>> && std::is_base_of_v<Bare<P0>, T>)
struct ObjectFirst<T, std::tuple<P0, P...>> {
    using type = std::tuple<Self<std::remove_reference_t<P0>>, P...>;
};
// A member function of a base is called on the object as the class itself, so the base need
// not be bound.
template <class T, class C, class... P>
    requires(std::is_base_of_v<std::remove_const_t<C>, T>)
struct ObjectFirst<T, std::tuple<Self<C>, P...>> {
    using type = std::tuple<Self<std::conditional_t<std::is_const_v<C>, const T, T>>, P...>;
};

// The converted arguments of one call, converted left to right (bases are initialised in order).
template <size_t I, class P>
struct ArgSlot {
    Arg<P> arg;
};
template <class Seq, class... P>
struct ArgPack;
template <size_t... I, class... P>
struct ArgPack<std::index_sequence<I...>, P...> : ArgSlot<I, P>... {
    ArgPack([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, [[maybe_unused]] const int* off)
        : ArgSlot<I, P>{Arg<P>(L, first + off[I])}... {}
};

template <class F, class... A>
decltype(auto) Call(F& f, A&&... a) {
    if constexpr (std::is_member_function_pointer_v<F>) return std::invoke(f, std::forward<A>(a)...);
    else return f(std::forward<A>(a)...);
}

template <class F, class R, class... P, size_t... I, class Pack>
int CallWith(lua_State* L, F& f, Pack& args, std::index_sequence<I...>) {
    int n = 0;
    if constexpr (std::is_void_v<R>) {
        Call(f, static_cast<ArgSlot<I, P>&>(args).arg.get()...);
    } else if constexpr (std::is_same_v<Bare<R>, Pushed>) {
        n = Call(f, static_cast<ArgSlot<I, P>&>(args).arg.get()...).n;
    } else if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<Bare<R>> && !HasStackGet<Bare<R>>) {
        // A bound object returned by reference (chaining): the object itself.
        Stack<std::remove_reference_t<R>*>::Push(L, &Call(f, static_cast<ArgSlot<I, P>&>(args).arg.get()...));
        n = 1;
    } else {
        decltype(auto) r = Call(f, static_cast<ArgSlot<I, P>&>(args).arg.get()...);
        Stack<Bare<R>>::Push(L, r);
        if constexpr (requires { Stack<Bare<R>>::count; }) n = Stack<Bare<R>>::count;
        else n = 1;
    }
    (static_cast<ArgSlot<I, P>&>(args).arg.PushOut(L), ...);
    return n + ParamInfo<std::tuple<P...>>::outs;
}

template <class F, class R, class... P, size_t... I>
[[gnu::always_inline]] inline int InvokeWith(lua_State* L, F& f, int first, std::index_sequence<I...> seq) {
    static constexpr auto off = ParamInfo<std::tuple<P...>>::Offsets();
    ArgPack<std::index_sequence<I...>, P...> args(L, first, off.data());
    return CallWith<F, R, P...>(L, f, args, seq);
}

template <class F, class R, class Params>
struct Invoker;
template <class F, class R, class... P>
struct Invoker<F, R, std::tuple<P...>> {
    [[gnu::always_inline]] static int Run(lua_State* L, F& f, int first) {
        return InvokeWith<F, R, P...>(L, f, first, std::index_sequence_for<P...>{});
    }
};

// Calls `f` with arguments from the stack starting at `first`; pushes the results.
template <class F, class Params>
[[gnu::always_inline]] inline int Invoke(lua_State* L, F& f, int first) {
    return Invoker<F, typename Signature<F>::Ret, Params>::Run(L, f, first);
}

// ---------------------------------------------------------------- function entries

// One form of a bound function. The callable is stored in place when it is small and trivially
// copyable (function and member pointers, most lambdas), on the heap otherwise.
struct Overload {
    int minArgs = 0, maxArgs = 0;
    bool (*check)(lua_State*, int first) = nullptr;
    int (*call)(lua_State*, int first, void* fn) = nullptr;

    Overload() = default;
    Overload(Overload&& o) noexcept { *this = std::move(o); }
    Overload& operator=(Overload&& o) noexcept;
    Overload(const Overload&) = delete;
    Overload& operator=(const Overload&) = delete;
    ~Overload();

    template <class F>
    void Store(F f) {
        if constexpr (sizeof(F) <= sizeof(_inline) && alignof(F) <= alignof(std::max_align_t) &&
                      std::is_trivially_copyable_v<F>) {
            new (_inline) F(std::move(f));
        } else {
            _heap = new F(std::move(f));
            _destroy = [](void* p) { delete static_cast<F*>(p); };
        }
    }
    void* fn() { return _heap ? _heap : static_cast<void*>(_inline); }

private:
    alignas(std::max_align_t) unsigned char _inline[32];
    void* _heap = nullptr;
    void (*_destroy)(void*) = nullptr;
};

struct FunctionEntry {
    std::string name;
    int firstArg = 1;  // 2 for constructors called through the class table
    std::vector<Overload> overloads;
    ClassInfo* self = nullptr;  // members: the first argument must be an object of this class
    lua_CFunction dispatcher = nullptr;  // the closure's C function
};

template <class Params>
bool CheckParams(lua_State* L, int first) {
    return Checker<Params>::Run(L, first, std::make_index_sequence<std::tuple_size_v<Params>>{});
}
template <class F, class Params>
int CallStored(lua_State* L, int first, void* fn) {
    return Invoke<F, Params>(L, *static_cast<F*>(fn), first);
}

template <class F, class Params = typename Signature<F>::Params>
Overload MakeOverload(F f) {
    Overload o;
    o.minArgs = ParamInfo<Params>::minArgs;
    o.maxArgs = ParamInfo<Params>::maxArgs;
    o.check = &CheckParams<Params>;
    o.call = &CallStored<F, Params>;
    o.Store(std::move(f));
    return o;
}

// A bound function's entry, the one upvalue of its closure. The mark is cleared when the cell is
// finalised (scripts can reach it through the debug library).
struct FunctionCell {
    static constexpr uint64_t kMagic = 0x56414e544f524645ULL;
    uint64_t magic;
    FunctionEntry entry;
};

// The dispatcher's parts. DispatchGuarded picks the overload and runs it; DispatchFailed, called
// inside the handler of what a bound function threw, pushes the message. Both return -1 with the
// message on the stack on failure.
int DispatchGuarded(lua_State* L, FunctionEntry* fe) noexcept;
int DispatchFailed(lua_State* L, const FunctionEntry* fe) noexcept;
[[noreturn]] void EntryGone(lua_State* L);

// A host call's entry and exit: the cell of the running closure, counted as a host call while
// it runs (finalisers of the binder's values wait for the count to drop), and the result, raised
// as the Lua error when negative.
[[gnu::always_inline]] inline FunctionCell* EnterHostCall(lua_State* L) {
    auto* cell = static_cast<FunctionCell*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (cell->magic != FunctionCell::kMagic) [[unlikely]] EntryGone(L);
    ++CoreOf(L)->hostCalls;
    return cell;
}
[[gnu::always_inline]] inline int LeaveHostCall(lua_State* L, int r) {
    StateCore* core = CoreOf(L);
    if (--core->hostCalls == 0 && !core->deferredReleases.empty()) [[unlikely]] RunDeferredReleases(L);
    if (r < 0) [[unlikely]] return lua_error(L);
    return r;
}

// The closure of a function bound with one form: that form is called straight away (forms added
// later go through the general dispatcher).
template <class F, class Params>
int DispatchSingle(lua_State* L) {
    FunctionEntry& fe = EnterHostCall(L)->entry;
    int r;
    if (fe.overloads.size() == 1) [[likely]] {
        try {
            r = Invoke<F, Params>(L, *static_cast<F*>(fe.overloads[0].fn()), 1);
        } catch (...) {
            r = DispatchFailed(L, &fe);
        }
    } else {
        r = DispatchGuarded(L, &fe);
    }
    return LeaveHostCall(L, r);
}

// Pushes a C closure that dispatches to the overloads (owned by the closure); `dispatcher` is
// the general one unless given.
void PushFunction(lua_State* L, FunctionEntry entry, lua_CFunction dispatcher = nullptr);
// Moves the overloads into the bound function at idx, tried before its own; false (and nothing
// moved) when the value there is no bound function.
bool AddOverloads(lua_State* L, int idx, std::vector<Overload>& more);
template <class... F>
void PushFunction(lua_State* L, std::string name, int firstArg, F... fs) {
    FunctionEntry e;
    e.name = std::move(name);
    e.firstArg = firstArg;
    (e.overloads.push_back(MakeOverload(std::move(fs))), ...);
    if constexpr (sizeof...(F) == 1) {
        if (firstArg == 1) {
            PushFunction(L, std::move(e), &DispatchSingle<F..., typename Signature<F...>::Params>);
            return;
        }
    }
    PushFunction(L, std::move(e));
}

template <class R, class... A>
void Stack<std::function<R(A...)>>::Push(lua_State* L, const std::function<R(A...)>& f) {
    if (!f) {
        lua_pushnil(L);
        return;
    }
    PushFunction(L, "function", 1, [f](A... a) -> R { return f(a...); });
}

// An `__eq` form for an operand of any other type: Lua calls `__eq` between any two userdata, and
// values of different types are not equal.
inline constexpr auto OtherTypeNotEqual = [](LuaRef, LuaRef) { return false; };

// ---------------------------------------------------------------- events

extern const char kLuaKeyKind;

// A script function taken as an event handler: called as the event's handlers are and keyed by
// the function value, so that removing the same function finds it.
template <class... A>
struct EventHandler {
    std::function<void(A...)> call;
    std::shared_ptr<const LuaRef> key;
};
template <class... A>
struct Stack<EventHandler<A...>> {
    static EventHandler<A...> Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TFUNCTION) ThrowTypeError(L, idx, "function");
        return {Stack<std::function<void(A...)>>::Get(L, idx), std::make_shared<const LuaRef>(L, idx)};
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TFUNCTION; }
};

template <class... A>
void AddHandler(Engine::Event<A...>& event, EventHandler<A...> handler) {
    event.Add(std::move(handler.call), std::move(handler.key), &kLuaKeyKind);
}
// Removes the handler most recently added with this function value; false when there is none.
template <class... A>
bool RemoveHandler(Engine::Event<A...>& event, const LuaRef& fn) {
    return event.RemoveIf(&kLuaKeyKind, [&](const std::shared_ptr<const void>& k) {
        return static_cast<const LuaRef*>(k.get())->RawEquals(fn);
    });
}

// An event as the scripts see it: `event:Add(fn)` and `event:Remove(fn)`, the function at
// index 2 of the call.
struct EventProxy {
    std::shared_ptr<void> owner;  // keeps the event's object alive
    std::function<void(lua_State*)> add;
    std::function<bool(lua_State*)> remove;
};
void PushEventProxy(lua_State* L, EventProxy proxy);

// `add` takes the handler into the event (by default its Add).
template <class... A, class AddFn>
EventProxy MakeEventProxy(std::shared_ptr<void> owner, Engine::Event<A...>* event, AddFn add) {
    EventProxy p;
    p.owner = std::move(owner);
    p.add = [add](lua_State* L) {
        try {
            add(Stack<EventHandler<A...>>::Get(L, 2));
        } catch (const ArgError& e) {
            ThrowBadArgument(2, e.what());
        }
    };
    p.remove = [event](lua_State* L) { return RemoveHandler(*event, LuaRef(L, 2)); };
    return p;
}
template <class... A>
EventProxy MakeEventProxy(std::shared_ptr<void> owner, Engine::Event<A...>* event) {
    return MakeEventProxy<A...>(std::move(owner), event,
                                [event](EventHandler<A...> h) { AddHandler(*event, std::move(h)); });
}

// ---------------------------------------------------------------- classes

// t[name] = top of the stack, without metamethods (t just below the value); pops the value.
inline void RawSetField(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, -3);
}

// Per-state tables of one class: instance metatable, methods, getters, setters, class table.
void PrepareClass(lua_State* L, ClassInfo* cls);
void GetClassPart(lua_State* L, ClassInfo* cls, const char* part);  // pushes "methods", "getters", ...
// Instances look members up through a function once the class has properties or bases;
// until then their metatable indexes the methods table directly.
void UseIndexFunction(lua_State* L, ClassInfo* cls);
// Pushes the table at a dotted global path, creating missing tables.
void PushNamespaceTable(lua_State* L, const std::string& path);

template <class T>
void DestroyValue(void* p) {
    static_cast<T*>(p)->~T();
}
template <class T>
void CopyValue(void* dst, const void* src) {
    new (dst) T(*static_cast<const T*>(src));
}

template <class T>
ClassInfo* EnsureClassInfo(const std::string& name) {
    ClassInfo*& c = ClassOf<T>();
    if (!c) {
        c = new ClassInfo;  // process-wide; states come and go
        c->name = name;
        if constexpr (IsValueClass<T>::value) {
            c->isValue = true;
            c->valueSize = sizeof(T);
            c->destroyValue = &DestroyValue<T>;
            c->copyValue = &CopyValue<T>;
        }
        if constexpr (requires(const T& t) { { t.IsAlive() } -> std::convertible_to<bool>; })
            c->alive = [](const void* p) -> bool { return static_cast<const T*>(p)->IsAlive(); };
        RegisterClassInfo(typeid(T), c);
    }
    return c;
}

template <class T>
class Class {
public:
    Class(LuaEnv& env, const std::string& fullName) : _L(env.L()), _lock(env.core().get()) {
        _cls = EnsureClassInfo<T>(fullName);
        PrepareClass(_L, _cls);
        // The class table at its global path (in the table of an outer class bound before it).
        auto dot = fullName.rfind('.');
        if (dot != std::string::npos) PushNamespaceTable(_L, fullName.substr(0, dot));
        else lua_pushglobaltable(_L);
        GetClassPart(_L, _cls, "class");
        RawSetField(_L, fullName.substr(dot == std::string::npos ? 0 : dot + 1).c_str());
        lua_pop(_L, 1);
    }

    // The members that follow add their overloads to the sets of the same name already bound
    // (another folder's forms), tried first; a name not bound yet is bound as usual.
    Class& Extending() {
        _extending = true;
        return *this;
    }

    template <class B>
    Class& Base() {
        ClassInfo* b = RequireClass<B>();
        UseIndexFunction(_L, _cls);
        for (auto& e : _cls->bases)
            if (e.cls == b) return *this;
        _cls->bases.push_back({b, [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); },
                               [](const std::shared_ptr<void>& p) -> std::shared_ptr<void> {
                                   return std::static_pointer_cast<B>(std::static_pointer_cast<T>(p));
                               }});
        return *this;
    }

    template <class... F>
    Class& Method(const char* name, F... fs) {
        return Put<true>("methods", name, 1, fs...);
    }
    template <class... F>
    Class& Static(const char* name, F... fs) {
        return Put<false>("class", name, 1, fs...);
    }
    // Metamethods ("__add", "__eq", "__lt", "__le", "__unm", "__tostring", "__len", ...).
    template <class... F>
    Class& Meta(const char* name, F... fs) {
        return Put<false>("meta", name, 1, fs...);
    }

    template <class G>
    Class& Getter(const char* name, G g) {
        UseIndexFunction(_L, _cls);
        return Put<true>("getters", name, 1, g);
    }
    template <class S>
    Class& Setter(const char* name, S s) {
        return Put<true>("setters", name, 1, s);
    }
    template <class G, class S>
    Class& Property(const char* name, G g, S s) {
        Getter(name, g);
        return Setter(name, s);
    }
    // A same-name accessor pair (`FP Angle() const` and `void Angle(FP)`), both taken from the
    // one overload set: `.Property("Angle", &Body::Angle, &Body::Angle)`.
    template <class C, class G, class R, class S>
        requires std::is_base_of_v<C, T>
    Class& Property(const char* name, G (C::*get)() const, R (C::*set)(S)) {
        Getter(name, get);
        return Setter(name, set);
    }
    template <class C, class G, class R, class S>
        requires std::is_base_of_v<C, T>
    Class& Property(const char* name, G (C::*get)(), R (C::*set)(S)) {
        Getter(name, get);
        return Setter(name, set);
    }
    // Fields, of the class or a base; an atomic field is read and written whole.
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    Class& Field(const char* name, M C::*member) {
        ReadOnlyField(name, member);
        if constexpr (IsAtomic<M>::value)
            return Setter(name, [member](T& self, typename M::value_type v) { (self.*member).store(v); });
        else
            return Setter(name, [member](T& self, M v) { self.*member = std::move(v); });
    }
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    Class& ReadOnlyField(const char* name, M C::*member) {
        if constexpr (IsAtomic<M>::value)
            return Getter(name, [member](const T& self) { return (self.*member).load(); });
        else
            return Getter(name, [member](const T& self) -> M { return self.*member; });
    }

    // A function, or the address of a static variable: read whenever the scripts read it, a
    // bound reference object as itself (owned by the process).
    template <class G>
    Class& StaticGetter(const char* name, G g) {
        if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>) {
            using V = std::remove_cv_t<std::remove_pointer_t<G>>;
            if constexpr (IsAtomic<V>::value) return Put<false>("sgetters", name, 1, [g]() { return g->load(); });
            else if constexpr (!HasStackGet<V>) return Put<false>("sgetters", name, 1, [g]() { return Unowned(*const_cast<V*>(g)); });
            else return Put<false>("sgetters", name, 1, [g]() -> V { return *g; });
        } else {
            return Put<false>("sgetters", name, 1, g);
        }
    }
    template <class S>
    Class& StaticSetter(const char* name, S s) {
        return Put<false>("ssetters", name, 2, s);
    }
    template <class G, class S>
    Class& StaticProperty(const char* name, G g, S s) {
        StaticGetter(name, g);
        return StaticSetter(name, s);
    }
    template <class V>
    Class& StaticField(const char* name, V* var) {
        StaticGetter(name, var);
        if constexpr (IsAtomic<V>::value)
            return StaticSetter(name, [var](typename V::value_type v) { var->store(v); });
        else
            return StaticSetter(name, [var](V v) { *var = std::move(v); });
    }

    // Constructors: `Type(...)` calls one of these factories (returning T or std::shared_ptr<T>).
    template <class... F>
    Class& Constructor(F... fs) {
        return Put<false>("ctor", "__call", 2, fs...);
    }

    // Events: a member (of the class or a base), or an accessor that returns the event,
    // optionally with the member function that takes handlers in place of the event's Add.
    template <class... A, class C>
        requires std::is_base_of_v<C, T>
    Class& Event(const char* name, Engine::Event<A...> C::*member) {
        return EventOf<A...>(name, [member](T& self) -> Engine::Event<A...>& { return self.*member; }, nullptr);
    }
    template <class... A, class C>
        requires std::is_base_of_v<C, T>
    Class& Event(const char* name, Engine::Event<A...>& (C::*accessor)()) {
        return EventOf<A...>(name, [accessor](T& self) -> Engine::Event<A...>& { return (self.*accessor)(); }, nullptr);
    }
    template <class... A, class C, class R, class H, class K>
        requires std::is_base_of_v<C, T>
    Class& Event(const char* name, Engine::Event<A...>& (C::*accessor)(), R (C::*add)(H, K, const void*)) {
        return EventOf<A...>(name, [accessor](T& self) -> Engine::Event<A...>& { return (self.*accessor)(); }, add);
    }
    template <class... A>
    Class& StaticEvent(const char* name, Engine::Event<A...>* event) {
        return Put<false>("sgetters", name, 1, [event](lua_State* L) -> Pushed {
            PushEventProxy(L, MakeEventProxy<A...>(nullptr, event));
            return {1};
        });
    }

private:
    template <class... A, class Access, class Add>
    Class& EventOf(const char* name, Access access, Add add) {
        UseIndexFunction(_L, _cls);
        return Put<true>("getters", name, 1, [access, add](const std::shared_ptr<T>& self, lua_State* L) -> Pushed {
            Engine::Event<A...>* event = &access(*self);
            if constexpr (std::is_null_pointer_v<Add>) {
                (void)add;  // no adder of its own: the event's Add
                PushEventProxy(L, MakeEventProxy<A...>(self, event));
            } else {
                T* object = self.get();
                PushEventProxy(L, MakeEventProxy<A...>(self, event, [object, add](EventHandler<A...> h) {
                                   (object->*add)(std::move(h.call), std::move(h.key), &kLuaKeyKind);
                               }));
            }
            return {1};
        });
    }

    // Members (methods, getters and setters) are called on an object of the class.
    template <bool Member, class... F>
    Class& Put(const char* part, const char* name, int firstArg, F... fs) {
        std::vector<Overload> overloads;
        if constexpr (Member)
            (overloads.push_back(
                 MakeOverload<F, typename ObjectFirst<T, typename Signature<F>::Params>::type>(std::move(fs))),
             ...);
        else
            (overloads.push_back(MakeOverload(std::move(fs))), ...);
        GetClassPart(_L, _cls, part);
        if (_extending) {
            lua_pushstring(_L, name);
            lua_rawget(_L, -2);
            bool added = AddOverloads(_L, -1, overloads);
            lua_pop(_L, added ? 2 : 1);
            if (added) return *this;
        }
        FunctionEntry e;
        e.name = _cls->name + "." + name;
        e.firstArg = firstArg;
        e.self = Member ? _cls : nullptr;
        e.overloads = std::move(overloads);
        PushFunction(_L, std::move(e));
        RawSetField(_L, name);
        lua_pop(_L, 1);
        return *this;
    }

    lua_State* _L;
    StateLock _lock;
    ClassInfo* _cls;
    bool _extending = false;
};

// The members of an extension class: each is a static of the class and, the object first, a
// method of the type it extends. Their forms add to the sets already bound under the same name
// (the extended type's own forms, or those of another type the class extends).
template <class E, class T>
class Extension {
public:
    Extension(LuaEnv& env, const std::string& fullName, const std::string& extendedName)
        : _statics(env, fullName), _methods(env, extendedName) {
        _statics.Extending();
        _methods.Extending();
    }
    template <class... F>
    Extension& Member(const char* name, F... fs) {
        _statics.Static(name, fs...);
        _methods.Method(name, fs...);
        return *this;
    }

private:
    Class<E> _statics;
    Class<T> _methods;
};

// An enum as a table of integers at a dotted global path.
void Enum(LuaEnv& env, const std::string& fullName, std::initializer_list<std::pair<const char*, lua_Integer>> values);

// A free function at a dotted global path ("Foo.Bar" or a global "Bar").
template <class... F>
void Function(LuaEnv& env, const std::string& fullName, F... fs) {
    StateLock lock(env.core().get());
    lua_State* L = env.L();
    auto dot = fullName.rfind('.');
    if (dot != std::string::npos) PushNamespaceTable(L, fullName.substr(0, dot));
    else lua_pushglobaltable(L);
    PushFunction(L, fullName, 1, std::move(fs)...);
    lua_setfield(L, -2, fullName.substr(dot == std::string::npos ? 0 : dot + 1).c_str());
    lua_pop(L, 1);
}

}  // namespace Engine::Lua
