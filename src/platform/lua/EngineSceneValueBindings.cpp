/*
 * Binds the value types that scene code exchanges with scripts: four-part vector, quaternion,
 * matrix, two colour types, rectangle and bounds. The basic vectors are required first, as the
 * quaternion and bounds functions take Vector3. Scripts hold copies of these values, so writing a
 * field changes the script's copy and not the engine object it was read from. Constructors fill in
 * omitted arguments with defaults that vary by type, and the equality functions compare component
 * by component.
 */
#include "platform/lua/EngineSceneBindings.h"

#include <optional>

#include "platform/lua/Binder.h"
#include "platform/lua/EngineBindings.h"
#include "platform/lua/EngineSceneLua.h"

namespace Engine::Lua {

void RegisterEngineSceneValueBindings(LuaEnv& env) {
    Require(env, &RegisterEngineValueTypes);
    using Q = Quaternion;
    // Missing components become 0, including w: Vector4(1, 2) gives (1, 2, 0, 0).
    Class<Vector4>(env, "Engine.Vector4")
        .Constructor([](std::optional<float> x, std::optional<float> y, std::optional<float> z,
                        std::optional<float> w) {
            return Vector4(x.value_or(0), y.value_or(0), z.value_or(0), w.value_or(0));
        })
        .Field("x", &Vector4::x)
        .Field("y", &Vector4::y)
        .Field("z", &Vector4::z)
        .Field("w", &Vector4::w)
        .Meta("__eq", [](const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; });

    // Here w defaults to 1, so Quaternion() is the identity (0, 0, 0, 1) and not an all-zero
    // value. Euler accepts three floats or one Vector3, and multiplication takes a quaternion or a
    // Vector3 on the right. Equality compares the four numbers, so q and its negation are unequal
    // although they describe the same rotation.
    Class<Q>(env, "Engine.Quaternion")
        .Constructor([](std::optional<float> x, std::optional<float> y, std::optional<float> z,
                        std::optional<float> w) { return Q(x.value_or(0), y.value_or(0), z.value_or(0), w.value_or(1)); })
        .Field("x", &Q::x)
        .Field("y", &Q::y)
        .Field("z", &Q::z)
        .Field("w", &Q::w)
        .StaticGetter("identity", &Q::identity)
        .Static("Euler", static_cast<Q (*)(float, float, float)>(&Q::Euler), [](Vector3 e) { return Q::Euler(e); })
        .Static("AngleAxis", &Q::AngleAxis)
        .Static("Inverse", &Q::Inverse)
        .Static("LookRotation", [](Vector3 f, std::optional<Vector3> up) { return Q::LookRotation(f, up.value_or(Vector3::up())); })
        .Getter("eulerAngles", &Q::eulerAngles)
        .Meta("__mul", [](const Q& a, const Q& b) { return a * b; }, [](const Q& q, Vector3 v) { return q * v; })
        .Meta("__eq", [](const Q& a, const Q& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; });

    // The first digit is the row and the second the column, matching the index order in the loop
    // below.
    static const char* const kElements[4][4] = {{"m00", "m01", "m02", "m03"},
                                                {"m10", "m11", "m12", "m13"},
                                                {"m20", "m21", "m22", "m23"},
                                                {"m30", "m31", "m32", "m33"}};
    // Kept in a variable so that the loop can go on adding properties to the same class after the
    // chained calls.
    auto matrix = Class<Matrix4x4>(env, "Engine.Matrix4x4");
    // With no arguments a script gets the zero matrix, not the identity; the latter has to be
    // asked for by name.
    matrix.Constructor([]() { return Matrix4x4::zero(); })
        .StaticGetter("identity", &Matrix4x4::identity)
        .StaticGetter("zero", &Matrix4x4::zero)
        .Static("TRS", &Matrix4x4::TRS)
        .Getter("inverse", &Matrix4x4::inverse)
        .Getter("transpose", &Matrix4x4::transpose)
        .Method("MultiplyPoint", &Matrix4x4::MultiplyPoint)
        .Method("MultiplyPointAffine", &Matrix4x4::MultiplyPointAffine)
        .Method("MultiplyVector", &Matrix4x4::MultiplyVector)
        .Meta("__mul", [](const Matrix4x4& a, const Matrix4x4& b) { return a * b; })
        .Meta("__eq", [](const Matrix4x4& a, const Matrix4x4& b) { return a == b; });
    // Binds sixteen element properties. For r = 1 and c = 2 the name is "m12" and the accessors
    // use m(1, 2). The indices are captured by value because the accessors run long after the loop
    // variables are gone.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix.Property(kElements[r][c], [r, c](const Matrix4x4& m) { return m(r, c); },
                            [r, c](Matrix4x4& m, float v) { m(r, c) = v; });

    // Alpha defaults to 1 while the colour channels default to 0, so Color(1, 0, 0) is opaque red
    // and Color() is opaque black.
    Class<Color>(env, "Engine.Color")
        .Constructor([](std::optional<float> r, std::optional<float> g, std::optional<float> b,
                        std::optional<float> a) { return Color(r.value_or(0), g.value_or(0), b.value_or(0), a.value_or(1)); })
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a)
        .StaticGetter("white", &Color::white)
        .StaticGetter("black", &Color::black)
        .StaticGetter("clear", &Color::clear)
        .Meta("__eq", [](const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; });

    // Channels are bytes from 0 to 255, and unlike Color the constructor has no defaults: all four
    // must be given.
    Class<Color32>(env, "Engine.Color32")
        .Constructor([](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return Color32(r, g, b, a); })
        .Field("r", &Color32::r)
        .Field("g", &Color32::g)
        .Field("b", &Color32::b)
        .Field("a", &Color32::a);

    // Position and size are writable fields; the edges and the center are derived getters, so a
    // script moves a rectangle through x and y.
    Class<Rect>(env, "Engine.Rect")
        .Constructor([](std::optional<float> x, std::optional<float> y, std::optional<float> w,
                        std::optional<float> h) { return Rect(x.value_or(0), y.value_or(0), w.value_or(0), h.value_or(0)); })
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height)
        .Getter("xMin", &Rect::xMin)
        .Getter("yMin", &Rect::yMin)
        .Getter("xMax", &Rect::xMax)
        .Getter("yMax", &Rect::yMax)
        .Getter("center", &Rect::center)
        .Meta("__eq", [](const Rect& a, const Rect& b) { return a == b; });

    // The constructor's second argument is the size, but the writable field is `extents`; `size`,
    // `min` and `max` are read-only. Without arguments both center and size are zero.
    Class<Bounds>(env, "Engine.Bounds")
        .Constructor([](std::optional<Vector3> center, std::optional<Vector3> size) {
            return Bounds(center.value_or(Vector3::zero()), size.value_or(Vector3::zero()));
        })
        .Field("center", &Bounds::center)
        .Field("extents", &Bounds::extents)
        .Getter("size", &Bounds::size)
        .Getter("min", &Bounds::min)
        .Getter("max", &Bounds::max)
        .Method("Contains", &Bounds::Contains)
        .Meta("__eq", [](const Bounds& a, const Bounds& b) {
            // Compares the two writable vectors, center and extents, exactly and without a
            // tolerance.
            return a.center.x == b.center.x && a.center.y == b.center.y && a.center.z == b.center.z &&
                   a.extents.x == b.extents.x && a.extents.y == b.extents.y && a.extents.z == b.extents.z;
        });
}

}  // namespace Engine::Lua
