/*
 * Publishes the Quendal vector types, the Utils conversions and the QnRandom generator to Lua as
 * classes under the "Quendal." prefix. Each Register function builds a Class object whose chained
 * calls pair a Lua name with a C++ member or lambda, and QnVector and QnVector4 take their common
 * part from SpaceVectorMembers. Vectors are constructed by value, while QnRandom is held through
 * shared_ptr so that scripts and C++ can hold the same generator. RegisterQuendalVectorBindings is
 * the entry point: it requires the engine and math bindings first, registers the classes, and adds
 * the scalar-times-vector operators to FP last.
 */
#include "fight/quendal/QuendalBindings.h"

#include <stdexcept>
#include <vector>

#include "fight/quendal/QnRandom.h"
#include "fight/quendal/QuendalLua.h"
#include "fight/quendal/Utils.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineBindings.h"

using namespace Engine::Lua;
using namespace Quendal;

namespace {

// QnVector2 is bound on its own rather than through SpaceVectorMembers because its member set
// differs: it has no z, but offers polar coordinates, splines, serialized component values and
// division of one vector by another.
void RegisterQnVector2(LuaEnv& env) {
    using V = QnVector2;
    // Several lambdas in one entry give a Lua name several signatures, so Set accepts a vector or
    // two numbers. Scale and Normalize are each bound twice: the Method form works on the instance
    // and hands nothing back to Lua, the Static form returns its result. The LuaRef signature of
    // Equals answers false for an argument that is not a QnVector2. Operands reach __mul in source
    // order, so 2 * v arrives as (number, vector) and needs its own signature beside v * 2.
    // Division has no such form: the left operand must be a vector.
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
            // The C++ call delivers the angle through its third parameter. The local receives it,
            // so that Lua passes two vectors and gets the angle as an ordinary return value.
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
        .Meta("__eq", [](const V& a, const V& b) { return a == b; }, OtherTypeNotEqual)
        .Meta("__tostring", [](const V& v) { return v.ToString(); });
}

// The members QnVector and QnVector4 share.
template <class V>
void SpaceVectorMembers(Class<V>& c) {
    // The template is instantiated for both types, so a member added here must exist in QnVector
    // and QnVector4 alike or the build fails. What only one of them has belongs in its own
    // Register function, as Cross does for QnVector and w for QnVector4. Constructors stay out
    // too, because the component counts differ. Unlike QnVector2, these types get __div for a
    // vector divided by a number only, not for two vectors.
    c.Field("x", &V::x)
        .Field("y", &V::y)
        .Field("z", &V::z)
        .StaticGetter("zero", &V::zero)
        .StaticGetter("one", &V::one)
        .StaticGetter("MinValue", &V::MinValue)
        .StaticGetter("MaxValue", &V::MaxValue)
        .StaticGetter("ZeroEpsilonSq", &V::ZeroEpsilonSq)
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
        // Both are ref parameters: the swapped values come back as two results.
        .Static("Swap", [](Ref<V>& a, Ref<V>& b) { V::Swap(a.value, b.value); })
        .Static("Multiply", &V::Multiply)
        .Method("ToString", &V::ToString)
        .Meta("__add", [](const V& a, const V& b) { return a + b; })
        .Meta("__sub", [](const V& a, const V& b) { return a - b; })
        .Meta("__unm", [](const V& a) { return -a; })
        .Meta("__mul", [](const V& a, const V& b) { return a * b; }, [](const V& v, FP s) { return v * s; },
              [](FP s, const V& v) { return s * v; })
        .Meta("__div", [](const V& v, FP s) { return v / s; })
        .Meta("__eq", [](const V& a, const V& b) { return a == b; }, OtherTypeNotEqual)
        .Meta("__tostring", [](const V& v) { return v.ToString(); });
}

// Adds to the shared members what is particular to three components: the direction constants, the
// projections, the angles, Cross and the conversions to the two other vector types.
void RegisterQnVector(LuaEnv& env) {
    using V = QnVector;
    // The Class object has a name because SpaceVectorMembers takes it by non-const reference, to
    // which a temporary cannot bind. The chain that follows continues on the same object, so both
    // groups of members end up in one Lua class.
    Class<V> c(env, "Quendal.QnVector");
    SpaceVectorMembers(c);
    // Scripts can build a QnVector from nothing, one number or three numbers. The __mod entry
    // makes Lua's % between two QnVectors call the C++ operator%, which the shared members leave
    // out.
    c.Constructor([]() { return V(); }, [](FP v) { return V(v); }, [](FP x, FP y, FP z) { return V(x, y, z); })
        .StaticGetter("left", &V::left)
        .StaticGetter("right", &V::right)
        .StaticGetter("up", &V::up)
        .StaticGetter("down", &V::down)
        .StaticGetter("back", &V::back)
        .StaticGetter("forward", &V::forward)
        .Method("Set", [](V& s, const V& v) { s.Set(v); }, [](V& s, FP x, FP y, FP z) { s.Set(x, y, z); })
        .Static("TransposedTransform", &V::TransposedTransform)
        .Static("Project", &V::Project)
        .Static("ProjectOnPlane", &V::ProjectOnPlane)
        .Static("Angle", &V::Angle)
        .Static("SignedAngle", &V::SignedAngle)
        .Static("Cross", &V::Cross)
        .Method("ToQnVector2", &V::ToQnVector2)
        .Method("ToQnVector4", &V::ToQnVector4)
        .Meta("__mod", [](const V& a, const V& b) { return a % b; });
}

// Follows the same two steps as RegisterQnVector: shared members first, then the constructors and
// the members that involve w.
void RegisterQnVector4(LuaEnv& env) {
    using V = QnVector4;
    Class<V> c(env, "Quendal.QnVector4");
    SpaceVectorMembers(c);
    // Takes no numbers, one or four. There is no three-number form, so a script that moves from
    // QnVector to QnVector4 has to supply w itself.
    c.Constructor([]() { return V(); }, [](FP v) { return V(v); }, [](FP x, FP y, FP z, FP w) { return V(x, y, z, w); })
        .Field("w", &V::w)
        .Method("Set", &V::Set)
        .Method("ToQnVector", &V::ToQnVector);
}

// Binds the conversions between Quendal and engine vectors. There is no constructor, so scripts
// call these on the class itself.
void RegisterUtils(LuaEnv& env) {
    // Each conversion has two signatures told apart by the argument's type: the engine-bound ones
    // take a QnVector2 or a QnVector, and ToQnVector2 takes either engine vector. A QnVector4 has
    // no signature here and has to go through ToQnVector first.
    Class<Utils>(env, "Quendal.Utils")
        .Static("ToEngineVector2", [](const QnVector2& v) { return Utils::ToEngineVector2(v); },
                [](const QnVector& v) { return Utils::ToEngineVector2(v); })
        .Static("ToEngineVector3", [](const QnVector2& v) { return Utils::ToEngineVector3(v); },
                [](const QnVector& v) { return Utils::ToEngineVector3(v); })
        .Static("ToQnVector2", [](const Engine::Vector2& v) { return Utils::ToQnVector2(v); },
                [](const Engine::Vector3& v) { return Utils::ToQnVector2(v); })
        .Static("Abs", &Utils::Abs);
}

// Lua holds a generator by shared_ptr, so several script variables and the static instance can
// refer to one object. Drawing a number through one of them then affects what the others draw
// next.
void RegisterQnRandom(LuaEnv& env) {
    using R = QnRandom;
    // The instance property reads with load and replaces with store, so a script can install a
    // generator of its own. Range and Next keep separate int and float signatures, since an int
    // signature alone could not carry a bound such as 0.5. The state is open to scripts through mt
    // and mti, which go through Get and Set functions. By contrast, mag01 has no setter and is
    // copied into a new two-element vector on each read, so changing the returned list leaves the
    // generator as it was.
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

}  // namespace

// Call this once the LuaEnv exists; the order of the steps inside matters.
void RegisterQuendalVectorBindings(LuaEnv& env) {
    // The Require calls come before the registrations because the classes below use engine vectors
    // and FP in their signatures. The FP entry at the end extends a class that this function does
    // not define, so it has to stay after them.
    Require(env, &RegisterEngineValueTypes);
    Require(env, &RegisterQuendalMathBindings);
    // The three vector types are registered ahead of the FP extension, whose __mul signatures each
    // take one of them as the right operand.
    RegisterQnVector2(env);
    RegisterQnVector(env);
    RegisterQnVector4(env);
    RegisterUtils(env);
    RegisterQnRandom(env);
    // A scalar times a vector: Lua asks the left operand first.
    Class<FP>(env, "Quendal.FP")
        .Extending()
        .Meta("__mul", [](FP s, const QnVector2& v) { return s * v; }, [](FP s, const QnVector& v) { return s * v; },
              [](FP s, const QnVector4& v) { return s * v; });
}
