/*
 * Registers the modifier classes with Lua and converts between script tables and the modifiers'
 * dictionary form. Dictionaries leave through PushDict and come in through ToDict, FillAbsentLists
 * and then Modifier::ParseFromObject. BindOperators installs the metamethods of one class at a
 * time, while WrapFPOperators replaces FP's own binary metamethods so that an expression with an
 * FP on the left can still reach a modifier on the right. FP therefore has to be registered before
 * the modifiers. The conversion helpers work on the caller's Lua stack and restore its height
 * before they throw.
 */
#include "fight/modifiers/ModifierBindings.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "fight/modifiers/Modifier.h"
#include "fight/modifiers/ModifierLua.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/QuendalLua.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using Quendal::FP;
using Dict = Modifier::Dict;

namespace {

// ---- the dictionary form in scripts: every number of the dictionary is an FP

void PushDict(lua_State* L, const Dict& d) {
    // Each call leaves exactly one value on the stack, which the recursive calls below rely on
    // when they store a child at index -2. Kinds without a case, such as strings and floats, come
    // out as nil.
    switch (d.type()) {
        case Dict::value_t::object:
            lua_createtable(L, 0, static_cast<int>(d.size()));
            for (auto it = d.begin(); it != d.end(); ++it) {
                // A null entry becomes an absent key, because a table cannot store nil.
                // FillAbsentLists restores the known list keys on the way back.
                if (it.value().is_null()) continue;
                PushDict(L, it.value());
                lua_setfield(L, -2, it.key().c_str());
            }
            break;
        case Dict::value_t::array: {
            lua_createtable(L, static_cast<int>(d.size()), 0);
            lua_Integer i = 1;
            for (const auto& e : d) {
                PushDict(L, e);
                lua_rawseti(L, -2, i++);
            }
            break;
        }
        case Dict::value_t::boolean: lua_pushboolean(L, d.get<bool>()); break;
        // The integer is the raw form of an FP, not a whole number, so it is rebuilt with FromRaw.
        // ToDict does the reverse with RawValue, which keeps a round trip exact.
        case Dict::value_t::number_integer: Push(L, FP::FromRaw(d.get<int64_t>())); break;
        default: lua_pushnil(L); break;
    }
}

// A script table to the dictionary form: FP values and numbers as serialised integers (a
// number with a fraction stays a number and is rounded when read), sequences as arrays.
Dict ToDict(lua_State* L, int idx, int depth) {
    // The pushes below would shift a relative index such as -1, so it is made absolute first.
    idx = lua_absindex(L, idx);
    switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE: return Dict(nullptr);
        case LUA_TBOOLEAN: return Dict(static_cast<bool>(lua_toboolean(L, idx)));
        case LUA_TNUMBER:
            // A Lua integer is taken as a raw value that is already serialised. A script's 5 is
            // stored as raw 5, not as the FP five.
            if (lua_isinteger(L, idx)) return Dict(static_cast<int64_t>(lua_tointeger(L, idx)));
            return Dict(static_cast<double>(lua_tonumber(L, idx)));
        case LUA_TSTRING: return Dict(std::string(lua_tostring(L, idx)));
        case LUA_TUSERDATA: {
            Box* b = ToBox(L, idx);
            if (b && b->cls == ClassOf<FP>()) return Dict(static_cast<const FP*>(b->raw)->RawValue());
            throw std::invalid_argument("ParseFromObject: a value of type " + TypeNameAt(L, idx) +
                                        " is not part of a dictionary");
        }
        case LUA_TTABLE: break;
        default:
            throw std::invalid_argument("ParseFromObject: a value of type " + TypeNameAt(L, idx) +
                                        " is not part of a dictionary");
    }
    // The outermost table has depth 0, so nine levels of tables are accepted and a tenth throws.
    // This also ends the recursion for a table that contains itself.
    if (depth > 8) throw std::invalid_argument("ParseFromObject: the dictionary is nested too deeply");
    size_t n = lua_rawlen(L, idx);
    size_t count = 0;
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        ++count;
        lua_pop(L, 1);
    }
    // The raw length is compared with the number of entries. {a, b} gives 2 and 2 and becomes an
    // array, while {a, x = b} gives 1 and 2, goes on to the object branch and is rejected there
    // for its integer key.
    if (count == n) {  // a sequence (or an empty table)
        Dict a = Dict::array();
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
            try {
                a.push_back(ToDict(L, -1, depth + 1));
            } catch (...) {
                // The element is still on the stack when the nested call throws, so it is popped
                // before the error goes on.
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
        return a;
    }
    Dict o = Dict::object();
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        // The type is tested before lua_tostring, which would turn a numeric key into a string in
        // place and confuse the next lua_next.
        if (lua_type(L, -2) != LUA_TSTRING) {
            lua_pop(L, 2);
            throw std::invalid_argument("ParseFromObject: dictionary keys must be strings");
        }
        try {
            o[lua_tostring(L, -2)] = ToDict(L, -1, depth + 1);
        } catch (...) {
            lua_pop(L, 2);
            throw;
        }
        // Only the value is popped; lua_next needs the key to find the next entry.
        lua_pop(L, 1);
    }
    return o;
}

// A table cannot hold nil: a list key that is absent is the missing list (null).
void FillAbsentLists(Dict& d, const Modifier& m) {
    // Works on the parsed dictionary before the modifier reads it, and leaves anything that is not
    // an object alone. Keys that are present are never overwritten.
    if (!d.is_object()) return;
    if (!d.contains("modifiers")) d["modifiers"] = nullptr;
    if (dynamic_cast<const FactorModifier*>(&m) && !d.contains("minusModifiers")) d["minusModifiers"] = nullptr;
    // The factor is a modifier with lists of its own, so its nested dictionary is completed in the
    // same way. A missing "factor" key is not added.
    if (auto* g = dynamic_cast<const GameModifier*>(&m); g && g->factor) {
        auto it = d.find("factor");
        if (it != d.end()) FillAbsentLists(*it, *g->factor);
    }
}

// Stack index 1 is the modifier and index 2 the table. The result of 0 tells the binder that no
// value was pushed for the script.
Pushed ParseFromObject(Modifier& self, lua_State* L) {
    if (lua_type(L, 2) != LUA_TTABLE) ThrowBadArgument(2, "table expected, got " + TypeNameAt(L, 2));
    Dict d = ToDict(L, 2, 0);
    // ToDict cannot tell an empty sequence from an empty dictionary and returns an array for {}.
    // Here a dictionary is expected, so it becomes an empty object that FillAbsentLists can
    // complete.
    if (d.is_array() && d.empty()) d = Dict::object();
    FillAbsentLists(d, self);
    self.ParseFromObject(d);
    return {0};
}

// ---- operators, per class: the other operand is a modifier or an FP (or a number), on either
// side; two modifiers of different classes meet as plain modifiers (their totals), except that
// FactorModifier has no addition of two factor modifiers.

template <class C>
void BindOperators(Class<C>& c) {
    using M = Modifier;
    // The branch is chosen at compile time by whether C can be added to itself. In both branches
    // two modifiers add their totals, so 3 and 4 give 7, while an FP operand goes through C's own
    // operator.
    if constexpr (requires(const C& x) { x + x; })
        c.Meta("__add", [](const C& x, const M& y) { return x.Total() + y.Total(); },
               [](const C& x, FP y) { return x + y; }, [](FP x, const C& y) { return x + y; });
    else
        c.Meta("__add",
               [](const C& x, const M& y) {
                   // The parameter is a plain Modifier, so a second C would also match this
                   // overload. The run-time check keeps such a pair from being added by totals.
                   if (dynamic_cast<const C*>(&y))
                       throw std::invalid_argument("invalid arguments to FactorModifier.__add (two factor modifiers)");
                   return x.Total() + y.Total();
               },
               [](const C& x, FP y) { return x + y; }, [](FP x, const C& y) { return x + y; });
    c.Meta("__sub", [](const C& x, const M& y) { return x.Total() - y.Total(); }, [](const C& x, FP y) { return x - y; },
           [](FP x, const C& y) { return x - y; })
        .Meta("__mul", [](const C& x, const M& y) { return x.Total() * y.Total(); },
              [](const C& x, FP y) { return x * y; }, [](FP x, const C& y) { return x * y; })
        .Meta("__div", [](const C& x, const M& y) { return x.Total() / y.Total(); },
              [](const C& x, FP y) { return x / y; }, [](FP x, const C& y) { return x / y; })
        .Meta("__mod", [](const C& x, const M& y) { return x.Total() % y.Total(); },
              [](const C& x, FP y) { return x % y; }, [](FP x, const C& y) { return x % y; })
        .Meta("__unm", [](const C& x) { return -x; })
        // Lua calls __eq between any two userdata: other values are not equal.
        .Meta("__eq", [](const C& x, const M& y) { return x.Total() == y.Total(); },
              [](const C& x, FP y) { return x == y; }, [](FP x, const C& y) { return x == y; }, OtherTypeNotEqual)
        // Lua turns a > b into b < a: the modifier may be either operand.
        .Meta("__lt", [](const C& x, const M& y) { return x.Total() < y.Total(); },
              [](const C& x, FP y) { return x < y; }, [](FP x, const C& y) { return x < y; })
        .Meta("__le", [](const C& x, const M& y) { return x.Total() <= y.Total(); },
              [](const C& x, FP y) { return x <= y; }, [](FP x, const C& y) { return x <= y; })
        .Meta("__tostring", [](const C& x) { return x.ToString(); });
}

// FP's operators hand a modifier second operand to the modifier's own metamethod.
int FPOperator(lua_State* L) {
    // upvalues: FP's own metamethod, the event name
    Box* b = ToBox(L, 2);
    // Lua tries the left operand's metamethod first, so FP + modifier arrives here and not at the
    // modifier. Operand 2 decides which of the two functions runs.
    bool modifier = b && DerivesFrom(b->cls, ClassOf<Modifier>());
    // luaL_getmetafield pushes nothing when it returns LUA_TNIL, so either way exactly one
    // function lies on the stack before the operands.
    if (!modifier || luaL_getmetafield(L, 2, lua_tostring(L, lua_upvalueindex(2))) == LUA_TNIL)
        lua_pushvalue(L, lua_upvalueindex(1));
    // The operands keep their order, which matters for subtraction, division and the comparisons:
    // the modifier's overload with the FP first is the one that fits.
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

// Replaces the binary entries in FP's "meta" table with closures over FPOperator. Unary minus and
// tostring have no second operand to hand over and stay as they are.
void WrapFPOperators(LuaEnv& env) {
    StateLock lock(env.core().get());
    lua_State* L = env.L();
    GetClassPart(L, ClassOf<FP>(), "meta");
    for (const char* name : {"__add", "__sub", "__mul", "__div", "__mod", "__eq", "__lt", "__le"}) {
        lua_getfield(L, -1, name);
        // Registering twice in one state would otherwise put a wrapper around the wrapper.
        // lua_tocfunction returns the C function of a closure too, so the test recognises one.
        if (lua_tocfunction(L, -1) == &FPOperator) {  // already wrapped in this state
            lua_pop(L, 1);
            continue;
        }
        // The original metamethod is already on the stack, so it becomes upvalue 1 and the name
        // upvalue 2, the order FPOperator reads them in.
        lua_pushstring(L, name);
        lua_pushcclosure(L, &FPOperator, 2);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

}  // namespace

void RegisterModifierBindings(LuaEnv& env) {
    // The modifier constructors take FP arguments and WrapFPOperators edits FP's metatable, so
    // FP's class has to exist first.
    Require(env, &RegisterQuendalBindings);

    auto modifier = Class<Modifier>(env, "Modifier");
    // Without an argument the constructor starts from FP::Zero. Equals has a second overload that
    // answers false for a value that is not a modifier, where a single overload would reject the
    // argument.
    modifier
        .Constructor([](std::optional<FP> baseValue) { return std::make_shared<Modifier>(baseValue.value_or(FP::Zero)); })
        .Property("BaseValue", &Modifier::BaseValue, &Modifier::BaseValue)
        .Getter("Total", &Modifier::Total)
        .Getter("TotalInt", &Modifier::TotalInt)
        .ReadOnlyField("fixedModifier", &Modifier::fixedModifier)
        .Method("GetTotal", &Modifier::GetTotal)
        .Method("GetTotalInt", &Modifier::GetTotalInt)
        .Method("AsFloat", &Modifier::AsFloat)
        .Method("AsInt", &Modifier::AsInt)
        .Method("AddModifier", &Modifier::AddModifier)
        .Method("RemoveModifier", &Modifier::RemoveModifier)
        .Method("AddFixedModifier", [](Modifier& m, FP v, LuaTable buff) { m.AddFixedModifier(v, std::move(buff)); })
        .Method("RemoveFixedModifier", &Modifier::RemoveFixedModifier)
        .Method("Add", &Modifier::Add)
        .Method("Clear", &Modifier::Clear)
        .Method("Refresh", &Modifier::Refresh)
        .Method("SetMaxValue", &Modifier::SetMaxValue)
        .Method("SetMinValue", &Modifier::SetMinValue)
        .Method("ConvertToDict", [](Modifier& self, lua_State* L) -> Pushed {
            PushDict(L, self.ConvertToDict());
            return {1};
        })
        .Method("ParseFromObject", &ParseFromObject)
        .Method("Serialize", &Modifier::Serialize)
        .Method("Deserialize", &Modifier::Deserialize)
        .Method("Equals", [](Modifier& m, const Modifier& obj) { return m.Equals(obj); },
                [](const Modifier&, LuaRef) { return false; })
        .Method("GetHashCode", &Modifier::GetHashCode)
        .Method("ToString", &Modifier::ToString);
    BindOperators(modifier);

    // The pinned-entry type is reached as Modifier.BuffModifier, inside Modifier's class table.
    Class<Modifier::BuffModifier>(env, "Modifier.BuffModifier")
        .Constructor([](std::optional<FP> modifier, LuaTable buff) {
            // Scripts pass the modifier first and the buff second, while the struct is initialised
            // in the opposite order.
            return Modifier::BuffModifier{std::move(buff), modifier.value_or(FP::Zero)};
        })
        .Field("buff", &Modifier::BuffModifier::buff)
        .Field("modifier", &Modifier::BuffModifier::modifier);

    auto factor = Class<FactorModifier>(env, "FactorModifier");
    factor.Base<Modifier>().Constructor(
        [](std::optional<FP> baseValue) { return std::make_shared<FactorModifier>(baseValue.value_or(FP::Zero)); });
    // The operators are bound again for each derived class, so that an FP operand meets that
    // class's own operators and not those of Modifier.
    BindOperators(factor);

    auto game = Class<GameModifier>(env, "GameModifier");
    game.Base<Modifier>()
        .Constructor([](std::optional<FP> baseValue) { return std::make_shared<GameModifier>(baseValue.value_or(FP::Zero)); })
        .Static("Create", &GameModifier::Create)
        .Field("factor", &GameModifier::factor);
    BindOperators(game);

    WrapFPOperators(env);
}
