/*
 * Gives Lua scripts the quaternion class and the 3x3 and 4x4 matrix classes, with their fields,
 * factories and operators. The three are value classes, so they are copied between C++ and Lua.
 * Both matrix classes pass through one template that binds what they have in common, and each then
 * adds its own constructors, elements and conversions to the same Class object. The vector
 * bindings are brought in first because quaternion functions take QnVector arguments.
 */
#include "fight/quendal/QuendalBindings.h"

#include "fight/quendal/QuendalLua.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using namespace Quendal;

namespace {

// Overloads are told apart by argument type. Multiply(q, 2) takes the FP version, since a Lua
// number counts as an FP, but the * operator has only quaternion and QnVector right-hand sides, so
// scaling by a number has to go through Multiply. The method Normalize changes the quaternion it
// is called on, while the static one takes a const reference and returns its result.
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
            // The second argument may be left out, and QnVector::up then serves as the up
            // direction.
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
        .Meta("__eq", [](const Q& a, const Q& b) { return a == b; }, OtherTypeNotEqual)
        .Meta("__tostring", [](const Q& q) { return q.ToString(); });
}

// The members QnMatrix and QnMatrix4x4 share.
template <class M>
void MatrixMembers(Class<M>& c) {
    // Whatever is bound here must exist with a matching shape in both matrix classes, or the
    // template fails to compile for one of them. The scalar has to stand on the right: m * 2
    // matches the (M, FP) overload, but for 2 * m Lua calls __mul with the number first, and
    // neither overload takes that.
    c.StaticGetter("Identity", &M::Identity)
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
        .Static("AngleAxis", &M::AngleAxis)
        .Meta("__mul", [](const M& a, const M& b) { return a * b; }, [](const M& a, FP s) { return a * s; })
        .Meta("__add", [](const M& a, const M& b) { return a + b; })
        .Meta("__sub", [](const M& a, const M& b) { return a - b; })
        .Meta("__eq", [](const M& a, const M& b) { return a == b; }, OtherTypeNotEqual);
}

void RegisterQnMatrix(LuaEnv& env) {
    using M = QnMatrix;
    // The Class object needs a name here, because MatrixMembers takes it by non-const reference
    // and the calls below go on adding to the same class.
    Class<M> c(env, "Quendal.QnMatrix");
    MatrixMembers(c);
    // A script passes either nothing or all nine elements; any other count fits neither overload.
    // The order is M11, M12, M13, then M21 and so on, so the fourth argument arrives as m21. Plain
    // Lua numbers will do, since each parameter is an FP.
    c.Constructor([]() { return M(); },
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
        .Static("CreateFromYawPitchRoll", &M::CreateFromYawPitchRoll)
        .Static("CreateFromAxisAngle", &M::CreateFromAxisAngle)
        .Static("CreateFromQuaternion", &M::CreateFromQuaternion)
        .Static("LookAt", &M::LookAt)
        .Static("CreateFromLookAt", &M::CreateFromLookAt)
        .Method("ToQuaternion", &M::ToQuaternion)
        .Getter("eulerAngles", &M::eulerAngles);
}

void RegisterQnMatrix4x4(LuaEnv& env) {
    using M = QnMatrix4x4;
    Class<M> c(env, "Quendal.QnMatrix4x4");
    MatrixMembers(c);
    // Only the empty constructor is bound, so a script fills a 4x4 matrix through its sixteen
    // fields or Set, or starts from a static function such as TRS.
    c.Constructor([]() { return M(); })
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
        .Method("Get", &M::Get)
        .Method("Set", &M::Set)
        .Static("Rotate", &M::Rotate)
        .Static("Translate", &M::Translate)
        .Static("Scale", &M::Scale)
        .Static("TRS", &M::TRS)
        .Static("TransformPoint", &M::TransformPoint);
}

}  // namespace

void RegisterQuendalMatrixBindings(LuaEnv& env) {
    // Has to come before the classes below: Euler, LookRotation and the quaternion * operator read
    // QnVector arguments, which need that class to be known to Lua.
    Require(env, &RegisterQuendalVectorBindings);
    RegisterQnQuaternion(env);
    RegisterQnMatrix(env);
    RegisterQnMatrix4x4(env);
}
