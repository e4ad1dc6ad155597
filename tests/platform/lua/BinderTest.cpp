/*
 * Exercises the Lua binder from both sides: C++ types, functions, events and an enum are
 * registered under the Lua table `Test`, Lua snippets use them, and the results or error texts are
 * compared as strings. The BinderTest cases get a fresh LuaEnv with the same registrations from
 * the fixture, and several add further functions to it. The LuaEnvTest cases build a bare LuaEnv
 * to cover loaders, builtins and deferred release of references. Static members of Animal belong
 * to the process and not to an environment, so what a test leaves in them outlives its Lua state.
 * Code that works on the raw Lua stack has to leave it balanced, which several tests check with
 * lua_gettop.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/engine/Event.h"
#include "platform/lua/Binder.h"
#include "platform/lua/Builtins.h"
#include "platform/lua/FailingAllocator.h"
#include "support/LuaScripts.h"

using namespace Engine::Lua;

namespace {

// Bound by value through the IsValueClass specialisation below, unlike Animal and Dog, which are
// handed to Lua as shared_ptr. `operator<` compares x alone, so (1, 2) < (3, 0) holds although y
// is larger.
struct Vec {
    float x = 0, y = 0;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y}; }
    bool operator==(const Vec& o) const { return x == o.x && y == o.y; }
    bool operator<(const Vec& o) const { return x < o.x; }
    float Length2() const { return x * x + y * y; }
};

// Gathers one member of each kind the binder has to handle: plain, read-only, atomic and static
// fields, an accessor pair, a virtual method, and events on the instance and on the class.
struct Animal {
    virtual ~Animal() = default;
    std::string name = "animal";
    int legs = 4;
    virtual std::string Speak() const { return "..."; }
    // Not registered by name in SetUp. DestroyedObjectIsAClearError clears it and then expects a
    // method call from Lua to fail, while the C++ object itself still exists.
    bool alive = true;
    bool IsAlive() const { return alive; }
    Engine::Event<int, std::string> OnNoise;
    std::atomic<int> age{3};
    int Weight() const { return _weight; }
    // Shares its name with the getter, so `Property` is given `&Animal::Weight` twice and the
    // overload has to be picked from the getter and setter roles.
    void Weight(int kg) { _weight = kg; }
    int _weight = 10;
    static inline int population = 0;
    // Outlives every LuaEnv, so a test that adds a Lua handler has to clear it before its
    // environment closes.
    static inline Engine::Event<std::string> OnBorn;
};

struct Dog : Animal {
    std::string Speak() const override { return "woof"; }
    int Fetch(int times) { return times * 2; }
};

struct Host {
    // `value` is an out parameter: Lua passes only the text and gets the number as a second
    // result. When stoi throws, the assignment never happens, so the caller sees whatever `value`
    // held before; the conventions table expects 0 there.
    static bool TryParse(const std::string& text, int& value) {
        try {
            value = std::stoi(text);
            return true;
        } catch (...) {
            return false;
        }
    }
    static std::string Kind(int) { return "int"; }
    static std::string Kind(const std::string&) { return "string"; }
    static std::string Kind(int, int) { return "two"; }
};

}  // namespace

// A specialisation has to be declared in a namespace enclosing the template, hence the break in
// the anonymous namespace. It also has to come before the first use of the trait for Vec, which is
// why it precedes the fixture.
template <>
struct Engine::Lua::IsValueClass<Vec> : std::true_type {};

namespace {

// Gives each test its own Lua state and its own `shared` Dog, so globals and handlers on that Dog
// do not carry over between tests.
class BinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<LuaEnv>();
        // The two constructors differ in argument count: `Test.Vec(1, 2)` takes the first and
        // `Test.Vec()` the second. `Scale` takes `Vec&`, so it must reach the object stored in Lua
        // and not a copy; otherwise the change to x would be lost.
        Class<Vec>(*env, "Test.Vec")
            .Constructor([](float x, float y) { return Vec{x, y}; }, []() { return Vec{}; })
            .Field("x", &Vec::x)
            .Field("y", &Vec::y)
            .Method("Length2", &Vec::Length2)
            .Method("Scale", [](Vec& v, float k) { v.x *= k; })
            .Meta("__add", [](const Vec& a, const Vec& b) { return a + b; })
            .Meta("__eq", [](const Vec& a, const Vec& b) { return a == b; })
            .Meta("__lt", [](const Vec& a, const Vec& b) { return a < b; });
        Class<Animal>(*env, "Test.Animal")
            .Constructor([]() { return std::make_shared<Animal>(); })
            .Field("name", &Animal::name)
            .ReadOnlyField("legs", &Animal::legs)
            .Method("Speak", &Animal::Speak)
            .Event("OnNoise", &Animal::OnNoise)
            .Field("age", &Animal::age)
            .Property("weight", &Animal::Weight, &Animal::Weight)
            .StaticField("population", &Animal::population)
            .StaticEvent("OnBorn", &Animal::OnBorn);
        // Only Fetch is listed here. Speak, name and legs are reached through `Base<Animal>`, and
        // Speak still has to give "woof" by virtual dispatch.
        Class<Dog>(*env, "Test.Dog")
            .Base<Animal>()
            .Constructor([]() { return std::make_shared<Dog>(); })
            .Method("Fetch", &Dog::Fetch);
        Function(*env, "Test.TryParse", &Host::TryParse);
        // The casts are needed because `&Host::Kind` alone names three overloads and template
        // deduction could not choose one.
        Function(*env, "Test.Kind", static_cast<std::string (*)(int)>(&Host::Kind),
                 static_cast<std::string (*)(const std::string&)>(&Host::Kind),
                 static_cast<std::string (*)(int, int)>(&Host::Kind));
        // The explicit `-> int` makes this a function with a result; with no return statement the
        // lambda's type would otherwise be deduced as void.
        Function(*env, "Test.Throw", []() -> int { throw std::runtime_error("exact host message"); });
        Function(*env, "Test.Call", [](std::function<int(int)> f, int v) { return f(v); });
        Function(*env, "Test.Bytes", [](const std::string& s) { return static_cast<int>(s.size()); });
        Function(*env, "Test.Reverse", [](std::vector<std::uint8_t> b) { return std::vector<std::uint8_t>(b.rbegin(), b.rend()); });
        // Captures the fixture and reads `shared` at call time, so repeated calls hand Lua the
        // same Dog. The identity test and the event tests depend on this.
        Function(*env, "Test.Same", [this]() { return shared; });
        Function(*env, "Test.Swap", [](Ref<int>& a, Ref<int>& b) { std::swap(a.value, b.value); });
        Function(*env, "Test.Join", [](Varargs<std::string> parts) {
            std::string out;
            for (auto& p : parts.values) out += p;
            return out;
        });
        Enum(*env, "Test.Color", {{"Red", 0}, {"Green", 1}});
    }

    std::string Eval(const std::string& code) { return LuaTest::Eval(*env, code); }

    std::unique_ptr<LuaEnv> env;
    // Declared after `env`, so it is destroyed first; a Dog that Lua still references then lives
    // until the state lets go of it.
    std::shared_ptr<Dog> shared = std::make_shared<Dog>();
};

TEST_F(BinderTest, ConventionsTable) {
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        // out parameters come back as extra results
        {"local ok, v = Test.TryParse('42') return tostring(ok)..','..v", "true,42"},
        {"local ok, v = Test.TryParse('x') return tostring(ok)..','..v", "false,0"},
        // ref parameters are taken and returned
        {"local a, b = Test.Swap(1, 2) return a..','..b", "2,1"},
        // overloads by count, then by Lua type
        {"return Test.Kind(1)..Test.Kind('s')..Test.Kind(1, 2)", "intstringtwo"},
        // value types, fields and operators as metamethods
        {"local v = Test.Vec(1, 2) + Test.Vec(3, 4) return v.x..','..v.y", "4.0,6.0"},
        {"return tostring(Test.Vec(1, 2) == Test.Vec(1, 2))", "true"},
        {"return tostring(Test.Vec(1, 2) < Test.Vec(3, 0))", "true"},
        {"local v = Test.Vec() v.x = 3 v.y = 4 return v:Length2()", "25.0"},
        // a member's first parameter is the object itself, a value object too
        {"local v = Test.Vec(2, 1) v:Scale(3) return v.x", "6.0"},
        // atomic fields and same-name accessor pairs read and write like fields
        {"local a = Test.Animal() a.age = a.age + 1 a.weight = a.weight * 2 return a.age..','..a.weight", "4,20"},
        // inheritance: base members on a derived object, virtual dispatch
        {"local d = Test.Dog() return d:Speak()..d:Fetch(3)..d.name..d.legs", "woof6animal4"},
        // static fields and enums
        {"Test.Animal.population = 7 return Test.Animal.population", "7"},
        {"return Test.Color.Green", "1"},
        // byte strings keep every byte
        {"return Test.Bytes('a\\0b\\255')", "4"},
        {"return tostring(Test.Reverse('a\\0b\\255') == '\\255b\\0a')", "true"},
        // varargs
        {"return Test.Join('a', 'b', 'c')", "abc"},
        // the same host object is the same Lua value
        {"return tostring(rawequal(Test.Same(), Test.Same()))", "true"},
        // a Lua callback called from the host
        {"return Test.Call(function(x) return x * 3 end, 5)", "15"},
    };
    // All rows run in one environment, so a global or static changed by one row is seen by the
    // later ones.
    for (auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(c.code), c.expected);
    }
    // Reads the C++ static directly, to show that the assignment in Lua changed the variable
    // itself and not just an entry in the class table.
    EXPECT_EQ(Animal::population, 7);
}

TEST_F(BinderTest, ErrorsTable) {
    // In a colon call the object is argument 1, so the 1.5 given to `Fetch` is reported as #2. In
    // `d.Fetch(1)` the number lands in the object's place and is reported as #1.
    LuaTest::ExpectErrors(*env, {
        {"Test.Throw()", "exact host message"},
        {"Test.Bytes(5)", "bad argument #1 to 'Test.Bytes' (string expected, got number)"},
        {"Test.Kind(1.5)", "invalid arguments to Test.Kind"},
        {"Test.Dog():Fetch(1.5)", "bad argument #2 to 'Test.Dog.Fetch' (number has no integer representation)"},
        {"Test.Animal():Fetch(1)", "attempt to call a nil value (method 'Fetch')"},
        {"local d = Test.Dog() d.Fetch(1)", "bad argument #1 to 'Test.Dog.Fetch' (Test.Dog expected, got number"},
        {"local v = Test.Vec() v.Length2(nil)", "(Test.Vec expected, got nil"},
        {"local a = Test.Animal() a.legs = 3", "cannot set 'legs' on Test.Animal"},
        {"Test.Call(function(x) error('inner') end, 1)", "inner"},
    });
    // The state is still usable after every error.
    EXPECT_EQ(Eval("return 1 + 1"), "2");
    // Each failed call must have removed its message and arguments, or the stack would grow with
    // every error.
    EXPECT_EQ(lua_gettop(env->L()), 0);
}

// Numbers through the in-line conversions of one-form functions, and a form added to one later.
TEST_F(BinderTest, NumberArgumentsAndFormsAddedLater) {
    Function(*env, "Test.I32", [](int32_t v) { return v; });
    Function(*env, "Test.U8", [](std::uint8_t v) { return static_cast<int>(v); });
    Function(*env, "Test.F", [](double v) { return v; });
    struct {
        const char* code;
        // These are accepted edge values: the lowest int32, a float with an integral value, and
        // the highest uint8. `Test.F(3)` prints as 3.0 because the integer passes through a double
        // and returns as a Lua float.
        const char* want;
    } ok[] = {{"return Test.I32(-2147483648)", "-2147483648"},
              {"return Test.I32(7.0)", "7"},
              {"return Test.U8(255)", "255"},
              {"return Test.F(3)", "3.0"}};
    for (auto& c : ok) EXPECT_EQ(Eval(c.code), c.want) << c.code;
    // 2147483648 is 2^31, one above the int32 maximum, and 256 is one above the uint8 maximum. The
    // strings '5' and '1' are refused although Lua's own arithmetic would convert them.
    LuaTest::ExpectErrors(*env, {
        {"Test.I32(2147483648)", "bad argument #1 to 'Test.I32' (integer out of range)"},
        {"Test.U8(-1)", "bad argument #1 to 'Test.U8' (integer out of range)"},
        {"Test.U8(256)", "bad argument #1 to 'Test.U8' (integer out of range)"},
        {"Test.I32('5')", "bad argument #1 to 'Test.I32' (integer expected, got string)"},
        {"Test.I32(0.5)", "bad argument #1 to 'Test.I32' (number has no integer representation)"},
        {"Test.I32()", "bad argument #1 to 'Test.I32' (integer expected, got no value)"},
        {"Test.F('1')", "bad argument #1 to 'Test.F' (number expected, got string)"},
    });
    // A form added to a one-form function: each call picks its form by the arguments.
    {
        // Raw stack work on the state is done under its lock, and the scope ends before Eval
        // enters the state again.
        StateLock lock(env->core().get());
        lua_State* L = env->L();
        std::vector<Overload> more;
        more.push_back(MakeOverload([](const std::string& s) { return static_cast<int32_t>(s.size()); }));
        lua_getglobal(L, "Test");
        lua_getfield(L, -1, "I32");
        // Index -1 is the I32 function, with the `Test` table below it; the pop of two afterwards
        // removes both.
        ASSERT_TRUE(AddOverloads(L, -1, more));
        lua_pop(L, 2);
    }
    EXPECT_EQ(Eval("return Test.I32(4)"), "4");
    EXPECT_EQ(Eval("return Test.I32('abc')"), "3");
    // With two forms there is no single expected type to name, so the message changes from "bad
    // argument" to "invalid arguments".
    LuaTest::ExpectErrors(*env, {{"Test.I32({})", "invalid arguments to Test.I32"}});
}

TEST_F(BinderTest, LuaErrorInCallbackReachesHostWithTraceback) {
    env->DoString("function Fail() local t = nil; return t.x end");
    lua_State* L = env->L();
    lua_getglobal(L, "Fail");
    try {
        // No arguments and no results. The call consumes the function, and on an error the message
        // must not stay on the stack either, which the lua_gettop check below confirms.
        ProtectedCall(L, 0, 0);
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(std::string(e.what()).find("attempt to index"), std::string::npos);
        EXPECT_NE(e.traceback().find("stack traceback"), std::string::npos);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(BinderTest, EventsAddAndRemoveByFunctionValue) {
    // A second owner of the same Dog that `Test.Same()` returns, so events invoked here reach the
    // handlers added in Lua.
    auto dog = shared;
    env->DoString(R"(
        heard = {}
        local d = Test.Same()
        function onNoise(n, s) heard[#heard + 1] = s .. n end
        d.OnNoise:Add(onNoise)
        d.OnNoise:Add(function(n, s) heard[#heard + 1] = 'anon' end)
    )");
    dog->OnNoise.Invoke(1, "bark");
    // The event is fetched anew here, so removal has to match the Lua function itself and not some
    // state kept in the first event value.
    env->DoString("Test.Same().OnNoise:Remove(onNoise)");
    dog->OnNoise.Invoke(2, "yip");
    // The first Invoke runs both handlers and gives "bark1" and "anon". The second runs only the
    // anonymous one, which leaves a count of 1.
    EXPECT_EQ(Eval("return table.concat(heard, ' ')"), "bark1 anon anon");
    EXPECT_EQ(dog->OnNoise.Count(), 1u);

    env->DoString("born = '' Test.Animal.OnBorn:Add(function(n) born = born .. n end)");
    Animal::OnBorn.Invoke("rex");
    EXPECT_EQ(Eval("return born"), "rex");
    // The handler refers to this test's Lua state, while the static event lives on after that
    // state is closed.
    Animal::OnBorn.Clear();
}

TEST_F(BinderTest, EventHostExceptionsOfAnyTypeAreLuaErrors) {
    {
        StateLock lock(env->core().get());
        EventProxy odd;
        // An int does not derive from std::exception, so it has no message to pass on and a
        // handler for std::exception would not catch it.
        odd.add = [](lua_State*) { throw 42; };
        odd.remove = [](lua_State*) -> bool { throw 42; };
        PushEventProxy(env->L(), std::move(odd));
        lua_setglobal(env->L(), "odd");
    }
    EXPECT_EQ(Eval("local ok, e = pcall(function() odd:Add(print) end) return e"), "unknown host exception");
    EXPECT_EQ(Eval("local ok, e = pcall(function() odd:Remove(print) end) return e"), "unknown host exception");
    // The event object counts as argument 1 of the colon call, so the handler is #2.
    EXPECT_EQ(Eval("local ok, e = pcall(function() Test.Same().OnNoise:Add(5) end) return e"),
              "bad argument #2 to 'Add' (function expected, got number)");
}

// Lua raises its memory error while the host error's message is pushed: the host's handler
// must have ended by then, or the exception stays caught for ever.
FailingAllocator* armOnThrow = nullptr;
// Lua interns short strings and could reuse an existing one without allocating. A long string
// needs a new block, so pushing this message is certain to ask the allocator for memory.
const char* const kLongHostMessage = "a host error whose message is too long for a short Lua string";

TEST_F(BinderTest, OutOfMemoryWhileRaisingAHostErrorLeavesNoHandlerOpen) {
    // As a local it is destroyed before the fixture closes `env`, so the state has its own
    // allocator back by then.
    FailingAllocator alloc(env->L());
    armOnThrow = &alloc;
    // Arming happens right before the throw, so the failures fall on the raising of the error and
    // not on the call leading up to it. The runtime_error copies its text on the C++ heap, which
    // does not use up an armed failure.
    Function(*env, "Test.ThrowArmed", []() -> int {
        armOnThrow->Arm();
        throw std::runtime_error(kLongHostMessage);
    });
    {
        StateLock lock(env->core().get());
        EventProxy armed;
        armed.add = [](lua_State*) {
            armOnThrow->Arm();
            throw std::runtime_error(kLongHostMessage);
        };
        armed.remove = [](lua_State*) -> bool {
            armOnThrow->Arm();
            throw std::runtime_error(kLongHostMessage);
        };
        PushEventProxy(env->L(), std::move(armed));
        lua_setglobal(env->L(), "armed");
    }
    // Covers the three places where a host exception becomes a Lua error: a bound function, an
    // event's add and an event's remove.
    for (const char* code : {"Test.ThrowArmed()", "armed:Add(print)", "armed:Remove(print)"}) {
        SCOPED_TRACE(code);
        try {
            env->DoString(code);
            ADD_FAILURE() << "no error";
        } catch (const LuaException& e) {
            EXPECT_EQ(std::string(e.what()), "not enough memory");
        }
        // Zero means both armed failures were used, so the memory error came from the intended
        // allocations and none is left to disturb the next round.
        EXPECT_EQ(alloc.pending(), 0);
        // Checked after this test's own catch block has ended, so a non-null result would mean
        // that a handler further in was jumped over and never closed.
        EXPECT_FALSE(std::current_exception());
    }
    EXPECT_EQ(Eval("local ok, e = pcall(Test.Throw) return e"), "exact host message");
    EXPECT_EQ(lua_gettop(env->L()), 0);
    armOnThrow = nullptr;
}

TEST_F(BinderTest, DestroyedObjectIsAClearError) {
    env->DoString("keep = Test.Same()");
    // The Dog is still owned by `shared` and by Lua, so the expected error has to come from this
    // flag and not from a dangling or expired pointer.
    shared->alive = false;
    try {
        env->DoString("return keep:Speak()");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(std::string(e.what()).find("has been destroyed"), std::string::npos) << e.what();
    }
}

TEST_F(BinderTest, ObjectsStayAliveWhileScriptsHoldThem) {
    std::weak_ptr<Dog> weak;
    {
        auto d = std::make_shared<Dog>();
        weak = d;
        // The closure owns the Dog too. Setting `Test.Make = nil` in the script makes the closure
        // collectable, so after the first full collection `held` is the only owner left.
        Function(*env, "Test.Make", [d]() { return d; });
    }
    env->DoString("held = Test.Make() Test.Make = nil");
    env->FullGc();
    EXPECT_FALSE(weak.expired());
    env->DoString("held = nil");
    env->FullGc();
    EXPECT_TRUE(weak.expired());
}

// Scripts reach the binder's own finalisers through the debug library. A finaliser runs at
// most once and leaves a value that errors cleanly; one called from inside a host call that
// uses its value waits until that call has returned.
TEST_F(BinderTest, FinalisersCalledByScriptsRunOnceAndNeverFreeWhatAHostCallUses) {
    // Uses `d` after the callback has returned. The script finalises `d` twice inside that
    // callback, so a release at that moment would leave Speak and name reading a freed object.
    Function(*env, "Test.Around", [](Dog& d, std::function<void()> f) {
        f();
        return d.Speak() + d.name;
    });
    Function(*env, "Test.AroundVec", [](const Vec& v, std::function<void()> f) {
        f();
        return v.Length2();
    });
    // Returns a new Dog on each call, so finalising it leaves the fixture's `shared` untouched.
    Function(*env, "Test.Fresh", []() { return std::make_shared<Dog>(); });
    EXPECT_EQ(Eval("local d = Test.Fresh() "
                   "return Test.Around(d, function() local gc = debug.getmetatable(d).__gc gc(d) gc(d) end)"),
              "woofanimal");
    // The same check for an object stored by value: 3 * 3 + 4 * 4 must still be readable as 25
    // after the callback.
    EXPECT_EQ(Eval("local v = Test.Vec(3, 4) "
                   "return Test.AroundVec(v, function() debug.getmetatable(v).__gc(v) end)"),
              "25.0");
    // The entry of the function being called, finalised by its own callback.
    EXPECT_EQ(Eval("local call = Test.Call "
                   "return call(function(x) local _, e = debug.getupvalue(call, 1) "
                   "debug.getmetatable(e).__gc(e) return x + 1 end, 1)"),
              "2");
    LuaTest::ExpectErrors(*env, {
        // every value finalised by a script errors cleanly afterwards
        {"local d = Test.Fresh() local gc = debug.getmetatable(d).__gc gc(d) gc(d) d:Fetch(1)", "Test.Dog expected"},
        {"local v = Test.Vec(1, 2) debug.getmetatable(v).__gc(v) v:Length2()", "Test.Vec expected"},
        {"local _, e = debug.getupvalue(Test.Kind, 1) local gc = debug.getmetatable(e).__gc gc(e) gc(e) Test.Kind(1)",
         "this bound function's entry is gone"},
        {"local ev = Test.Dog().OnNoise local gc = debug.getmetatable(ev).__gc gc(ev) gc(ev) ev:Add(print)",
         "event expected"},
        // a stray userdata given to a finaliser changes nothing; a host function's upvalues
        // cannot be replaced
        {"local _, e = debug.getupvalue(Test.Bytes, 1) debug.getmetatable(e).__gc(io.stdout) "
         "assert(Test.Bytes('x') == 1) debug.setupvalue(Test.Bytes, 1, io.stdout)",
         "debug.setupvalue: the upvalues of host functions cannot be changed"},
        {"debug.upvaluejoin(function() return Test end, 1, Test.Bytes, 1)",
         "debug.upvaluejoin: the upvalues of host functions cannot be changed"},
    });
    // Script functions' upvalues still change as before.
    EXPECT_EQ(Eval("local x = 1 local function f() return x end "
                   "local name = debug.setupvalue(f, 1, 5) return name .. f()"),
              "x5");
    // A host object held by nothing but a finalised box is released once, by the finaliser.
    std::weak_ptr<Dog> weak;
    {
        auto d = std::make_shared<Dog>();
        weak = d;
        Function(*env, "Test.Make", [d]() { return d; });
    }
    // The box stays reachable through the global `held`, so the collector cannot finalise it. The
    // weak pointer can expire only if the explicit `__gc` call gave up the box's reference.
    env->DoString("held = Test.Make() Test.Make = nil debug.getmetatable(held).__gc(held)");
    env->FullGc();  // frees the function that captured the object; `held` still holds the box
    EXPECT_TRUE(weak.expired());
    // Now the collector may finalise the box as well; its reference is already gone and must not
    // be released a second time.
    env->DoString("held = nil");
    env->FullGc();
    EXPECT_EQ(Eval("return 1 + 1"), "2");
}

TEST_F(BinderTest, SequencesAreReadByTheirEntriesNotByAFarBorder) {
    // The vector's size shows how many elements were read. In the first table below, entries 1 to
    // 44 and key 45 exist and the next key is 90, so 46 is the first hole.
    Function(*env, "Test.Count", [](std::vector<int> v) { return static_cast<int>(v.size()); });
    // 44 entries in the array part and keys 45 * 2^k in the hash part (made by one constructor,
    // so nothing moves them to the array) put the border at 45 * 2^37, about 5 * 2^40: nothing
    // is reserved for it, and the first missing entry is a clear error.
    LuaTest::ExpectErrors(*env, {
        {"local keys = {} for k = 0, 37 do keys[#keys + 1] = ('[%d]=1,'):format(45 << k) end "
         "local t = load('return {' .. string.rep('1,', 44) .. table.concat(keys) .. '}')() "
         "assert(#t == 45 << 37, 'border ' .. #t) Test.Count(t)",
         "element 46 is missing (a sequence has no holes)"},
        {"Test.Count({1, 2, nil, 4})", "is missing"},
    });
    EXPECT_EQ(Eval("return Test.Count({1, 2, 3})"), "3");
}

TEST(LuaEnvTest, LoaderNamesChunkAfterRewrittenNameAndFallsThrough) {
    LuaEnv env;
    // The loader has three outcomes: source text to run, nullopt to let `require` go on, or an
    // exception. It takes `name` by reference, so it can also set the name the chunk is reported
    // under.
    env.AddLoader([](std::string& name) -> std::optional<std::string> {
        if (name == "bad.mod") {
            name = "bad/mod.lua";
            return std::string("local x = nil; return x.y");
        }
        if (name == "throws") throw std::runtime_error("loader failed");
        return std::nullopt;
    });
    try {
        env.DoString("require('bad.mod')");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(std::string(e.what()).find("bad/mod.lua:1:"), std::string::npos) << e.what();
    }
    try {
        env.DoString("require('throws')");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(std::string(e.what()).find("loader failed"), std::string::npos) << e.what();
    }
    try {
        env.DoString("require('missing')");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(std::string(e.what()).find("no module 'missing' in custom loader"), std::string::npos);
    }
}

TEST(LuaEnvTest, BuiltinsMemoryAndResults) {
    LuaEnv env;
    env.AddBuiltin("lpeg", OpenLpeg);
    env.AddBuiltin("protobuf.c", OpenProtobufC);
    // `lpeg.match` returns the position after the match, so matching 'ab' at the start of 'abc'
    // gives 3.
    auto r = env.DoString("local lpeg = require('lpeg') return lpeg.match(lpeg.P('ab'), 'abc'), "
                          "require('protobuf.c').available, 3");
    ASSERT_EQ(r.size(), 3u);
    lua_State* L = env.L();
    r[0].Push(L);
    EXPECT_EQ(lua_tointeger(L, -1), 3);
    r[1].Push(L);
    // lua_toboolean is also false for nil, so this passes whether `available` is false or absent.
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 2);
    EXPECT_GT(env.MemoryKB(), 0);
    EXPECT_THROW(env.DoString("syntax error here"), LuaException);
}

TEST(LuaEnvTest, ReferencesDroppedOnAnotherThreadAreReleasedByTick) {
    LuaEnv env;
    auto refs = env.DoString("return {}, {}");
    std::thread t;
    {
        // This thread holds the state's mutex, so the other thread cannot enter the state to
        // release the references and has to queue them.
        std::lock_guard hold(env.mutex());
        t = std::thread([r = std::move(refs)]() mutable { r.clear(); });
        // Joining with the mutex held is part of the check: if dropping a reference waited for the
        // mutex, this would deadlock.
        t.join();
        EXPECT_EQ(env.core()->pendingRelease.size(), 2u);
    }
    // Runs after the lock scope has ended; Tick is what empties the queue of the two waiting
    // references.
    env.Tick();
    EXPECT_TRUE(env.core()->pendingRelease.empty());
}

}  // namespace
