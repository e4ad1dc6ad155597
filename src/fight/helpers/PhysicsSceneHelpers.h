#pragma once
// The forms of the scene helpers that take the physics package's types: TransformExtension's
// Position and LocalPosition of a package vector, and MathUtil's RectOverlaps against a
// rectangle placed by a package body. They live here because the core helpers may not depend
// on the fight folder; the scripts see them as members of TransformExtension and MathUtil.
#include "fight/quendal/Body.h"
#include "fight/quendal/QnVector2.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Transform.h"

class PhysicsSceneHelpers {
public:
    // The vector converted to the engine's (x, y, 0) first.
    static Engine::Transform& Position(Engine::Transform& t, const Quendal::QnVector2& p);
    static Engine::Transform& LocalPosition(Engine::Transform& t, const Quendal::QnVector2& p);

    // Whether a overlaps localB placed at transformB's world position P:
    // (P.x - localB.x - localB.width, P.y + localB.y) when the body is mirrored on x (its scale
    // x below zero), else (P.x + localB.x, P.y + localB.y); strict, as MathUtil::RectOverlaps.
    static bool RectOverlaps(const Engine::Rect& a, const Engine::Rect& localB, const Quendal::Body& body,
                             const Engine::Transform& transformB);
    // The same with each rectangle as x, y, width, height.
    static bool RectOverlaps(float ax, float ay, float aWidth, float aHeight, float bx, float by, float bWidth,
                             float bHeight, const Quendal::Body& body, const Engine::Transform& transformB);
};
