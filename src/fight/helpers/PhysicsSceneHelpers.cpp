/*
 * Bridges Quendal types to the engine's helpers: vectors are converted and passed to
 * TransformExtension, rectangles are placed in the world and passed to MathUtil.
 */
#include "fight/helpers/PhysicsSceneHelpers.h"

#include "core/scene/MathUtil.h"
#include "core/scene/TransformExtension.h"
#include "fight/quendal/Utils.h"

Engine::Transform& PhysicsSceneHelpers::Position(Engine::Transform& t, const Quendal::QnVector2& p) {
    return TransformExtension::Position(t, Quendal::Utils::ToEngineVector3(p));
}

Engine::Transform& PhysicsSceneHelpers::LocalPosition(Engine::Transform& t, const Quendal::QnVector2& p) {
    return TransformExtension::LocalPosition(t, Quendal::Utils::ToEngineVector3(p));
}

// Only the position of transformB and the sign of the body's x scale place the rectangle; its size
// is taken unscaled. With P.x = 10, localB.x = 1 and width = 3, b spans 11 to 14, or 6 to 9 when
// mirrored. Subtracting the width keeps x the left edge after the flip.
bool PhysicsSceneHelpers::RectOverlaps(const Engine::Rect& a, const Engine::Rect& localB, const Quendal::Body& body,
                                       const Engine::Transform& transformB) {
    Engine::Vector3 p = transformB.position();
    bool mirrored = body.Scale().x < Quendal::FP::Zero;
    Engine::Rect b(mirrored ? p.x - localB.x - localB.width : p.x + localB.x, p.y + localB.y, localB.width,
                   localB.height);
    return MathUtil::RectOverlaps(a, b);
}

bool PhysicsSceneHelpers::RectOverlaps(float ax, float ay, float aWidth, float aHeight, float bx, float by,
                                       float bWidth, float bHeight, const Quendal::Body& body,
                                       const Engine::Transform& transformB) {
    return RectOverlaps(Engine::Rect(ax, ay, aWidth, aHeight), Engine::Rect(bx, by, bWidth, bHeight), body,
                        transformB);
}
