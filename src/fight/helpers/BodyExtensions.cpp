/*
 * Moves poses, velocities and material values between physics bodies, fixtures and scene
 * transforms. Getters copy body state into out parameters, and the integer setters pass their
 * arguments through FromUnits before handing them on. The fixture creators work with shape pools
 * shared through FSHelper, so a shape must reach its pool on failure as well as on success. Angle
 * units differ by call: a body's GetAngle and Rotation are in radians, its Angle and a fixture's
 * local rotation in degrees.
 */
#include "fight/helpers/BodyExtensions.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "fight/quendal/CircleShape.h"
#include "fight/quendal/Collision.h"
#include "fight/quendal/MathUtils.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/tools/FSHelper.h"

using Quendal::AABB;
using Quendal::FP;
using Quendal::QnVector2;

namespace {

// The bound is inclusive: a value of exactly Epsilon, of either sign, also becomes Zero.
FP ZeroIfTiny(FP v) { return FP::Abs(v) <= FP::Epsilon ? FP::Zero : v; }
QnVector2 ZeroIfTiny(const QnVector2& v) { return {ZeroIfTiny(v.x), ZeroIfTiny(v.y)}; }

float Magnitude(float v) { return std::fabs(v); }
// |magnitude| with the sign of signOf; a zero signOf counts as positive.
float WithSignOf(float magnitude, float signOf) { return signOf < 0.0f ? -std::fabs(magnitude) : std::fabs(magnitude); }

}  // namespace

// ---- getters

void BodyExtensions::GetPosition(const Body& body, QnVector2& pos) { pos = body.Position(); }

void BodyExtensions::GetPosition(const Body& body, FP& angle) { angle = body.GetAngle(); }

void BodyExtensions::GetTransform(const Body& body, QnVector2& pos, FP& angle, float& posX, float& posY, float& r) {
    pos = body.Position();
    angle = body.GetAngle();
    posX = pos.x.AsFloat();
    posY = pos.y.AsFloat();
    r = angle.AsFloat();
}

void BodyExtensions::GetLinearVelocity(const Body& body, QnVector2& velocity) { velocity = body.LinearVelocity(); }

// Raw fixed-point values go out with no float step, so no precision is lost on the way. The angle
// comes from Angle, in degrees, not from GetAngle as in GetTransform.
void BodyExtensions::GetTransformSerializedValue(const Body& body, int64_t& posX, int64_t& posY, int64_t& scaleX,
                                                 int64_t& scaleY, int64_t& r) {
    QnVector2 pos = body.Position(), scale = body.Scale();
    posX = pos.x.RawValue();
    posY = pos.y.RawValue();
    scaleX = scale.x.RawValue();
    scaleY = scale.y.RawValue();
    r = body.Angle().RawValue();
}

void BodyExtensions::GetTransformAndVelocity(const Body& body, QnVector2& position, FP& angle, QnVector2& velocity,
                                             float& posX, float& posY, float& r, float& vX, float& vY) {
    QnVector2 pos = body.Position(), v = body.LinearVelocity();
    FP degrees = body.Rotation() * FP::Rad2Deg;
    posX = pos.x.AsFloat();
    posY = pos.y.AsFloat();
    r = degrees.AsFloat();
    vX = v.x.AsFloat();
    vY = v.y.AsFloat();
    // The floats are already written here, so a disposed body still fills them, while position,
    // angle and velocity keep what the caller had in them.
    if (body.IsDisposed()) return;
    position = pos;
    angle = degrees;
    // Only the vector is cleaned of tiny components; vX and vY above carry the velocity as the
    // body holds it.
    velocity = ZeroIfTiny(v);
}

void BodyExtensions::GetTransformAndVelocityAndAngle(const Body& body, QnVector2& position, QnVector2& velocity,
                                                     FP& angle) {
    if (body.IsDisposed()) return;
    position = body.Position();
    velocity = ZeroIfTiny(body.LinearVelocity());
    angle = body.Angle();
}

void BodyExtensions::GetTransformAndAngle(const Body& body, QnVector2& position, FP& angle) {
    if (body.IsDisposed()) return;
    position = body.Position();
    angle = body.Angle();
}

void BodyExtensions::GetGravityScale(const Body& body, FP& result) { result = body.GravityScale(); }

// A scale of exactly zero counts as not flipped.
bool BodyExtensions::IsFlipX(const Body& body) { return body.Scale().x < FP::Zero; }

// Both corners start at the default vector, so the origin is part of the result. A single solid
// fixture spanning 2 to 4 on x gives x = 0 and width = 4, and a body with no solid fixture gives
// an empty box at the origin.
void BodyExtensions::GetRect(const Body& body, float& x, float& y, float& width, float& height) {
    QnVector2 lower, upper;
    // The identity transform keeps the boxes in body space, so the body's position and rotation do
    // not affect the result.
    const Quendal::Transform identity;
    for (const auto& fixture : body.FixtureList()) {
        if (!fixture || fixture->IsSensor() || !fixture->Shape()) continue;
        AABB box;
        fixture->Shape()->ComputeAABB(box, identity, 0);
        lower = QnVector2::Min(lower, box.LowerBound);
        upper = QnVector2::Max(upper, box.UpperBound);
    }
    x = lower.x.AsFloat();
    y = lower.y.AsFloat();
    width = (upper.x - lower.x).AsFloat();
    height = (upper.y - lower.y).AsFloat();
}

// ---- setters

void BodyExtensions::UpdateBodyInfo(Body& body, int linearDamping, int angularDamping, int gravityScale, int mass,
                                    const std::string& userData) {
    body.LinearDamping(FromUnits(linearDamping));
    body.AngularDamping(FromUnits(angularDamping));
    body.GravityScale(FromUnits(gravityScale));
    // Fixed rotation first: setting it recomputes the mass data from the fixtures.
    body.IsFixedRotation(true);
    // Mass data goes in last because the fixed rotation setter would replace it with values
    // computed from the fixtures.
    Quendal::MassData data;
    data.Mass = FromUnits(mass);
    data.Center = QnVector2::zero;
    data.Inertia = FP::Zero;
    body.SetMassData(data);
    body.UserData = userData;
}

// The body takes radians, hence the conversion: r = 900000 means 90 degrees and arrives as about
// 1.57.
void BodyExtensions::UpdateBodyTransform(Body& body, int x, int y, int r, int scaleX, int scaleY) {
    body.SetPosAngleScale(QnVector2(FromUnits(x), FromUnits(y)), FromUnits(r) * FP::Deg2Rad,
                          QnVector2(FromUnits(scaleX), FromUnits(scaleY)));
}

std::shared_ptr<Quendal::Fixture> BodyExtensions::CreateCircleFixture(Body& body, int x, int y, int radius) {
    auto& pool = Quendal::FSHelper::circleShapePool;
    std::shared_ptr<Quendal::CircleShape> shape = pool.Get();
    // The guard hands the shape back when the function is left, by return or by exception. It
    // holds references, so it must be declared after shape: locals are destroyed in reverse order,
    // and shape is then still alive when the guard runs.
    struct GiveBack {
        decltype(pool)& p;
        const std::shared_ptr<Quendal::CircleShape>& s;
        ~GiveBack() { p.Return(s); }
    } giveBack{pool, shape};
    QnVector2 centre(FromUnits(x), FromUnits(y));
    FP r = FromUnits(radius);
    // A pooled shape can carry values from an earlier use, so centre and radius are both written
    // before the fixture is made.
    shape->SetOrigin(centre, r);
    shape->Radius(r);
    shape->Position = centre;
    // The fixture keeps its own copy of the shape.
    return body.CreateFixture(shape, FP::Zero);
}

std::shared_ptr<Quendal::Fixture> BodyExtensions::CreatePolygonFixture(Body& body, const std::vector<QnVector2>& arr,
                                                                       int count) {
    // The check comes before the iterator arithmetic below, which would leave the array for a
    // larger count. A count of 0 passes and hands Set an empty list.
    if (count < 0 || static_cast<size_t>(count) > arr.size())
        throw std::out_of_range("vertex count " + std::to_string(count) + " is outside 0.." +
                                std::to_string(arr.size()));
    // This shape is newly made, not taken from the pool, but it is given to the pool afterwards.
    // If Set throws, the shape never reaches the pool and is simply released.
    auto shape = std::make_shared<Quendal::PolygonShape>();
    shape->Set(std::vector<QnVector2>(arr.begin(), arr.begin() + count));
    std::shared_ptr<Quendal::Fixture> fixture;
    try {
        fixture = body.CreateFixture(shape, FP::Zero);
    } catch (...) {
        // The shape goes to the pool before the exception travels on, so both outcomes of
        // CreateFixture end the same way for it.
        Quendal::FSHelper::polygonShapePool.Return(shape);
        throw;
    }
    Quendal::FSHelper::polygonShapePool.Return(shape);
    return fixture;
}

void BodyExtensions::UpdateFixtureInfo(Fixture& fixture, bool isSensor, int x, int y, int scaleX, int scaleY,
                                       int rotation, int friction, int bounciness, const std::string& userData) {
    // SetLocalTransform takes degrees, so the rotation is not converted, unlike in
    // UpdateBodyTransform.
    fixture.SetLocalTransform(QnVector2(FromUnits(x), FromUnits(y)), QnVector2(FromUnits(scaleX), FromUnits(scaleY)),
                              FromUnits(rotation));
    fixture.Friction(FromUnits(friction));
    fixture.Restitution(FromUnits(bounciness));
    fixture.IsSensor(isSensor);
    fixture.UserData = userData;
}

// The modifier's total is used as it is; it is not in the 1/10000 units of the integer setters.
void BodyExtensions::SetGravityScale(Body& body, const Modifier& mf) { body.GravityScale(mf.Total()); }

void BodyExtensions::SetBounciness(Body& body, const Modifier& mf) { body.Restitution(mf.Total()); }

// Scene floats are turned into fixed-point values here, and the z angle from degrees into radians.
// The body's scale is not passed.
void BodyExtensions::UpdateFromTransform(Body& body, const Engine::Transform& transform) {
    Engine::Vector3 p = transform.position();
    body.SetTransform(QnVector2(FP(p.x), FP(p.y)), FP(transform.eulerAngles().z) * FP::Deg2Rad);
}

// ---- scene transforms

void BodyExtensions::UpdatePositionFromTransform(Engine::Transform& to, const Engine::Transform& from) {
    to.SetPosition(from.position());
}

// A source with a negative or zero x scale gets a half turn about z: a source at 30 degrees with x
// scale -1 turns the target to 210.
void BodyExtensions::UpdateRotationFromTransform(Engine::Transform& to, const Engine::Transform& from) {
    if (from.localScale().x > 0.0f) {
        to.SetRotation(from.rotation());
        return;
    }
    Engine::Vector3 e = from.rotation().eulerAngles();
    e.z += 180.0f;
    to.SetEulerAngles(e);
}

// Sizes come from the source and signs stay with the target: a target of (-1, 1, 1) and a source
// of (2, -3, 1) give (-2, 3, 1).
void BodyExtensions::UpdateScaleFromTransform(Engine::Transform& to, const Engine::Transform& from) {
    Engine::Vector3 s = to.localScale(), f = from.localScale();
    to.SetLocalScale(Engine::Vector3(WithSignOf(f.x, s.x), WithSignOf(f.y, s.y), WithSignOf(f.z, s.z)));
}

// The target faces the way the source's right axis points along world x: its x scale turns
// negative when that component is below zero. The sizes stay, but y and z are made positive, so a
// vertical flip on the target is lost.
void BodyExtensions::UpdateDirectionFromTransform(Engine::Transform& to, const Engine::Transform& from,
                                                  bool updateRotation) {
    float d = from.right().x;
    if (updateRotation) to.SetRotation(from.rotation());
    Engine::Vector3 s = to.localScale();
    to.SetLocalScale(Engine::Vector3(d < 0.0f ? -Magnitude(s.x) : Magnitude(s.x), Magnitude(s.y), Magnitude(s.z)));
}

void BodyExtensions::UpdateRotationAndScaleFromTransform(Engine::Transform& to, const Engine::Transform& from) {
    UpdateRotationFromTransform(to, from);
    UpdateScaleFromTransform(to, from);
    // False matters here: passing true would overwrite the half turn that
    // UpdateRotationFromTransform may have added.
    UpdateDirectionFromTransform(to, from, false);
}
