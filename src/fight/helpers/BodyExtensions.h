#pragma once
// Extension operations on the physics package's Body and Fixture and on scene transforms, seen
// by the scripts as members of those types. Setters take integers in 1/10000 of the unit (the
// integer as FP times FP::EN4; angles in degrees); getters give FP values, vectors, floats or
// serialised values. Body and fixture operations run on the thread that steps the world; the
// scene-transform helpers (UpdateFromTransform included) on the main thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fight/modifiers/Modifier.h"
#include "fight/quendal/Body.h"
#include "fight/quendal/Fixture.h"
#include "fight/quendal/QnVector2.h"
#include "platform/engine/Transform.h"

class BodyInfo;

class BodyExtensions {
public:
    using Body = Quendal::Body;
    using Fixture = Quendal::Fixture;
    using FP = Quendal::FP;
    using QnVector2 = Quendal::QnVector2;

    // ---- getters (results through the out parameters, in order)
    static void GetPosition(const Body& body, QnVector2& pos);
    // The angle in radians.
    static void GetPosition(const Body& body, FP& angle);
    // Position, angle in radians, then the same three as floats.
    static void GetTransform(const Body& body, QnVector2& pos, FP& angle, float& posX, float& posY, float& r);
    static void GetLinearVelocity(const Body& body, QnVector2& velocity);
    // Serialised position, scale and angle in degrees.
    static void GetTransformSerializedValue(const Body& body, int64_t& posX, int64_t& posY, int64_t& scaleX,
                                            int64_t& scaleY, int64_t& r);
    // The floats always (position, angle in degrees, velocity); the vectors and the angle in
    // degrees only for a live body, velocity components within Epsilon of 0 made Zero.
    static void GetTransformAndVelocity(const Body& body, QnVector2& position, FP& angle, QnVector2& velocity,
                                        float& posX, float& posY, float& r, float& vX, float& vY);
    // Nothing for a disposed body.
    static void GetTransformAndVelocityAndAngle(const Body& body, QnVector2& position, QnVector2& velocity, FP& angle);
    static void GetTransformAndAngle(const Body& body, QnVector2& position, FP& angle);
    static void GetGravityScale(const Body& body, FP& result);
    static bool IsFlipX(const Body& body);
    // The body-local box of the solid fixtures' shapes, grown from the origin.
    static void GetRect(const Body& body, float& x, float& y, float& width, float& height);

    // ---- setters (integers in 1/10000 units)
    // Damping and gravity scale; fixed rotation on; mass data (mass, centre 0, inertia 0).
    static void UpdateBodyInfo(Body& body, int linearDamping, int angularDamping, int gravityScale, int mass,
                               const std::string& userData);
    // Position, angle (degrees) and scale at once.
    static void UpdateBodyTransform(Body& body, int x, int y, int r, int scaleX, int scaleY);
    static std::shared_ptr<Fixture> CreateCircleFixture(Body& body, int x, int y, int radius);
    // The first count vertices (world units). count outside 0..arr.size() throws std::out_of_range.
    static std::shared_ptr<Fixture> CreatePolygonFixture(Body& body, const std::vector<QnVector2>& arr, int count);
    static void UpdateFixtureInfo(Fixture& fixture, bool isSensor, int x, int y, int scaleX, int scaleY, int rotation,
                                  int friction, int bounciness, const std::string& userData);
    static void SetGravityScale(Body& body, const Modifier& mf);
    static void SetBounciness(Body& body, const Modifier& mf);
    // The transform's world x, y and its z rotation (degrees).
    static void UpdateFromTransform(Body& body, const Engine::Transform& transform);

    // ---- scene transforms
    static void UpdatePositionFromTransform(Engine::Transform& to, const Engine::Transform& from);
    static void UpdateRotationFromTransform(Engine::Transform& to, const Engine::Transform& from);
    static void UpdateScaleFromTransform(Engine::Transform& to, const Engine::Transform& from);
    static void UpdateDirectionFromTransform(Engine::Transform& to, const Engine::Transform& from, bool updateRotation);
    static void UpdateRotationAndScaleFromTransform(Engine::Transform& to, const Engine::Transform& from);

    // ---- pose records (BodyPoseSync.cpp)
    // Tolerances of SyncBodyAndFixtureInfo, in world units, scale and degrees; 0.03 each.
    static std::atomic<FP> posEpsilon, scaleEpsilon, angleEpsilon;
    // Applies a record tree to the body: each child record's pose to the fixtures listed in it,
    // where one differs beyond a tolerance (angles compared with wrap; fixtures whose record has
    // a zero scale are left alone); then, without syncBody, the body resynchronises its fixtures
    // once if any changed; with syncBody the body takes the top record's pose when a fixture
    // changed or its own pose differs beyond a tolerance. Runs on the thread that steps the world.
    static void SyncBodyAndFixtureInfo(Body& body, const BodyInfo& info, bool syncBody);

    // The script-boundary integer as a value: FP(value) * FP::EN4.
    static FP FromUnits(int value) { return FP(value) * FP::EN4; }
};
