#include "fight/quendal/QuendalBindings.h"

#include "platform/lua/EngineBindings.h"

#include <any>
#include <stdexcept>
#include <tuple>

#include "fight/quendal/ConstraintHierarchy2D.h"
#include "fight/quendal/MathUtils.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/QnMath.h"
#include "fight/quendal/QnRandom.h"
#include "fight/quendal/QuendalLua.h"
#include "fight/quendal/Settings.h"
#include "fight/quendal/Utils.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using namespace Quendal;

namespace {

// Lua calls __eq between two userdata of any kinds: values of another type are not equal.
constexpr auto NotEqual = [](LuaRef, LuaRef) { return false; };

using HitPool = Physics2D::Common::ObjectPool<QnRaycastHit2D>;

// A getter of a value fixed when the bindings are made.
template <class V>
auto Constant(V v) {
    return [v]() { return v; };
}

void RegisterFP(LuaEnv& env) {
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
            return format ? s.ToString(*format) : s.ToString();
        })
        .Meta("__add", [](FP a, FP b) { return a + b; })
        .Meta("__sub", [](FP a, FP b) { return a - b; })
        // A scalar times a vector: Lua asks the left operand first.
        .Meta("__mul", [](FP a, FP b) { return a * b; }, [](FP s, const QnVector2& v) { return s * v; },
              [](FP s, const QnVector& v) { return s * v; }, [](FP s, const QnVector4& v) { return s * v; })
        .Meta("__div", [](FP a, FP b) { return a / b; })
        .Meta("__mod", [](FP a, FP b) { return a % b; })
        .Meta("__unm", [](FP a) { return -a; })
        .Meta("__eq", [](FP a, FP b) { return a == b; }, NotEqual)
        .Meta("__lt", [](FP a, FP b) { return a < b; })
        .Meta("__le", [](FP a, FP b) { return a <= b; })
        .Meta("__tostring", [](FP a) { return a.ToString(); });
}

void RegisterQnVector2(LuaEnv& env) {
    using V = QnVector2;
    Class<V>(env, "Quendal.QnVector2")
        .Constructor([]() { return V(); }, [](FP v) { return V(v); }, [](FP x, FP y) { return V(x, y); })
        .Field("x", &V::x)
        .Field("y", &V::y)
        .StaticGetter("zero", &V::zero)
        .StaticGetter("one", &V::one)
        .StaticGetter("right", &V::right)
        .StaticGetter("left", &V::left)
        .StaticGetter("up", &V::up)
        .StaticGetter("down", &V::down)
        .Getter("xNumber", &V::xNumber)
        .Getter("yNumber", &V::yNumber)
        .Property("xSerializedValue", &V::xSerializedValue, &V::xSerializedValue)
        .Property("ySerializedValue", &V::ySerializedValue, &V::ySerializedValue)
        .Method("Set", [](V& s, const V& v) { s.Set(v); }, [](V& s, FP x, FP y) { s.Set(x, y); })
        .Method("SetNumber", &V::SetNumber)
        .Method("SetSerializedValue", &V::SetSerializedValue)
        .Static("Add", [](const V& a, const V& b) { return V::Add(a, b); })
        .Static("Sub", &V::Sub)
        .Static("Subtract", [](const V& a, const V& b) { return V::Subtract(a, b); })
        .Static("Multiply", [](const V& v, FP s) { return V::Multiply(v, s); })
        .Static("Divide", [](const V& v, FP d) { return V::Divide(v, d); })
        .Static("Negate", [](const V& v) { return V::Negate(v); })
        .Method("Scale", [](V& s, const V& o) { s.Scale(o); }, [](V& s, FP f) { s.Scale(f); })
        .Static("Scale", [](const V& a, const V& b) { return V::Scale(a, b); })
        .Static("Abs", &V::Abs)
        .Static("Min", &V::Min)
        .Static("Max", &V::Max)
        .Static("Clamp", &V::Clamp)
        .Static("Dot", [](const V& a, const V& b) { return V::Dot(a, b); })
        .Getter("magnitude", &V::magnitude)
        .Getter("sqrMagnitude", &V::sqrMagnitude)
        .Method("Length", [](V& s) { return s.Length(); })
        .Method("LengthSquared", &V::LengthSquared)
        .Static("Distance", [](const V& a, const V& b) { return V::Distance(a, b); })
        .Static("DistanceSquared", [](const V& a, const V& b) { return V::DistanceSquared(a, b); })
        .Method("IsZero", &V::IsZero)
        .Method("Normalize", [](V& s) { s.Normalize(); })
        .Static("Normalize", [](const V& v) { return V::Normalize(v); })
        .Getter("normalized", &V::normalized)
        .Static("ClampMagnitude", &V::ClampMagnitude)
        .Static("Lerp", &V::Lerp)
        .Static("LerpUnclamped", &V::LerpUnclamped)
        .Static("SmoothStep", &V::SmoothStep)
        .Static("Hermite", [](const V& v1, const V& t1, const V& v2, const V& t2,
                              FP amount) { return V::Hermite(v1, t1, v2, t2, amount); })
        .Static("CatmullRom", &V::CatmullRom)
        .Static("Barycentric", &V::Barycentric)
        .Static("Reflect", &V::Reflect)
        .Static("Angle", [](const V& a) { return V::Angle(a); }, [](const V& a, const V& b) { return V::Angle(a, b); })
        .Static("DirAngle", [](const V& a, const V& b) {
            FP r;
            V::DirAngle(a, b, r);
            return r;
        })
        .Static("Rotate", &V::Rotate)
        .Static("FromPolarCoordinates", &V::FromPolarCoordinates)
        .Method("Equals", [](V& s, const V& o) { return s.Equals(o); }, [](const V&, LuaRef) { return false; })
        .Method("GetHashCode", &V::GetHashCode)
        .Method("ToString", &V::ToString)
        .Meta("__add", [](const V& a, const V& b) { return a + b; })
        .Meta("__sub", [](const V& a, const V& b) { return a - b; })
        .Meta("__unm", [](const V& a) { return -a; })
        .Meta("__mul", [](const V& a, const V& b) { return a * b; }, [](const V& v, FP s) { return v * s; },
              [](FP s, const V& v) { return s * v; })
        .Meta("__div", [](const V& a, const V& b) { return a / b; }, [](const V& v, FP d) { return v / d; })
        .Meta("__eq", [](const V& a, const V& b) { return a == b; }, NotEqual)
        .Meta("__tostring", [](const V& v) { return v.ToString(); });
}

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
                    return M::SmoothDamp(current, target, currentVelocity.value, smoothTime, maxSpeed, deltaTime);
                })
        .Static("Repeat", [](FP t, FP length) { return M::Repeat(t, length); })
        .Static("NormalizeAngle", [](FP angle) { return M::NormalizeAngle(angle); });
}


void RegisterUtils(LuaEnv& env) {
    Class<Utils>(env, "Quendal.Utils")
        .Static("ToEngineVector2", [](const QnVector2& v) { return Utils::ToEngineVector2(v); },
                [](const QnVector& v) { return Utils::ToEngineVector2(v); })
        .Static("ToEngineVector3", [](const QnVector2& v) { return Utils::ToEngineVector3(v); },
                [](const QnVector& v) { return Utils::ToEngineVector3(v); })
        .Static("ToQnVector2", [](const Engine::Vector2& v) { return Utils::ToQnVector2(v); },
                [](const Engine::Vector3& v) { return Utils::ToQnVector2(v); })
        .Static("Abs", &Utils::Abs);
}

void RegisterQnRandom(LuaEnv& env) {
    using R = QnRandom;
    Class<R>(env, "Quendal.QnRandom")
        .Constructor([]() { return std::make_shared<R>(); }, [](int seed) { return std::make_shared<R>(seed); },
                     [](const std::vector<int>& init) { return std::make_shared<R>(init); })
        .StaticGetter("N", &R::N)
        .StaticGetter("M", &R::M)
        .StaticGetter("MATRIX_A", &R::MATRIX_A)
        .StaticGetter("UPPER_MASK", &R::UPPER_MASK)
        .StaticGetter("LOWER_MASK", &R::LOWER_MASK)
        .StaticGetter("MAX_RAND_INT", &R::MAX_RAND_INT)
        .StaticGetter("MaxRandomInt", &R::MaxRandomInt)
        .StaticProperty(
            "instance", []() { return R::instance.load(); }, [](std::shared_ptr<R> r) { R::instance.store(std::move(r)); })
        .Static("New", &R::New)
        .Static("Init", &R::Init)
        .Static("CallNext", &R::CallNext)
        .Static("Range", [](int a, int b) { return R::Range(a, b); }, [](float a, float b) { return R::Range(a, b); })
        .StaticGetter("value", &R::value)
        .StaticGetter("insideUnitSphere", &R::insideUnitSphere)
        .Method("Next", [](R& r) { return r.Next(); }, [](R& r, int a, int b) { return r.Next(a, b); },
                [](R& r, float a, float b) { return r.Next(a, b); })
        .Method("NextFP", &R::NextFP)
        .Method("Initialize", [](R& r) { r.Initialize(); }, [](R& r, int seed) { r.Initialize(seed); },
                [](R& r, const std::vector<int>& init) { r.Initialize(init); })
        .Method("GenRandInt32", &R::GenRandInt32)
        .Method("GenRandReal1", &R::GenRandReal1)
        .Method("GenRandReal2", &R::GenRandReal2)
        .Method("GenRandReal3", &R::GenRandReal3)
        .Method("GenRandRes53", &R::GenRandRes53)
        .Property("mt", &R::GetMt, &R::SetMt)
        .Property("mti", &R::GetMti, &R::SetMti)
        .Getter("mag01", [](R& r) { return std::vector<uint32_t>{r.mag01[0], r.mag01[1]}; });
}

void RegisterQnVector(LuaEnv& env) {
    using V = QnVector;
    Class<V>(env, "Quendal.QnVector")
        .Constructor([]() { return V(); }, [](FP v) { return V(v); }, [](FP x, FP y, FP z) { return V(x, y, z); })
        .Field("x", &V::x)
        .Field("y", &V::y)
        .Field("z", &V::z)
        .StaticGetter("zero", &V::zero)
        .StaticGetter("one", &V::one)
        .StaticGetter("left", &V::left)
        .StaticGetter("right", &V::right)
        .StaticGetter("up", &V::up)
        .StaticGetter("down", &V::down)
        .StaticGetter("back", &V::back)
        .StaticGetter("forward", &V::forward)
        .StaticGetter("MinValue", &V::MinValue)
        .StaticGetter("MaxValue", &V::MaxValue)
        .StaticGetter("ZeroEpsilonSq", &V::ZeroEpsilonSq)
        .Method("Set", [](V& s, const V& v) { s.Set(v); }, [](V& s, FP x, FP y, FP z) { s.Set(x, y, z); })
        .Method("MakeZero", &V::MakeZero)
        .Method("IsZero", &V::IsZero)
        .Method("IsNearlyZero", &V::IsNearlyZero)
        .Getter("sqrMagnitude", &V::sqrMagnitude)
        .Getter("magnitude", &V::magnitude)
        .Getter("normalized", &V::normalized)
        .Method("Normalize", [](V& s) { s.Normalize(); })
        .Static("Normalize", [](const V& v) { return V::Normalize(v); })
        .Static("Abs", &V::Abs)
        .Static("ClampMagnitude", &V::ClampMagnitude)
        .Method("Scale", [](V& s, const V& o) { s.Scale(o); })
        .Static("Scale", [](const V& a, const V& b) { return V::Scale(a, b); })
        .Static("Lerp", &V::Lerp)
        .Static("Min", &V::Min)
        .Static("Max", &V::Max)
        .Static("Distance", &V::Distance)
        .Static("Transform", &V::Transform)
        .Static("TransposedTransform", &V::TransposedTransform)
        .Static("Dot", &V::Dot)
        .Static("Project", &V::Project)
        .Static("ProjectOnPlane", &V::ProjectOnPlane)
        .Static("Angle", &V::Angle)
        .Static("SignedAngle", &V::SignedAngle)
        .Static("Add", &V::Add)
        .Static("Divide", &V::Divide)
        .Static("Subtract", &V::Subtract)
        .Static("Cross", &V::Cross)
        .Static("Negate", &V::Negate)
        // Both are ref parameters: the swapped values come back as two results.
        .Static("Swap", [](Ref<V>& a, Ref<V>& b) { V::Swap(a.value, b.value); })
        .Static("Multiply", &V::Multiply)
        .Method("ToQnVector2", &V::ToQnVector2)
        .Method("ToQnVector4", &V::ToQnVector4)
        .Method("ToString", &V::ToString)
        .Meta("__add", [](const V& a, const V& b) { return a + b; })
        .Meta("__sub", [](const V& a, const V& b) { return a - b; })
        .Meta("__unm", [](const V& a) { return -a; })
        .Meta("__mul", [](const V& a, const V& b) { return a * b; }, [](const V& v, FP s) { return v * s; },
              [](FP s, const V& v) { return s * v; })
        .Meta("__mod", [](const V& a, const V& b) { return a % b; })
        .Meta("__div", [](const V& v, FP s) { return v / s; })
        .Meta("__eq", [](const V& a, const V& b) { return a == b; }, NotEqual)
        .Meta("__tostring", [](const V& v) { return v.ToString(); });
}

void RegisterQnVector4(LuaEnv& env) {
    using V = QnVector4;
    Class<V>(env, "Quendal.QnVector4")
        .Constructor([]() { return V(); }, [](FP v) { return V(v); },
                     [](FP x, FP y, FP z, FP w) { return V(x, y, z, w); })
        .Field("x", &V::x)
        .Field("y", &V::y)
        .Field("z", &V::z)
        .Field("w", &V::w)
        .StaticGetter("zero", &V::zero)
        .StaticGetter("one", &V::one)
        .StaticGetter("MinValue", &V::MinValue)
        .StaticGetter("MaxValue", &V::MaxValue)
        .StaticGetter("ZeroEpsilonSq", &V::ZeroEpsilonSq)
        .Method("Set", &V::Set)
        .Method("MakeZero", &V::MakeZero)
        .Method("IsZero", &V::IsZero)
        .Method("IsNearlyZero", &V::IsNearlyZero)
        .Getter("sqrMagnitude", &V::sqrMagnitude)
        .Getter("magnitude", &V::magnitude)
        .Getter("normalized", &V::normalized)
        .Method("Normalize", [](V& s) { s.Normalize(); })
        .Static("Normalize", [](const V& v) { return V::Normalize(v); })
        .Static("Abs", &V::Abs)
        .Static("ClampMagnitude", &V::ClampMagnitude)
        .Method("Scale", [](V& s, const V& o) { s.Scale(o); })
        .Static("Scale", [](const V& a, const V& b) { return V::Scale(a, b); })
        .Static("Lerp", &V::Lerp)
        .Static("Min", &V::Min)
        .Static("Max", &V::Max)
        .Static("Distance", &V::Distance)
        .Static("Transform", &V::Transform)
        .Static("Dot", &V::Dot)
        .Static("Add", &V::Add)
        .Static("Divide", &V::Divide)
        .Static("Subtract", &V::Subtract)
        .Static("Negate", &V::Negate)
        .Static("Swap", [](Ref<V>& a, Ref<V>& b) { V::Swap(a.value, b.value); })
        .Static("Multiply", &V::Multiply)
        .Method("ToQnVector", &V::ToQnVector)
        .Method("ToString", &V::ToString)
        .Meta("__add", [](const V& a, const V& b) { return a + b; })
        .Meta("__sub", [](const V& a, const V& b) { return a - b; })
        .Meta("__unm", [](const V& a) { return -a; })
        .Meta("__mul", [](const V& a, const V& b) { return a * b; }, [](const V& v, FP s) { return v * s; },
              [](FP s, const V& v) { return s * v; })
        .Meta("__div", [](const V& v, FP s) { return v / s; })
        .Meta("__eq", [](const V& a, const V& b) { return a == b; }, NotEqual)
        .Meta("__tostring", [](const V& v) { return v.ToString(); });
}

void RegisterQnQuaternion(LuaEnv& env) {
    using Q = QnQuaternion;
    Class<Q>(env, "Quendal.QnQuaternion")
        .Constructor([]() { return Q(); }, [](FP x, FP y, FP z, FP w) { return Q(x, y, z, w); })
        .Field("x", &Q::x)
        .Field("y", &Q::y)
        .Field("z", &Q::z)
        .Field("w", &Q::w)
        .StaticGetter("identity", &Q::identity)
        .Method("Set", &Q::Set)
        .Method("SetFromToRotation", &Q::SetFromToRotation)
        .Method("Normalize", [](Q& s) { s.Normalize(); })
        .Static("Normalize", [](const Q& q) { return Q::Normalize(q); })
        .Static("Add", &Q::Add)
        .Static("Subtract", &Q::Subtract)
        .Static("Multiply", [](const Q& a, const Q& b) { return Q::Multiply(a, b); },
                [](const Q& q, FP s) { return Q::Multiply(q, s); })
        .Static("Dot", &Q::Dot)
        .Static("Conjugate", &Q::Conjugate)
        .Static("Inverse", &Q::Inverse)
        .Static("Angle", &Q::Angle)
        .Static("AngleAxis", &Q::AngleAxis)
        .Static("Euler", [](FP x, FP y, FP z) { return Q::Euler(x, y, z); },
                [](const QnVector& e) { return Q::Euler(e); })
        .Static("CreateFromYawPitchRoll", &Q::CreateFromYawPitchRoll)
        .Static("CreateFromMatrix", &Q::CreateFromMatrix)
        .Static("LookRotation", [](const QnVector& f, std::optional<QnVector> up) {
            return Q::LookRotation(f, up.value_or(QnVector::up));
        })
        .Static("FromToRotation", &Q::FromToRotation)
        .Static("Slerp", &Q::Slerp)
        .Static("Lerp", &Q::Lerp)
        .Static("LerpUnclamped", &Q::LerpUnclamped)
        .Static("RotateTowards", &Q::RotateTowards)
        .Getter("eulerAngles", &Q::eulerAngles)
        .Method("ToString", &Q::ToString)
        .Meta("__mul", [](const Q& a, const Q& b) { return a * b; }, [](const Q& q, const QnVector& v) { return q * v; })
        .Meta("__add", [](const Q& a, const Q& b) { return a + b; })
        .Meta("__sub", [](const Q& a, const Q& b) { return a - b; })
        .Meta("__eq", [](const Q& a, const Q& b) { return a == b; }, NotEqual)
        .Meta("__tostring", [](const Q& q) { return q.ToString(); });
}

void RegisterQnMatrix(LuaEnv& env) {
    using M = QnMatrix;
    Class<M>(env, "Quendal.QnMatrix")
        .Constructor([]() { return M(); },
                     [](FP m11, FP m12, FP m13, FP m21, FP m22, FP m23, FP m31, FP m32, FP m33) {
                         return M(m11, m12, m13, m21, m22, m23, m31, m32, m33);
                     })
        .Field("M11", &M::M11)
        .Field("M12", &M::M12)
        .Field("M13", &M::M13)
        .Field("M21", &M::M21)
        .Field("M22", &M::M22)
        .Field("M23", &M::M23)
        .Field("M31", &M::M31)
        .Field("M32", &M::M32)
        .Field("M33", &M::M33)
        .StaticGetter("Identity", &M::Identity)
        .StaticGetter("Zero", &M::Zero)
        .Static("Multiply", [](const M& a, const M& b) { return M::Multiply(a, b); },
                [](const M& a, FP s) { return M::Multiply(a, s); })
        .Static("Add", &M::Add)
        .Method("Determinant", &M::Determinant)
        .Method("Trace", &M::Trace)
        .Static("Inverse", &M::Inverse)
        .Method("Invert", &M::Invert)
        .Static("Transpose", &M::Transpose)
        .Static("CreateRotationX", &M::CreateRotationX)
        .Static("CreateRotationY", &M::CreateRotationY)
        .Static("CreateRotationZ", &M::CreateRotationZ)
        .Static("CreateFromYawPitchRoll", &M::CreateFromYawPitchRoll)
        .Static("CreateFromAxisAngle", &M::CreateFromAxisAngle)
        .Static("AngleAxis", &M::AngleAxis)
        .Static("CreateFromQuaternion", &M::CreateFromQuaternion)
        .Static("LookAt", &M::LookAt)
        .Static("CreateFromLookAt", &M::CreateFromLookAt)
        .Method("ToQuaternion", &M::ToQuaternion)
        .Getter("eulerAngles", &M::eulerAngles)
        .Meta("__mul", [](const M& a, const M& b) { return a * b; }, [](const M& a, FP s) { return a * s; })
        .Meta("__add", [](const M& a, const M& b) { return a + b; })
        .Meta("__sub", [](const M& a, const M& b) { return a - b; })
        .Meta("__eq", [](const M& a, const M& b) { return a == b; }, NotEqual);
}

void RegisterQnMatrix4x4(LuaEnv& env) {
    using M = QnMatrix4x4;
    Class<M>(env, "Quendal.QnMatrix4x4")
        .Constructor([]() { return M(); })
        .Field("M11", &M::M11)
        .Field("M12", &M::M12)
        .Field("M13", &M::M13)
        .Field("M14", &M::M14)
        .Field("M21", &M::M21)
        .Field("M22", &M::M22)
        .Field("M23", &M::M23)
        .Field("M24", &M::M24)
        .Field("M31", &M::M31)
        .Field("M32", &M::M32)
        .Field("M33", &M::M33)
        .Field("M34", &M::M34)
        .Field("M41", &M::M41)
        .Field("M42", &M::M42)
        .Field("M43", &M::M43)
        .Field("M44", &M::M44)
        .StaticGetter("Identity", &M::Identity)
        .StaticGetter("Zero", &M::Zero)
        .Method("Get", &M::Get)
        .Method("Set", &M::Set)
        .Static("Multiply", [](const M& a, const M& b) { return M::Multiply(a, b); },
                [](const M& a, FP s) { return M::Multiply(a, s); })
        .Static("Add", &M::Add)
        .Method("Determinant", &M::Determinant)
        .Method("Trace", &M::Trace)
        .Static("Inverse", &M::Inverse)
        .Method("Invert", &M::Invert)
        .Static("Transpose", &M::Transpose)
        .Static("CreateRotationX", &M::CreateRotationX)
        .Static("CreateRotationY", &M::CreateRotationY)
        .Static("CreateRotationZ", &M::CreateRotationZ)
        .Static("AngleAxis", &M::AngleAxis)
        .Static("Rotate", &M::Rotate)
        .Static("Translate", &M::Translate)
        .Static("Scale", &M::Scale)
        .Static("TRS", &M::TRS)
        .Static("TransformPoint", &M::TransformPoint)
        .Meta("__mul", [](const M& a, const M& b) { return a * b; }, [](const M& a, FP s) { return a * s; })
        .Meta("__add", [](const M& a, const M& b) { return a + b; })
        .Meta("__sub", [](const M& a, const M& b) { return a - b; })
        .Meta("__eq", [](const M& a, const M& b) { return a == b; }, NotEqual);
}

void RegisterCoreValues(LuaEnv& env) {
    Class<Rot>(env, "Quendal.Rot")
        .Constructor([]() { return Rot(); }, [](FP angle) { return Rot(angle); })
        .Field("s", &Rot::s)
        .Field("c", &Rot::c)
        .Method("Set", &Rot::Set)
        .Method("SetIdentity", &Rot::SetIdentity)
        .Method("GetAngle", &Rot::GetAngle)
        .Method("GetXAxis", &Rot::GetXAxis)
        .Method("GetYAxis", &Rot::GetYAxis);

    Class<Transform>(env, "Quendal.Transform")
        .Constructor([]() { return Transform(); },
                     [](const QnVector2& p, const Rot& q) { return Transform(p, q); })
        .Field("p", &Transform::p)
        .Field("q", &Transform::q)
        .Method("Set", &Transform::Set)
        .Method("SetIdentity", &Transform::SetIdentity);

    Class<Mat22>(env, "Quendal.Mat22")
        .Constructor([]() { return Mat22(); }, [](const QnVector2& c1, const QnVector2& c2) { return Mat22(c1, c2); })
        .Field("ex", &Mat22::ex)
        .Field("ey", &Mat22::ey)
        .Method("GetInverse", &Mat22::GetInverse)
        .Method("Solve", &Mat22::Solve);

    Class<AABB>(env, "Quendal.AABB")
        .Constructor([]() { return AABB(); }, [](const QnVector2& lo, const QnVector2& hi) { return AABB(lo, hi); })
        .Field("LowerBound", &AABB::LowerBound)
        .Field("UpperBound", &AABB::UpperBound)
        .Method("GetCenter", &AABB::GetCenter)
        .Method("GetExtents", &AABB::GetExtents)
        .Method("GetPerimeter", &AABB::GetPerimeter)
        .Method("IsValid", &AABB::IsValid)
        .Method("Combine", [](AABB& a, const AABB& o) { a.Combine(o); },
                [](AABB& a, const AABB& x, const AABB& y) { a.Combine(x, y); })
        .Method("Contains", &AABB::Contains)
        .Method("RayCast", [](AABB& a, const RayCastInput& in) {
            RayCastOutput out;
            bool hit = a.RayCast(out, in);
            return std::tuple(hit, out);
        });

    Class<RayCastInput>(env, "Quendal.RayCastInput")
        .Constructor([]() { return RayCastInput(); })
        .Field("P1", &RayCastInput::P1)
        .Field("P2", &RayCastInput::P2)
        .Field("MaxFraction", &RayCastInput::MaxFraction);
    Class<RayCastOutput>(env, "Quendal.RayCastOutput")
        .Constructor([]() { return RayCastOutput(); })
        .Field("Fraction", &RayCastOutput::Fraction)
        .Field("Normal", &RayCastOutput::Normal);
    Class<MassData>(env, "Quendal.MassData")
        .Constructor([]() { return MassData(); })
        .Field("Mass", &MassData::Mass)
        .Field("Center", &MassData::Center)
        .Field("Inertia", &MassData::Inertia);
    Class<ManifoldPoint>(env, "Quendal.ManifoldPoint")
        .Field("LocalPoint", &ManifoldPoint::LocalPoint)
        .Field("NormalImpulse", &ManifoldPoint::NormalImpulse)
        .Field("TangentImpulse", &ManifoldPoint::TangentImpulse)
        .Field("Id", &ManifoldPoint::Id);
    Class<Manifold>(env, "Quendal.Manifold")
        .Constructor([]() { return Manifold(); })
        .Field("LocalNormal", &Manifold::LocalNormal)
        .Field("LocalPoint", &Manifold::LocalPoint)
        .Field("PointCount", &Manifold::PointCount)
        .Field("Type", &Manifold::Type)
        .Getter("Points", [](Manifold& m) {
            return std::vector<ManifoldPoint>(m.Points.begin(), m.Points.end());
        });
    Class<Filter>(env, "Quendal.Filter")
        .Constructor([]() { return Filter(); })
        .Field("CategoryBits", &Filter::CategoryBits)
        .Field("MaskBits", &Filter::MaskBits)
        .Field("GroupIndex", &Filter::GroupIndex);

    Class<MathUtils>(env, "Quendal.MathUtils")
        .Static("Area", &MathUtils::Area)
        .Static("Clamp", [](FP a, FP lo, FP hi) { return MathUtils::Clamp(a, lo, hi); },
                [](const QnVector2& a, const QnVector2& lo, const QnVector2& hi) { return MathUtils::Clamp(a, lo, hi); })
        .Static("Cross", [](const QnVector2& a, const QnVector2& b) { return MathUtils::Cross(a, b); },
                [](const QnVector2& a, FP s) { return MathUtils::Cross(a, s); },
                [](FP s, const QnVector2& a) { return MathUtils::Cross(s, a); })
        .Static("Mul", [](const Mat22& m, const QnVector2& v) { return MathUtils::Mul(m, v); },
                [](const Transform& t, const QnVector2& v) { return MathUtils::Mul(t, v); },
                [](const Rot& q, const QnVector2& v) { return MathUtils::Mul(q, v); },
                [](const Rot& q, const Rot& r) { return MathUtils::Mul(q, r); },
                [](const Transform& a, const Transform& b) { return MathUtils::Mul(a, b); })
        .Static("MulT", [](const Mat22& m, const QnVector2& v) { return MathUtils::MulT(m, v); },
                [](const Transform& t, const QnVector2& v) { return MathUtils::MulT(t, v); },
                [](const Rot& q, const QnVector2& v) { return MathUtils::MulT(q, v); },
                [](const Rot& q, const Rot& r) { return MathUtils::MulT(q, r); },
                [](const Transform& a, const Transform& b) { return MathUtils::MulT(a, b); })
        .Static("Mul22", &MathUtils::Mul22)
        .Static("IsCollinear", [](const QnVector2& a, const QnVector2& b, const QnVector2& c,
                                  std::optional<FP> tolerance) {
            return MathUtils::IsCollinear(a, b, c, tolerance.value_or(FP::Zero));
        })
        .Static("VectorAngle", &MathUtils::VectorAngle)
        .Static("FPEquals", [](FP a, FP b) { return MathUtils::FPEquals(a, b); },
                [](FP a, FP b, FP delta) { return MathUtils::FPEquals(a, b, delta); })
        .Static("FPInRange", &MathUtils::FPInRange)
        .Static("IsPowerOfTwo", &MathUtils::IsPowerOfTwo)
        .Static("NextPowerOfTwo", &MathUtils::NextPowerOfTwo);
}

void RegisterSettings(LuaEnv& env) {
    using S = Settings;
    Class<S>(env, "Quendal.Settings")
        .StaticProperty(
            "VelocityIterations", [] { return S::VelocityIterations.load(); },
            [](int v) { S::VelocityIterations = v; })
        .StaticProperty(
            "PositionIterations", [] { return S::PositionIterations.load(); },
            [](int v) { S::PositionIterations = v; })
        .StaticProperty(
            "ContinuousPhysics", [] { return S::ContinuousPhysics.load(); },
            [](bool v) { S::ContinuousPhysics = v; })
        .StaticGetter("MaxFloat", Constant(S::MaxFloat))
        .StaticGetter("MaxFP", Constant(S::MaxFP))
        .StaticGetter("Epsilon", Constant(S::Epsilon))
        .StaticGetter("EpsilonSqr", Constant(S::EpsilonSqr))
        .StaticGetter("Pi", Constant(S::Pi))
        .StaticGetter("UseFPECollisionCategories", []() { return S::UseFPECollisionCategories; })
        .StaticGetter("DefaultFixtureCollisionCategories", Constant(S::DefaultFixtureCollisionCategories))
        .StaticGetter("DefaultFixtureCollidesWith", Constant(S::DefaultFixtureCollidesWith))
        .StaticGetter("MaxManifoldPoints", Constant(S::MaxManifoldPoints))
        .StaticGetter("MaxPolygonVertices", Constant(S::MaxPolygonVertices))
        .StaticGetter("MaxSubSteps", Constant(S::MaxSubSteps))
        .StaticGetter("MaxToiContacts", Constant(S::MaxToiContacts))
        .StaticGetter("AABBExtension", Constant(S::AABBExtension))
        .StaticGetter("AABBMultiplier", Constant(S::AABBMultiplier))
        .StaticGetter("LinearSlop", Constant(S::LinearSlop))
        .StaticGetter("AngularSlop", Constant(S::AngularSlop))
        .StaticGetter("PolygonRadius", Constant(S::PolygonRadius))
        .StaticGetter("VelocityThreshold", Constant(S::VelocityThreshold))
        .StaticGetter("MaxLinearCorrection", Constant(S::MaxLinearCorrection))
        .StaticGetter("MaxAngularCorrection", Constant(S::MaxAngularCorrection))
        .StaticGetter("MaxTranslation", Constant(S::MaxTranslation))
        .StaticGetter("MaxTranslationSquared", Constant(S::MaxTranslationSquared))
        .StaticGetter("MaxRotation", Constant(S::MaxRotation))
        .StaticGetter("MaxRotationSquared", Constant(S::MaxRotationSquared))
        .StaticGetter("Baumgarte", Constant(S::Baumgarte))
        .StaticGetter("ToiBaugarte", Constant(S::ToiBaugarte))
        .StaticGetter("TimeToSleep", Constant(S::TimeToSleep))
        .StaticGetter("LinearSleepTolerance", Constant(S::LinearSleepTolerance))
        .StaticGetter("AngularSleepTolerance", Constant(S::AngularSleepTolerance))
        .StaticGetter("SkipSanityChecks", []() { return S::SkipSanityChecks; });
}

void RegisterEnums(LuaEnv& env) {
    Enum(env, "Quendal.BodyType", {{"Static", 0}, {"Kinematic", 1}, {"Dynamic", 2}});
    Enum(env, "Quendal.BodyFlags",
         {{"Island", 1},
          {"IsAwake", 2},
          {"AutoSleep", 4},
          {"IsBullet", 8},
          {"FixedRotation", 16},
          {"IsActive", 32},
          {"Toi", 64},
          {"IsHover", 128}});
    Enum(env, "Quendal.ShapeType",
         {{"Unknown", -1}, {"Circle", 0}, {"Edge", 1}, {"Polygon", 2}, {"Chain", 3}, {"TypeCount", 4}});
    Enum(env, "Quendal.ManifoldType", {{"Circles", 0}, {"FaceA", 1}, {"FaceB", 2}});
}

void RegisterShapes(LuaEnv& env) {
    Class<Shape>(env, "Quendal.Shape")
        .Getter("ShapeType", &Shape::ShapeType)
        .Property("Radius", &Shape::Radius, &Shape::Radius)
        .Method("Clone", &Shape::Clone)
        .Method("GetChildCount", &Shape::GetChildCount)
        .Method("TestPoint", &Shape::TestPoint)
        .Method("RayCast", [](Shape& s, const RayCastInput& in, const Transform& xf, std::optional<int> child) {
            RayCastOutput out;
            bool hit = s.RayCast(out, in, xf, child.value_or(0));
            return std::tuple(hit, out);
        })
        .Method("ComputeAABB", [](Shape& s, const Transform& xf, std::optional<int> child) {
            AABB box;
            s.ComputeAABB(box, xf, child.value_or(0));
            return box;
        })
        .Method("ComputeMass", [](Shape& s, FP density) {
            MassData m;
            s.ComputeMass(m, density);
            return m;
        });

    Class<CircleShape>(env, "Quendal.CircleShape")
        .Base<Shape>()
        .Constructor([](std::optional<FP> radius, std::optional<QnVector2> position) {
            return std::make_shared<CircleShape>(radius.value_or(FP::One), position.value_or(QnVector2::zero));
        })
        .Field("Position", &CircleShape::Position)
        .Field("_originPosition", &CircleShape::_originPosition)
        .Field("_originRadius", &CircleShape::_originRadius)
        .Method("SetOrigin", &CircleShape::SetOrigin)
        .Method("Set", &CircleShape::Set);

    Class<PolygonShape>(env, "Quendal.PolygonShape")
        .Base<Shape>()
        .Constructor([]() { return std::make_shared<PolygonShape>(); },
                     [](const std::vector<QnVector2>& v) { return std::make_shared<PolygonShape>(v); })
        .ReadOnlyField("Vertices", &PolygonShape::Vertices)
        .ReadOnlyField("Normals", &PolygonShape::Normals)
        .ReadOnlyField("Centroid", &PolygonShape::Centroid)
        .ReadOnlyField("OriginVertices", &PolygonShape::OriginVertices)
        .ReadOnlyField("OriginNormals", &PolygonShape::OriginNormals)
        .ReadOnlyField("OriginCentroid", &PolygonShape::OriginCentroid)
        .Getter("Count", &PolygonShape::Count)
        .Method("GetVertices", &PolygonShape::GetVertices)
        .Method("Set", &PolygonShape::Set)
        .Method("SetOrigin", &PolygonShape::SetOrigin)
        .Method("SetAsBox", [](PolygonShape& p, FP hx, FP hy) { p.SetAsBox(hx, hy); },
                [](PolygonShape& p, FP hx, FP hy, const QnVector2& center, FP angle) {
                    p.SetAsBox(hx, hy, center, angle);
                })
        .Method("UpdateVertices", &PolygonShape::UpdateVertices)
        .Method("UpdateNormals", &PolygonShape::UpdateNormals)
        .Method("Validate", &PolygonShape::Validate)
        .Method("ClosestPoint", &PolygonShape::ClosestPoint)
        .Method("Clear", &PolygonShape::Clear);

    Class<EdgeShape>(env, "Quendal.EdgeShape")
        .Base<Shape>()
        .Constructor([]() { return std::make_shared<EdgeShape>(); },
                     [](const QnVector2& a, const QnVector2& b) { return std::make_shared<EdgeShape>(a, b); })
        .Field("Vertex0", &EdgeShape::Vertex0)
        .Field("Vertex1", &EdgeShape::Vertex1)
        .Field("Vertex2", &EdgeShape::Vertex2)
        .Field("Vertex3", &EdgeShape::Vertex3)
        .Field("HasVertex0", &EdgeShape::HasVertex0)
        .Field("HasVertex3", &EdgeShape::HasVertex3)
        .Field("OriginVertex1", &EdgeShape::OriginVertex1)
        .Field("OriginVertex2", &EdgeShape::OriginVertex2)
        .Method("Set", &EdgeShape::Set)
        .Method("SetOrigin", &EdgeShape::SetOrigin)
        .Method("GetVertexOffset", &EdgeShape::GetVertexOffset)
        .Static("RotateV2", &EdgeShape::RotateV2)
        .Method("Clear", &EdgeShape::Clear);

    Class<ChainShape>(env, "Quendal.ChainShape")
        .Base<Shape>()
        .Constructor([]() { return std::make_shared<ChainShape>(); })
        .ReadOnlyField("Vertices", &ChainShape::Vertices)
        .ReadOnlyField("OriginVertices", &ChainShape::OriginVertices)
        .Getter("Count", &ChainShape::Count)
        .ReadOnlyField("IsLoop", &ChainShape::IsLoop)
        .Field("PrevVertex", &ChainShape::PrevVertex)
        .Field("NextVertex", &ChainShape::NextVertex)
        .Field("HasPrevVertex", &ChainShape::HasPrevVertex)
        .Field("HasNextVertex", &ChainShape::HasNextVertex)
        .Method("CreateChain", &ChainShape::CreateChain)
        .Method("CreateLoop", &ChainShape::CreateLoop)
        .Method("Set", &ChainShape::Set)
        .Method("SetOrigin", &ChainShape::SetOrigin)
        .Method("Clear", &ChainShape::Clear)
        .Method("SetPrevVertex", &ChainShape::SetPrevVertex)
        .Method("SetNextVertex", &ChainShape::SetNextVertex)
        // GetChildEdge(index) gives a new edge; GetChildEdge(edge, index) fills the given one.
        .Method("GetChildEdge",
                [](ChainShape& c, int index) {
                    auto edge = std::make_shared<EdgeShape>();
                    c.GetChildEdge(*edge, index);
                    return edge;
                },
                [](ChainShape& c, const std::shared_ptr<EdgeShape>& edge, int index) {
                    if (!edge) throw std::invalid_argument("GetChildEdge: the edge is nil");
                    c.GetChildEdge(*edge, index);
                    return edge;
                });
}

void RegisterBodies(LuaEnv& env) {
    Class<BodyDef>(env, "Quendal.BodyDef")
        .Constructor([]() { return std::make_shared<BodyDef>(); })
        .Field("Active", &BodyDef::Active)
        .Field("AllowSleep", &BodyDef::AllowSleep)
        .Field("Angle", &BodyDef::Angle)
        .Field("AngularDamping", &BodyDef::AngularDamping)
        .Field("AngularVelocity", &BodyDef::AngularVelocity)
        .Field("Awake", &BodyDef::Awake)
        .Field("BodyType", &BodyDef::BodyType)
        .Field("Bullet", &BodyDef::Bullet)
        .Field("FixedRotation", &BodyDef::FixedRotation)
        .Field("GravityScale", &BodyDef::GravityScale)
        .Field("LinearDamping", &BodyDef::LinearDamping)
        .Field("LinearVelocity", &BodyDef::LinearVelocity)
        .Field("Position", &BodyDef::Position)
        .Field("UserData", &BodyDef::UserData);

    Class<FixtureDef>(env, "Quendal.FixtureDef")
        .Constructor([]() { return std::make_shared<FixtureDef>(); })
        .Field("Shape", &FixtureDef::Shape)
        .Field("Friction", &FixtureDef::Friction)
        .Field("Restitution", &FixtureDef::Restitution)
        .Field("Density", &FixtureDef::Density)
        .Field("IsSensor", &FixtureDef::IsSensor)
        .Field("Filter", &FixtureDef::Filter)
        .Field("Path", &FixtureDef::Path)
        .Field("UserData", &FixtureDef::UserData);

    Class<IBodyConstraint>(env, "Quendal.IBodyConstraint").Method("PostStep", &IBodyConstraint::PostStep);
    using Physics2D::ConstraintHierarchy2D;
    Class<ConstraintHierarchy2D>(env, "Quendal.Physics2D.ConstraintHierarchy2D")
        .Base<IBodyConstraint>()
        .Constructor([](std::shared_ptr<Body> parent, std::shared_ptr<Body> child, const QnVector2& offset) {
            return std::make_shared<ConstraintHierarchy2D>(std::move(parent), std::move(child), offset);
        })
        .Field("parent", &ConstraintHierarchy2D::parent)
        .Field("child", &ConstraintHierarchy2D::child)
        .Field("childOffset", &ConstraintHierarchy2D::childOffset);

    Class<Fixture>(env, "Quendal.Fixture")
        .Field("Path", &Fixture::Path)
        .Getter("FixtureId", &Fixture::FixtureId)
        .Field("Transform", &Fixture::Transform)
        .Field("scale", &Fixture::scale)
        .Field("isChanged", &Fixture::isChanged)
        .Field("_bodyScale", &Fixture::_bodyScale)
        .Field("UserData", &Fixture::UserData)
        .Getter("Body", &Fixture::Body)
        .Getter("Shape", &Fixture::Shape)
        .Getter("ShapeType", &Fixture::ShapeType)
        .Property("Density", &Fixture::Density, &Fixture::Density)
        .Property("Friction", &Fixture::Friction, &Fixture::Friction)
        .Property("Restitution", &Fixture::Restitution, &Fixture::Restitution)
        .Property("IsSensor", &Fixture::IsSensor, &Fixture::IsSensor)
        .Property("Filter", &Fixture::Filter, &Fixture::Filter)
        .Method("SetFilterMaskBits", &Fixture::SetFilterMaskBits)
        .Method("Refilter", &Fixture::Refilter)
        .Method("IgnoreCollisionWith", &Fixture::IgnoreCollisionWith)
        .Method("RestoreCollisionWith", &Fixture::RestoreCollisionWith)
        .Method("IsFixtureIgnored", &Fixture::IsFixtureIgnored)
        .Method("SetLocalTransform", &Fixture::SetLocalTransform)
        .Method("UpdateTransform", &Fixture::UpdateTransform)
        .Method("TestPoint", &Fixture::TestPoint)
        .Method("RayCast", [](Fixture& f, const RayCastInput& in, std::optional<int> child) {
            RayCastOutput out;
            bool hit = f.RayCast(out, in, child.value_or(0));
            return std::tuple(hit, out);
        })
        .Method("GetAABB", [](Fixture& f, std::optional<int> child) {
            AABB box;
            f.GetAABB(box, child.value_or(0));
            return box;
        })
        .Method("GetMassData", [](Fixture& f) {
            MassData m;
            f.GetMassData(m);
            return m;
        })
        .Getter("ProxyCount", &Fixture::ProxyCount)
        .Getter("Proxies", &Fixture::Proxies)
        .Method("Dispose", &Fixture::Dispose)
        .Getter("IsDisposed", &Fixture::IsDisposed);

    Class<Body>(env, "Quendal.Body")
        // Game fields.
        .Property("IgnoreGravity", &Body::IgnoreGravity, &Body::IgnoreGravity)
        .Property("WindScale", &Body::WindScale, &Body::WindScale)
        .Property("GravityScale", &Body::GravityScale, &Body::GravityScale)
        .Property("IsHover", &Body::IsHover, &Body::IsHover)
        .Field("IsBanish", &Body::IsBanish)
        .Field("TimeScale", &Body::TimeScale)
        .Field("UseAutoMass", &Body::UseAutoMass)
        .Field("UserData", &Body::UserData)
        .Property("Scale", &Body::Scale, &Body::Scale)
        .Property("Angle", &Body::Angle, &Body::Angle)
        .Property("Restitution", &Body::Restitution, &Body::Restitution)
        .Property("Friction", &Body::Friction, &Body::Friction)
        .Property("CollisionCategories", &Body::CollisionCategories, &Body::CollisionCategories)
        .Property("CollidesWith", &Body::CollidesWith, &Body::CollidesWith)
        .Property("CollisionGroup", &Body::CollisionGroup, &Body::CollisionGroup)
        .Property("TriggerCollisionCategories", &Body::TriggerCollisionCategories, &Body::TriggerCollisionCategories)
        .Property("TriggerCollidesWith", &Body::TriggerCollidesWith, &Body::TriggerCollidesWith)
        .Property("TriggerCollisionGroup", &Body::TriggerCollisionGroup, &Body::TriggerCollisionGroup)
        .Method("SetPosAngleScale", &Body::SetPosAngleScale)
        .Method("SynchronizeFixture", &Body::SynchronizeFixture)
        .Method("FlipX", [](Body& b, std::optional<bool> isRight) { b.FlipX(isRight.value_or(true)); })
        .Field("bodyConstraints", &Body::bodyConstraints)
        .Method("addBodyConstraint", &Body::addBodyConstraint)
        .Method("removeBodyConstraint", &Body::removeBodyConstraint)
        // Core members.
        .Property("BodyType", &Body::BodyType, &Body::BodyType)
        .Property("Position", &Body::Position, &Body::Position)
        .Property("Rotation", &Body::Rotation, &Body::Rotation)
        .Method("GetPosition", &Body::GetPosition)
        .Method("GetAngle", &Body::GetAngle)
        .Method("GetTransform", &Body::GetTransform)
        .Method("SetTransform", &Body::SetTransform)
        .Property("LinearVelocity", &Body::LinearVelocity, &Body::LinearVelocity)
        .Property("AngularVelocity", &Body::AngularVelocity, &Body::AngularVelocity)
        .Property("LinearDamping", &Body::LinearDamping, &Body::LinearDamping)
        .Property("AngularDamping", &Body::AngularDamping, &Body::AngularDamping)
        .Property("Mass", &Body::Mass, &Body::Mass)
        .Property("Inertia", &Body::Inertia, &Body::Inertia)
        .Method("GetMassData", [](Body& b) {
            MassData m;
            b.GetMassData(m);
            return m;
        })
        .Method("SetMassData", &Body::SetMassData)
        .Method("ResetMassData", &Body::ResetMassData)
        .Method("GetLocalCenter", &Body::GetLocalCenter)
        .Method("GetWorldCenter", &Body::GetWorldCenter)
        .Method("GetWorldPoint", &Body::GetWorldPoint)
        .Method("GetWorldVector", &Body::GetWorldVector)
        .Method("GetLocalPoint", &Body::GetLocalPoint)
        .Method("GetLocalVector", &Body::GetLocalVector)
        .Method("GetLinearVelocityFromWorldPoint", &Body::GetLinearVelocityFromWorldPoint)
        .Method("GetLinearVelocityFromLocalPoint", &Body::GetLinearVelocityFromLocalPoint)
        .Method("GetSweepAlpha", &Body::GetSweepAlpha)
        .Getter("Force", &Body::Force)
        .Getter("Torque", &Body::Torque)
        .Method("ApplyForce", [](Body& b, const QnVector2& f, const QnVector2& p, std::optional<bool> wake) {
            b.ApplyForce(f, p, wake.value_or(true));
        })
        .Method("ApplyForceToCenter",
                [](Body& b, const QnVector2& f, std::optional<bool> wake) { b.ApplyForceToCenter(f, wake.value_or(true)); })
        .Method("ApplyTorque", [](Body& b, FP t, std::optional<bool> wake) { b.ApplyTorque(t, wake.value_or(true)); })
        .Method("ApplyLinearImpulse", [](Body& b, const QnVector2& i, const QnVector2& p, std::optional<bool> wake) {
            b.ApplyLinearImpulse(i, p, wake.value_or(true));
        })
        .Method("ApplyLinearImpulseToCenter", [](Body& b, const QnVector2& i, std::optional<bool> wake) {
            b.ApplyLinearImpulseToCenter(i, wake.value_or(true));
        })
        .Method("ApplyAngularImpulse",
                [](Body& b, FP i, std::optional<bool> wake) { b.ApplyAngularImpulse(i, wake.value_or(true)); })
        .Method("ResetDynamics", &Body::ResetDynamics)
        .Property("IsAwake", &Body::IsAwake, &Body::IsAwake)
        .Property("IsActive", &Body::IsActive, &Body::IsActive)
        .Property("IsBullet", &Body::IsBullet, &Body::IsBullet)
        .Property("IsFixedRotation", &Body::IsFixedRotation, &Body::IsFixedRotation)
        .Property("IsSleepingAllowed", &Body::IsSleepingAllowed, &Body::IsSleepingAllowed)
        .Property("IsSensor", &Body::IsSensor, &Body::IsSensor)
        .Getter("IsDisposed", &Body::IsDisposed)
        .Method("HasFlag", &Body::HasFlag)
        .Method("SetFlag", &Body::SetFlag)
        .Method("UnsetFlag", &Body::UnsetFlag)
        .Method("CreateFixture",
                [](Body& b, const std::shared_ptr<FixtureDef>& def) {
                    if (!def) throw std::invalid_argument("CreateFixture: the fixture definition is nil");
                    return b.CreateFixture(*def);
                },
                [](Body& b, const std::shared_ptr<Shape>& shape, std::optional<FP> density) {
                    return b.CreateFixture(shape, density.value_or(FP::One));
                })
        .Method("DestroyFixture", &Body::DestroyFixture)
        .Getter("FixtureList", &Body::FixtureList)
        .Method("IgnoreCollisionWith", &Body::IgnoreCollisionWith)
        .Method("RestoreCollisionWith", &Body::RestoreCollisionWith)
        .Getter("World", &Body::World)
        .Method("Dispose", &Body::Dispose);

    Class<World>(env, "Quendal.World")
        .Property("Gravity", &World::Gravity, &World::Gravity)
        .Field("bodyConstraints", &World::bodyConstraints)
        .Method("CreateBody",
                [](World& w, const std::shared_ptr<BodyDef>& def) { return w.CreateBody(def ? *def : BodyDef()); })
        .Method("RemoveBody", &World::RemoveBody)
        .Getter("BodyList", &World::BodyList)
        .Getter("IsLocked", &World::IsLocked);
}

void RegisterManager(LuaEnv& env) {
    Class<QnContactPoint2D>(env, "Quendal.QnContactPoint2D")
        .Field("point", &QnContactPoint2D::point)
        .Field("normal", &QnContactPoint2D::normal);

    // rigidbody (and the hit's transform) are scene components that the world manager never
    // fills: they read as nil.
    Class<QnCollision2D>(env, "Quendal.QnCollision2D")
        .Field("contacts", &QnCollision2D::contacts)
        .Field("entityAId", &QnCollision2D::entityAId)
        .Field("entityBId", &QnCollision2D::entityBId)
        .Field("bodyA", &QnCollision2D::bodyA)
        .Field("bodyB", &QnCollision2D::bodyB)
        .Field("fixtureA", &QnCollision2D::fixtureA)
        .Field("fixtureB", &QnCollision2D::fixtureB)
        .Getter("rigidbody", [](QnCollision2D&) { return nullptr; })
        .Field("relativeVelocity", &QnCollision2D::relativeVelocity)
        .Method("GetContactPoint", &QnCollision2D::GetContactPoint)
        .Method("GetContactNormal", &QnCollision2D::GetContactNormal)
        .Method("GetRelativeVelocity", &QnCollision2D::GetRelativeVelocity);

    Class<QnRaycastHit2D>(env, "Quendal.QnRaycastHit2D")
        .Field("entityId", &QnRaycastHit2D::entityId)
        .Field("point", &QnRaycastHit2D::point)
        .Field("normal", &QnRaycastHit2D::normal)
        .Field("fixture", &QnRaycastHit2D::fixture)
        .Getter("rigidbody", [](QnRaycastHit2D&) { return nullptr; })
        .Getter("transform", [](QnRaycastHit2D&) { return nullptr; })
        .Method("Reset", &QnRaycastHit2D::Reset);

    Class<HitPool>(env, "Quendal.Physics2D.Common.ObjectPool")
        .Method("Get", &HitPool::Get)
        .Method("Return", &HitPool::Return);

    using W = Physics2DWorldManager;
    Class<W>(env, "Quendal.Physics2DWorldManager")
        .Constructor([]() { return std::make_shared<W>(); })
        .StaticProperty(
            "instance", []() { return W::instance.load(); }, [](std::shared_ptr<W> m) { W::instance.store(std::move(m)); })
        .Field("world", &W::world)
        .Property("Gravity", &W::Gravity, &W::Gravity)
        .Property("ContinuousPhysics", &W::ContinuousPhysics, &W::ContinuousPhysics)
        .Property("LockedTimeStep", &W::LockedTimeStep, &W::LockedTimeStep)
        .Field("StepCount", &W::StepCount)
        .Getter("raycastHitPool", [](W& m) { return m.raycastHitPool; })
        .Field("nearActtackExceptList", &W::nearActtackExceptList)
        .Event("OnCollisionDetected", &W::OnCollisionDetected)
        .Field("CheckCollisionEnabled", &W::CheckCollisionEnabled)
        .Method("Init", &W::Init)
        .Method("UpdateStep", &W::UpdateStep)
        .Method("GetWorld", &W::GetWorld)
        .Method("AddBody", &W::AddBody)
        .Method("ReuseBody", &W::ReuseBody)
        .Method("AddNpc", &W::AddNpc)
        .Method("RemoveBody", &W::RemoveBody)
        .Method("HasBody", &W::HasBody)
        .Method("OnRemoveBody", &W::OnRemoveBody)
        .Method("RemoveEntityByBody", &W::RemoveEntityByBody)
        .Method("RemoveObjectByBody", &W::RemoveObjectByBody)
        .Method("GetEntityId", &W::GetEntityId)
        .Method("GetEntity", &W::GetEntity)
        .Method("GetBody", &W::GetBody)
        .Method("AddFixture", &W::AddFixture)
        .Method("GetFixture", &W::GetFixture)
        .Method("AddSensorStay", &W::AddSensorStay)
        .Method("RemoveSensorStay", &W::RemoveSensorStay)
        .Method("AddCollisionStay", &W::AddCollisionStay)
        .Method("RemoveCollisionStay", &W::RemoveCollisionStay)
        .Method("IsCollisionEnabled", &W::IsCollisionEnabled);
}

}  // namespace

void RegisterQuendalBindings(LuaEnv& env) {
    Require(env, &Engine::Lua::RegisterEngineValueTypes);
    RegisterFP(env);
    RegisterQnVector2(env);
    RegisterQnMath(env);
    RegisterUtils(env);
    RegisterQnVector(env);
    RegisterQnVector4(env);
    RegisterQnQuaternion(env);
    RegisterQnMatrix(env);
    RegisterQnMatrix4x4(env);
    RegisterQnRandom(env);
    RegisterCoreValues(env);
    RegisterSettings(env);
    RegisterEnums(env);
    RegisterShapes(env);
    RegisterBodies(env);
    RegisterManager(env);
}
