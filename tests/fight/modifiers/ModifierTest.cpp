/*
 * Exercises the three modifier classes, first in C++ and then from Lua scripts. A plain modifier
 * adds its base, its largest list entry and its accumulated bonus; a factor modifier also
 * multiplies by reductions and can be pinned to a value; a game modifier applies a nested factor
 * to its base. The flag passed to AddModifier decides whether a value joins the list, where the
 * strongest entry counts, or accumulates. Later tests cover merging, operators on totals, and the
 * raw fixed-point form used in JSON and dictionaries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "fight/modifiers/Modifier.h"
#include "fight/modifiers/ModifierBindings.h"
#include "platform/lua/Binder.h"
#include "support/LuaScripts.h"

using Quendal::FP;

namespace {

float F(FP v) { return v.AsFloat(); }

TEST(ModifierTest, TotalsAndClamps) {
    // Total is 10 + 5 + 2 = 17: of the list entries 3 and 5 the larger one counts, while the 2
    // added with true goes on top.
    Modifier m(FP(10));
    m.AddModifier(FP(3), false);
    m.AddModifier(FP(5), false);
    m.AddModifier(FP(2), true);
    EXPECT_EQ(F(m.Total()), 17.0f);
    EXPECT_EQ(F(m._modifier), 5.0f);
    // Taking out the largest entry makes the next one count, so the total is 10 + 3 + 2 = 15.
    m.RemoveModifier(FP(5), false);
    EXPECT_EQ(F(m.Total()), 15.0f);
    m.RemoveModifier(FP(7), false);  // not in the list
    EXPECT_EQ(F(m.Total()), 15.0f);
    m.AddModifier(FP(5), false);

    // Works on a copy, so the limits set here do not reach m, whose unclamped total is needed
    // again below.
    Modifier clamped = m;
    clamped.SetMaxValue(FP(12));
    EXPECT_EQ(F(clamped.Total()), 12.0f);
    // The limits now contradict each other: 17 is above 12, so 12 is returned and the minimum of
    // 20 is not applied.
    clamped.SetMinValue(FP(20));  // the maximum is tested first
    EXPECT_EQ(F(clamped.Total()), 12.0f);
    Modifier low = m;
    low.SetMinValue(FP(20));
    EXPECT_EQ(F(low.Total()), 20.0f);

    // Pins do not enter a plain modifier's total; Clear keeps base, clamps and pins.
    m.AddFixedModifier(FP(99), {});
    EXPECT_EQ(F(m.Total()), 17.0f);
    m.Clear();
    EXPECT_EQ(F(m.Total()), 10.0f);
    // A cleared list is present but empty, unlike that of a new modifier, which has none and
    // serialises as null.
    ASSERT_TRUE(m._modifiers.has_value());
    EXPECT_TRUE(m._modifiers->empty());
    EXPECT_EQ(m.fixedModifier.size(), 1u);

    Modifier half(FP(1.5f));
    EXPECT_EQ(half.ToString(), "Total = 1.5");
    EXPECT_EQ(Modifier(FP(1e7f)).ToString(), "Total = 1E+07");
    // Integers are floored, not truncated: -2.75 gives -3.
    EXPECT_EQ(Modifier(FP(-2.75f)).AsInt(), -3);
    EXPECT_EQ(F(Modifier(FP(-2.75f)).TotalInt()), -3.0f);
}

TEST(ModifierTest, ManyEntriesStayInOrderAndAddingThemIsNotQuadraticInSorting) {
    // Thirty thousand entries of each kind, added one by one and merged: a full sort per entry
    // took minutes here; the lists stay ordered (boosts descending, reductions ascending).
    constexpr int n = 30000;
    // Positive values go to the boosts and negative ones to the reductions, so this one object
    // fills both lists.
    FactorModifier f(FP(1));
    for (int i = 0; i < n; ++i) {
        // 7919 shares no factor with 30000, so k takes each value from 0 to 29999 once. The
        // largest product is about 2.4e8 and fits an int.
        int k = (i * 7919) % n;  // every value once, in a scattered order
        f.AddModifier(FP(static_cast<float>(k + 1)), false);
        f.AddModifier(FP(-static_cast<float>(k + 1) / n), false);
    }
    FactorModifier merged(FP(1));
    // Merging has to give the same ordered lists as adding one by one, which is why both objects
    // go through the same checks.
    merged.Add(f);
    for (const FactorModifier* m : {&f, &merged}) {
        ASSERT_EQ(m->_modifiers->size(), static_cast<size_t>(n));
        ASSERT_EQ(m->_minusModifiers->size(), static_cast<size_t>(n));
        EXPECT_TRUE(std::is_sorted(m->_modifiers->begin(), m->_modifiers->end(),
                                   [](FP a, FP b) { return a.RawValue() > b.RawValue(); }));
        EXPECT_TRUE(std::is_sorted(m->_minusModifiers->begin(), m->_minusModifiers->end(),
                                   [](FP a, FP b) { return a.RawValue() < b.RawValue(); }));
        // The effective values are the extremes of the lists: the boosts run up to 30000 and the
        // reductions down to -30000 / 30000 = -1.
        EXPECT_EQ(F(m->_modifier), static_cast<float>(n));
        EXPECT_EQ(F(m->_minusModifier), -1.0f);
    }
    // Removals find their entry in the ordered list.
    f.RemoveModifier(FP(static_cast<float>(n)), false);
    EXPECT_EQ(F(f._modifier), static_cast<float>(n - 1));
    EXPECT_EQ(f._modifiers->size(), static_cast<size_t>(n - 1));

    // A list read from a dictionary keeps its order until the next change, which orders it.
    Modifier m;
    // The raw entries are 1, 3 and 2, each times 2^32, and the stored effective entry is 1
    // although 3 is larger. Reading accepts both as they stand.
    m.Deserialize(R"({"baseValue":0,"modifiers":[4294967296,12884901888,8589934592],"modifier":4294967296,)"
                  R"("bonus":0,"hasMaxValue":false,"hasMinValue":false,"maxValue":0,"minValue":0})");
    EXPECT_EQ(F((*m._modifiers)[0]), 1.0f);
    // Adding 2.5 sorts the whole list and picks the effective entry anew, so the total becomes 3
    // and no longer rests on the stored 1.
    m.AddModifier(FP(2.5f), false);
    std::vector<float> order;
    for (FP v : *m._modifiers) order.push_back(F(v));
    EXPECT_EQ(order, (std::vector<float>{3.0f, 2.5f, 2.0f, 1.0f}));
    EXPECT_EQ(F(m.Total()), 3.0f);
}

TEST(ModifierTest, OperatorsWithAnFPOnEitherSideAndAcrossClasses) {
    Modifier m(FP(6));
    GameModifier g(FP(10));
    FactorModifier f(FP(2));
    // Operators work on totals and return a plain FP; the modifiers themselves stay unchanged, so
    // later lines can reuse them.
    EXPECT_EQ(F(FP(1) + m), 7.0f);
    EXPECT_EQ(F(FP(1) - m), -5.0f);
    EXPECT_EQ(F(FP(12) * g), 120.0f);
    EXPECT_EQ(F(FP(3) / m), 0.5f);
    EXPECT_EQ(F(FP(13) % m), 1.0f);
    EXPECT_EQ(F(FP(1) + f), 3.0f);
    EXPECT_TRUE(FP(6) == m && m == FP(6) && FP(5) < g && FP(2) <= f && FP(11) > g && FP(2) >= f);
    // Two classes meet as plain modifiers, in either order.
    EXPECT_EQ(F(g - m), 4.0f);
    EXPECT_EQ(F(m - g), -4.0f);
    EXPECT_EQ(F(f + m), 8.0f);
    EXPECT_TRUE(m < g && !(g < m) && g > m && m != g);
    EXPECT_TRUE(GameModifier(FP(6)) == m && m == GameModifier(FP(6)));
}

TEST(ModifierTest, FactorReductionsAndPins) {
    FactorModifier f(FP(1));
    // Reductions added with true multiply: 0.8 * 0.8 = 0.64, held in _minus.
    f.AddModifier(FP(-0.2f), true);
    f.AddModifier(FP(-0.2f), true);
    EXPECT_NEAR(F(f._minus), 0.64f, 1e-6f);
    EXPECT_NEAR(F(f.Total()), 0.64f, 1e-6f);

    FactorModifier g(FP(1));
    // Reductions added with false do not stack; the strongest counts, so -0.1 and -0.3 give 0.7.
    g.AddModifier(FP(-0.1f), false);
    g.AddModifier(FP(-0.3f), false);
    EXPECT_NEAR(F(g.Total()), 0.7f, 1e-6f);
    // The boost is added to the base before the reduction applies: (1 + 0.5) * 0.7 = 1.05. Once
    // -0.3 is removed, -0.1 takes its place.
    g.AddModifier(FP(0.5f), false);
    EXPECT_NEAR(F(g.Total()), 1.05f, 1e-6f);
    g.RemoveModifier(FP(-0.3f), false);
    EXPECT_NEAR(F(g.Total()), 1.5f * 0.9f, 1e-6f);

    // Pins: the most recent wins, with no clamp and no reductions; removal by buff identity.
    Engine::Lua::LuaEnv env;
    auto tables = env.DoString("return {}, {}");
    // Both tables are empty and differ in identity alone, so a comparison by content would remove
    // the wrong pin.
    Engine::Lua::LuaTable buffA(tables[0]), buffB(tables[1]);
    // A maximum of 1 is set so that the pinned totals 2 and 3 show that it is passed over.
    g.SetMaxValue(FP(1));
    g.AddFixedModifier(FP(2), buffA);
    EXPECT_EQ(F(g.Total()), 2.0f);
    g.AddFixedModifier(FP(3), buffB);
    EXPECT_EQ(F(g.Total()), 3.0f);
    g.RemoveFixedModifier(buffB);
    EXPECT_EQ(F(g.Total()), 2.0f);
    g.RemoveFixedModifier(buffB);  // already gone
    EXPECT_EQ(g.fixedModifier.size(), 1u);
    g.RemoveFixedModifier(buffA);
    EXPECT_TRUE(g.fixedModifier.empty());
}

TEST(ModifierTest, FullReductionRemovedRestoresTheFactor) {
    FactorModifier f(FP(2));
    f.AddModifier(FP(-0.5f), true);
    EXPECT_EQ(F(f.Total()), 1.0f);
    // A full reduction multiplies by 1 - 1 = 0. Division cannot undo that, and the earlier 0.5
    // still has to come back once the full reductions are gone.
    f.AddModifier(FP(-1), true);
    EXPECT_EQ(F(f.Total()), 0.0f);
    // A second full reduction is added, so the first removal must leave the total at 0 and the
    // second must restore 2 * 0.5 = 1.
    f.AddModifier(FP(-1), true);
    f.RemoveModifier(FP(-1), true);
    EXPECT_EQ(F(f.Total()), 0.0f);  // one still in force
    f.RemoveModifier(FP(-1), true);
    EXPECT_EQ(F(f.Total()), 1.0f);
    EXPECT_EQ(F(f._minus), 0.5f);
    // While in force the dictionary holds the factor it yields.
    f.AddModifier(FP(-1), true);
    EXPECT_EQ(f.ConvertToDict()["minus"].get<int64_t>(), 0);
    f.Clear();
    EXPECT_EQ(F(f.Total()), 2.0f);
}

TEST(ModifierTest, GameModifierAndMerging) {
    GameModifier g(FP(100));
    g.AddModifier(FP(10), true);
    // The nested factor scales the base alone: 10 + 100 * 0.5 = 60. The bonus is not reduced.
    g.factor->AddModifier(FP(-0.5f), true);
    EXPECT_EQ(F(g.Total()), 60.0f);
    g.AddFixedModifier(FP(1), {});
    g.SetMaxValue(FP(1));  // neither enters a game modifier's total
    EXPECT_EQ(F(g.Total()), 60.0f);

    GameModifier other(FP(1));
    other.AddModifier(FP(4), false);
    other.factor->AddModifier(FP(-0.5f), true);
    g.Add(other);  // base 101, entry 4; the factors merge too: base 2, reductions 0.25
    // In numbers, 14 + 101 * 0.5 = 64.5. The factor bases add up to 2, while the reductions
    // multiply to 0.25.
    EXPECT_EQ(F(g.Total()), (4.0f + 10.0f) + 101.0f * (2.0f * 0.25f));
    g.Clear();  // bases stay
    // The factor is cleared as well, yet its merged base of 2 stays, so the total is 202.
    EXPECT_EQ(F(g.Total()), 101.0f * 2.0f);

    FactorModifier f(FP(1));
    Modifier plain(FP(1));
    // The plain modifier keeps -0.25 in its ordinary list; it is sorted into the reductions when
    // the factor modifier merges it.
    plain.AddModifier(FP(-0.25f), false);  // a non-positive entry goes to the reductions
    f.Add(plain);
    EXPECT_EQ(F(f._baseValue), 2.0f);
    EXPECT_EQ(F(f._minusModifier), -0.25f);

    // Equals: the plain modifier accepts any modifier, the subclasses only their own class.
    Modifier sixty(FP(60));
    GameModifier game(FP(60));
    EXPECT_TRUE(sixty.Equals(game));
    EXPECT_FALSE(game.Equals(sixty));
    // Equal totals do not mean equal hash codes, so modifiers that compare equal with == cannot
    // stand in for each other as hash keys.
    EXPECT_NE(sixty.GetHashCode(), Modifier(FP(60)).GetHashCode());
    EXPECT_TRUE(sixty == FP(60));
    // Dividing by a total of 0 follows the FP rule and gives the largest value instead of an
    // error.
    EXPECT_EQ(F(sixty / Modifier(FP(0))), F(FP::MaxValue));
}

TEST(ModifierTest, JsonForms) {
    Modifier m(FP(1));
    // Numbers are written raw, so a base of 1 appears as 4294967296. The comparison is on text and
    // therefore fixes the order of the keys too.
    EXPECT_EQ(m.Serialize(),
              R"({"baseValue":4294967296,"modifiers":null,"modifier":0,"bonus":0,"hasMaxValue":false,)"
              R"("hasMinValue":false,"maxValue":0,"minValue":0})");
    Modifier copy;
    copy.Deserialize(m.Serialize());
    EXPECT_EQ(F(copy.Total()), 1.0f);

    GameModifier g(FP(3));
    g.AddModifier(FP(2), false);
    g.SetMinValue(FP(-1));
    g.factor->AddModifier(FP(-0.5f), false);
    g.factor->AddModifier(FP(0.25f), false);
    auto text = g.Serialize();
    // 1073741824 is 0.25 in raw form. The boost sits in the ordinary list and the -0.5 in
    // minusModifiers.
    EXPECT_NE(text.find(R"("factor":{"baseValue":4294967296,"modifiers":[1073741824],"modifier":1073741824,)"),
              std::string::npos)
        << text;
    // minus stays at 1, raw 4294967296, because a reduction added with false enters the list and
    // does not change the multiplied factor.
    EXPECT_NE(text.find(R"("minus":4294967296,"minusModifier":-2147483648,"minusModifiers":[-2147483648]})"),
              std::string::npos)
        << text;
    auto back = GameModifier::Create(text);
    EXPECT_EQ(back->Serialize(), text);
    EXPECT_EQ(F(back->Total()), F(g.Total()));

    // Stored effective entries are taken as they are; a fraction is rounded; a non-array list
    // value keeps the old list.
    Modifier r;
    r.AddModifier(FP(7), false);
    r.Deserialize(R"({"baseValue":1.6,"modifiers":"x","modifier":0,"bonus":2.5,"hasMaxValue":false,)"
                  R"("hasMinValue":false,"maxValue":0,"minValue":0})");
    // 1.6 is read as a raw value and rounds to raw 2, a tiny fraction and not the number 2.
    EXPECT_EQ(r._baseValue.RawValue(), 2);
    EXPECT_EQ(r._bonus.RawValue(), 2);  // ties to even
    ASSERT_TRUE(r._modifiers.has_value());
    EXPECT_EQ(r._modifiers->size(), 1u);
    // The kept list still holds 7, but the stored effective entry of 0 replaces the computed one.
    EXPECT_EQ(F(r._modifier), 0.0f);

    // A missing key is an error; the keys read before it stay applied.
    Modifier partial;
    try {
        partial.Deserialize(R"({"baseValue":8589934592,"modifiers":null,"modifier":0})");
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "ParseFromObject: the dictionary has no key \"bonus\"");
    }
    // Reading is not all or nothing: raw 8589934592 has already set the base to 2 when the missing
    // key raises the error.
    EXPECT_EQ(F(partial._baseValue), 2.0f);
    FactorModifier noFactorKeys;
    // The text of a plain modifier lacks the keys for reductions, so a factor modifier refuses it.
    EXPECT_THROW(noFactorKeys.Deserialize(m.Serialize()), std::invalid_argument);
    // Covers an array, text that is no JSON, an empty text, a value that is not a number and a
    // number out of range; each must raise the same exception type.
    for (const char* bad : {"[1]", "not json", "", R"({"baseValue":true})", R"({"baseValue":1e300})"})
        EXPECT_THROW(Modifier().Deserialize(bad), std::invalid_argument) << bad;
}

// ---------------------------------------------------------------- scripts

class ModifierLuaTest : public LuaTest::Scripts<> {
protected:
    void SetUp() override { Engine::Lua::Require(env, &RegisterModifierBindings); }
};

TEST_F(ModifierLuaTest, OperatorsAndMembers) {
    // m totals 10 + 5 + 2 = 17. The 2 is passed as a plain Lua number, which is accepted where an
    // FP is expected.
    env.DoString("FP = Quendal.FP m = Modifier(FP(10)) m:AddModifier(FP(5), false) m:AddModifier(2, true)"
                 " f = FactorModifier(FP(1)) g = GameModifier(FP(100))");
    // The cases share one Lua state and run in order, and some of them change m, f or g. The case
    // that sets m.BaseValue to 20 turns 17 into 27, so cases that expect 17 must stay above it.
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"return m.Total:AsFloat()", "17.0"},
        {"return (m + FP(1)):AsFloat()", "18.0"},
        {"return (m + m):AsFloat()", "34.0"},
        {"return (m - 7):AsFloat() .. ',' .. (m * 2):AsFloat() .. ',' .. (m % 5):AsFloat()", "10.0,34.0,2.0"},
        {"return (-m):AsFloat()", "-17.0"},
        {"return tostring(m > FP(16)) .. tostring(m >= FP(17)) .. tostring(m < FP(16)) .. tostring(m <= 17)",
         "truetruefalsetrue"},
        {"return tostring(FP(16) < m) .. tostring(FP(18) <= m) .. tostring(16 < m)", "truefalsetrue"},
        {"return tostring(m == FP(17)) .. tostring(FP(17) == m) .. tostring(m ~= Modifier(FP(17)))", "truetruefalse"},
        {"return tostring(m == Engine.Vector2(1, 2))", "false"},
        {"return tostring(m)", "Total = 17"},
        {"return select(2, pcall(function() return f + f end))",
         "invalid arguments to FactorModifier.__add (two factor modifiers)"},
        {"return (f + FP(1)):AsFloat() .. ',' .. (f - f):AsFloat()", "2.0,0.0"},
        {"g.factor:AddModifier(FP(-0.5), true) g:AddModifier(10, true) return g.Total:AsFloat()", "60.0"},
        {"return tostring(Modifier(FP(60)):Equals(g)) .. tostring(g:Equals(Modifier(FP(60))))", "truefalse"},
        {"local t = m:GetTotal() local i = Modifier(FP(2.5)):GetTotalInt() return t:AsFloat() .. ',' .. i:AsFloat()",
         "17.0,2.0"},
        {"local a, b = {}, {} f:AddFixedModifier(FP(2), a) f:AddFixedModifier(FP(3), b) local t3 = f.Total:AsFloat()"
         " f:RemoveFixedModifier(b) return t3 .. ',' .. f.Total:AsFloat() .. ',' .. #f.fixedModifier .. ','"
         " .. tostring(f.fixedModifier[1].buff == a)",
         "3.0,2.0,1,true"},
        {"local x = FactorModifier(FP(1)) x:AddModifier(FP(-1), true) x:RemoveModifier(FP(-1), true)"
         " return x.Total:AsFloat()",
         "1.0"},
        {"m.BaseValue = FP(20) return m.Total:AsFloat()", "27.0"},
        {"return getmetatable(Modifier.BuffModifier(FP(1), {})).__name", "Modifier.BuffModifier"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

TEST_F(ModifierLuaTest, OperatorsWorkInBothOrdersAndAcrossClasses) {
    // m totals 6, g totals 10, f totals 2: each result is the operator on the two totals.
    env.DoString("FP = Quendal.FP m = Modifier(FP(6)) g = GameModifier(FP(10)) f = FactorModifier(FP(2))"
                 " function n(x) return x:AsFloat() end");
    // A plain number on the left works because Lua falls back to the right operand's metamethod.
    // That does not hold for ==, which Lua passes to __eq just when both sides are userdata or
    // both are tables, so equality is tested against FP(6) and not 6.
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"return n(FP(1) + m) .. ',' .. n(1 + m) .. ',' .. n(m + 1)", "7.0,7.0,7.0"},
        {"return n(FP(1) - m) .. ',' .. n(1 - m) .. ',' .. n(12 * m) .. ',' .. n(FP(3) / m) .. ',' .. n(13 % m)",
         "-5.0,-5.0,72.0,0.5,1.0"},
        {"return n(g - m) .. ',' .. n(m - g) .. ',' .. n(g + m) .. ',' .. n(f * g) .. ',' .. n(g / f)",
         "4.0,-4.0,16.0,20.0,5.0"},
        {"return tostring(g < m) .. tostring(m < g) .. tostring(g <= m) .. tostring(m >= f) .. tostring(f > g)",
         "falsetruefalsetruefalse"},
        {"local e = GameModifier(FP(6)) return tostring(e == m) .. tostring(m == e) .. tostring(e ~= m)",
         "truetruefalse"},
        {"return tostring(FP(6) == m) .. tostring(m == FP(6)) .. tostring(FP(7) <= m) .. tostring(FP(5) < g)",
         "truetruefalsetrue"},
        {"return n(f + m) .. ',' .. n(m + f) .. ',' .. n(FP(1) + f) .. ',' .. n(f + 1)", "8.0,8.0,3.0,3.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

TEST_F(ModifierLuaTest, DictionaryAndJsonFromScripts) {
    // In a dictionary an FP is taken at its value while a plain number is a raw one: 4294967296 *
    // 2 reads as 2.0. The list key may be absent, since a nil entry leaves no key in a Lua table;
    // that is why the error for a table holding just baseValue names modifier and not modifiers.
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"return Modifier(Quendal.FP(1)):Serialize()",
         R"({"baseValue":4294967296,"modifiers":null,"modifier":0,"bonus":0,"hasMaxValue":false,)"
         R"("hasMinValue":false,"maxValue":0,"minValue":0})"},
        {"local d = Modifier(Quendal.FP(1)):ConvertToDict()"
         " return d.baseValue:AsFloat() .. tostring(d.modifiers) .. tostring(d.hasMaxValue)",
         "1.0nilfalse"},
        // a dictionary from ConvertToDict reads back (FP values), and so does one of serialised numbers
        {"local g = GameModifier(Quendal.FP(3)) g.factor:AddModifier(Quendal.FP(-0.5), false)"
         " local h = GameModifier() h:ParseFromObject(g:ConvertToDict()) return h:Serialize() == g:Serialize()",
         "true"},
        {"local m = Modifier() m:ParseFromObject({baseValue = 4294967296 * 2, modifier = 0, bonus = 0,"
         " hasMaxValue = false, hasMinValue = false, maxValue = 0, minValue = 0}) return m.Total:AsFloat()",
         "2.0"},
        {"local m = Modifier() return select(2, pcall(m.ParseFromObject, m, {baseValue = 0}))",
         "ParseFromObject: the dictionary has no key \"modifier\""},
        {"return GameModifier.Create(GameModifier(Quendal.FP(5)):Serialize()).Total:AsFloat()", "5.0"},
        {"return select(2, pcall(GameModifier.Create, '{}'))", "ParseFromObject: the dictionary has no key \"baseValue\""},
        {"return select(2, pcall(Modifier().Deserialize, Modifier(), '[]'))", "Deserialize: the text is not a JSON object"},
    };
    // Errors reach the script as plain messages, which select(2, pcall(...)) picks out, so they
    // are compared like ordinary results.
    for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
}

}  // namespace
