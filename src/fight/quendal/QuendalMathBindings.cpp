/*
 * Exposes the scalar type FP and the QnMath function set to Lua scripts. An argument from Lua
 * passes through Stack<FP>, which turns a plain number or an FP object into an FP by value; the
 * bound function runs on it, and an FP result goes back as an FP object. Scripts can therefore mix
 * numbers and FPs, while C++ overloads, out-parameters and ref parameters are wrapped in lambdas
 * that give Lua ordinary arguments and results. FP is registered first, because pushing an FP
 * result looks up its class.
 */
#include "fight/quendal/QuendalBindings.h"

#include "fight/quendal/QnMath.h"
#include "fight/quendal/QuendalLua.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using namespace Quendal;

namespace {

// The arithmetic operators take a number on either side, since both operands are read as FP: with
// x = FP(0.5), 2 - x reaches __sub with a = 2 and b = 0.5 and gives an FP of 1.5. Equality
// differs: Lua does not call __eq for an object and a number, so x == 0.5 is false although
// x:Equals(0.5) compares the values. An Equals argument that is neither a number nor an FP falls
// to the LuaRef overload and gives false.
void RegisterFP(LuaEnv& env) {
    // Names that differ only in case, such as One and ONE or Pi and PI, are separate entries bound
    // to separate C++ members, and Lua keeps them apart. The constructor without a value gives
    // FP::Zero. Set and the method Negate take FP& and change the object they are called on, so
    // two Lua variables holding the same object both see the change.
    Class<FP>(env, "Quendal.FP")
        .Constructor([](std::optional<FP> v) { return v.value_or(FP::Zero); })
        .Field("_floatValue", &FP::_floatValue)
        .Property("_serializedValue", &FP::_serializedValue, &FP::_serializedValue)
        .Getter("RawValue", &FP::RawValue)
        .StaticGetter("MaxValue", &FP::MaxValue)
        .StaticGetter("MinValue", &FP::MinValue)
        .StaticGetter("One", &FP::One)
        .StaticGetter("Two", &FP::Two)
        .StaticGetter("Three", &FP::Three)
        .StaticGetter("Four", &FP::Four)
        .StaticGetter("Ten", &FP::Ten)
        .StaticGetter("Half", &FP::Half)
        .StaticGetter("Const_1000", &FP::Const_1000)
        .StaticGetter("Zero", &FP::Zero)
        .StaticGetter("PositiveInfinity", &FP::PositiveInfinity)
        .StaticGetter("NegativeInfinity", &FP::NegativeInfinity)
        .StaticGetter("NaN", &FP::NaN)
        .StaticGetter("EN1", &FP::EN1)
        .StaticGetter("EN2", &FP::EN2)
        .StaticGetter("EN3", &FP::EN3)
        .StaticGetter("EN4", &FP::EN4)
        .StaticGetter("EN5", &FP::EN5)
        .StaticGetter("EN6", &FP::EN6)
        .StaticGetter("EN7", &FP::EN7)
        .StaticGetter("EN8", &FP::EN8)
        .StaticGetter("Epsilon", &FP::Epsilon)
        .StaticGetter("Pi", &FP::Pi)
        .StaticGetter("PiOver2", &FP::PiOver2)
        .StaticGetter("PiTimes2", &FP::PiTimes2)
        .StaticGetter("PiInv", &FP::PiInv)
        .StaticGetter("PiOver2Inv", &FP::PiOver2Inv)
        .StaticGetter("Deg2Rad", &FP::Deg2Rad)
        .StaticGetter("Rad2Deg", &FP::Rad2Deg)
        .StaticGetter("LutInterval", &FP::LutInterval)
        .StaticGetter("Log2Max", &FP::Log2Max)
        .StaticGetter("Log2Min", &FP::Log2Min)
        .StaticGetter("Ln2", &FP::Ln2)
        .StaticGetter("Precision", &FP::Precision)
        .StaticGetter("ONE", &FP::ONE)
        .StaticGetter("HALF", &FP::HALF)
        .StaticGetter("TEN", &FP::TEN)
        .StaticGetter("PI", &FP::PI)
        .StaticGetter("PI_OVER_2", &FP::PI_OVER_2)
        .StaticGetter("PI_TIMES_2", &FP::PI_TIMES_2)
        .StaticGetter("LN2", &FP::LN2)
        .StaticGetter("LOG2MAX", &FP::LOG2MAX)
        .StaticGetter("LOG2MIN", &FP::LOG2MIN)
        .StaticGetter("MAX_VALUE", &FP::MAX_VALUE)
        .StaticGetter("MIN_VALUE", &FP::MIN_VALUE)
        .StaticGetter("NUM_BITS", &FP::NUM_BITS)
        .StaticGetter("FRACTIONAL_PLACES", &FP::FRACTIONAL_PLACES)
        .Static("FromRaw", &FP::FromRaw)
        .Static("FromFloat", &FP::FromFloat)
        .Static("ToFloat", &FP::ToFloat)
        .Static("ToInt", &FP::ToInt)
        .Method("AsFloat", &FP::AsFloat)
        .Method("AsDouble", &FP::AsDouble)
        .Method("AsLong", &FP::AsLong)
        .Method("AsInt", &FP::AsInt)
        .Method("AsDecimal", &FP::AsDecimal)
        .Method("Set", [](FP& s, FP v) { s.Set(v); })
        .Method("Negate", [](FP& s) { s.Negate(); })
        .Static("Negate", [](FP v) {
            // FP::Negate(v, r) writes its answer into the second parameter, so a local receives it
            // and is returned. v is a copy, so the caller's object keeps its value, unlike with
            // the method of the same name.
            FP r;
            FP::Negate(v, r);
            return r;
        })
        .Static("FastAdd", [](FP a, FP b) { return FP::FastAdd(a, b); })
        .Static("FastSub", [](FP a, FP b) { return FP::FastSub(a, b); })
        .Static("FastMul", [](FP a, FP b) { return FP::FastMul(a, b); })
        .Static("OverflowAdd", [](FP a, FP b) { return FP::OverflowAdd(a, b); })
        .Static("OverflowSub", [](FP a, FP b) { return FP::OverflowSub(a, b); })
        .Static("OverflowMul", [](FP a, FP b) { return FP::OverflowMul(a, b); })
        .Static("FastDiv", [](FP x, FP y) {
            // FastDiv also reports through its last parameter; r carries that answer back, so that
            // scripts call FastDiv(x, y) just as they call FastMul.
            FP r;
            FP::FastDiv(x, y, r);
            return r;
        })
        .Static("FastMod", &FP::FastMod)
        .Method("Equals", [](FP& s, FP o) { return s.Equals(o); }, [](const FP&, LuaRef) { return false; })
        .Method("CompareTo", &FP::CompareTo)
        .Method("GetHashCode", &FP::GetHashCode)
        .Static("Sign", &FP::Sign)
        .Static("IsNaN", &FP::IsNaN)
        .Static("IsInfinity", &FP::IsInfinity)
        .Static("Abs", &FP::Abs)
        .Static("FastAbs", &FP::FastAbs)
        .Static("Floor", &FP::Floor)
        .Static("Ceiling", &FP::Ceiling)
        .Static("Round", &FP::Round)
        .Static("Sqrt", &FP::Sqrt)
        .Static("Sin", &FP::Sin)
        .Static("Cos", &FP::Cos)
        .Static("Tan", &FP::Tan)
        .Static("Asin", &FP::Asin)
        .Static("Acos", &FP::Acos)
        .Static("Atan", &FP::Atan)
        .Static("Atan2", &FP::Atan2)
        .Static("FastSin", &FP::FastSin)
        .Static("FastCos", &FP::FastCos)
        .Method("ToString", [](FP& s, std::optional<std::string> format) {
            // Without a format the parameterless overload runs, instead of an empty string being
            // passed on, so the default text stays FP's own choice.
            return format ? s.ToString(*format) : s.ToString();
        })
        .Meta("__add", [](FP a, FP b) { return a + b; })
        .Meta("__sub", [](FP a, FP b) { return a - b; })
        .Meta("__mul", [](FP a, FP b) { return a * b; })
        .Meta("__div", [](FP a, FP b) { return a / b; })
        .Meta("__mod", [](FP a, FP b) { return a % b; })
        .Meta("__unm", [](FP a) { return -a; })
        .Meta("__eq", [](FP a, FP b) { return a == b; }, OtherTypeNotEqual)
        .Meta("__lt", [](FP a, FP b) { return a < b; })
        .Meta("__le", [](FP a, FP b) { return a <= b; })
        .Meta("__tostring", [](FP a) { return a.ToString(); });
}

// No constructor is bound, so scripts use QnMath as a set of functions and constants. Max goes
// through lambdas because C++ has two overloads and a bare &M::Max would be ambiguous; the
// argument count picks one, so Max(1, 3) runs the first and Max(1, 3, 2) the second.
void RegisterQnMath(LuaEnv& env) {
    using M = QnMath;
    Class<M>(env, "Quendal.QnMath")
        .StaticGetter("Pi", &M::Pi)
        .StaticGetter("PiOver2", &M::PiOver2)
        .StaticGetter("Epsilon", &M::Epsilon)
        .StaticGetter("Deg2Rad", &M::Deg2Rad)
        .StaticGetter("Rad2Deg", &M::Rad2Deg)
        .StaticGetter("Infinity", &M::Infinity)
        .Static("Sqrt", &M::Sqrt)
        .Static("Max", [](FP a, FP b) { return M::Max(a, b); }, [](FP a, FP b, FP c) { return M::Max(a, b, c); })
        .Static("Min", &M::Min)
        .Static("Clamp", &M::Clamp)
        .Static("Clamp01", &M::Clamp01)
        .Static("Sin", &M::Sin)
        .Static("Cos", &M::Cos)
        .Static("Tan", &M::Tan)
        .Static("Asin", &M::Asin)
        .Static("Acos", &M::Acos)
        .Static("Atan", &M::Atan)
        .Static("Atan2", &M::Atan2)
        .Static("Floor", &M::Floor)
        .Static("Ceiling", &M::Ceiling)
        .Static("Round", &M::Round)
        .Static("Sign", &M::Sign)
        .Static("Abs", &M::Abs)
        .Static("Lerp", &M::Lerp)
        .Static("InverseLerp", &M::InverseLerp)
        .Static("SmoothStep", &M::SmoothStep)
        .Static("Hermite", &M::Hermite)
        .Static("CatmullRom", &M::CatmullRom)
        .Static("Barycentric", &M::Barycentric)
        .Static("Distance", &M::Distance)
        .Static("Pow2", &M::Pow2)
        .Static("Log2", &M::Log2)
        .Static("Ln", &M::Ln)
        .Static("Log", &M::Log)
        .Static("Pow", &M::Pow)
        .Static("MoveTowards", &M::MoveTowards)
        .Static("MoveTowardsAngle", &M::MoveTowardsAngle)
        .Static("DeltaAngle", &M::DeltaAngle)
        // currentVelocity is a ref parameter: passed, and its new value is the second result.
        .Static("SmoothDamp",
                [](FP current, FP target, Ref<FP>& currentVelocity, FP smoothTime, FP maxSpeed, FP deltaTime) {
                    // The velocity must survive from call to call, so a script writes x, v =
                    // SmoothDamp(x, target, v, ...) and passes v in again next time; keeping just
                    // the first result would restart each step from the old velocity. maxSpeed and
                    // deltaTime have no defaults here and must be given.
                    return M::SmoothDamp(current, target, currentVelocity.value, smoothTime, maxSpeed, deltaTime);
                })
        .Static("Repeat", [](FP t, FP length) { return M::Repeat(t, length); })
        .Static("NormalizeAngle", [](FP angle) { return M::NormalizeAngle(angle); });
}

}  // namespace

// Calls no Require of its own, unlike the matrix and shape registrations, so a new binding here
// that takes or returns a vector would need the vector bindings brought in first.
void RegisterQuendalMathBindings(LuaEnv& env) {
    RegisterFP(env);
    RegisterQnMath(env);
}
