#pragma once
// Conversions between the package's value types and the solver's (internal to the package).
#include <box2d/box2d.h>

#include <cmath>
#include <string>
#include <vector>

#include "fight/quendal/Collision.h"
#include "fight/quendal/MathUtils.h"
#include "fight/quendal/QnVector2.h"

namespace Quendal::detail {

static_assert(sizeof(QnVector2) == sizeof(b2Vec2), "QnVector2 shares b2Vec2's layout");

inline b2Vec2 ToB2(const QnVector2& v) { return b2Vec2(v.x._floatValue, v.y._floatValue); }
inline QnVector2 FromB2(const b2Vec2& v) { return QnVector2(FP(v.x), FP(v.y)); }
inline b2Rot ToB2(const Rot& q) {
    b2Rot r;
    r.s = q.s._floatValue;
    r.c = q.c._floatValue;
    return r;
}
inline b2Transform ToB2(const Transform& t) { return b2Transform(ToB2(t.p), ToB2(t.q)); }
inline Transform FromB2(const b2Transform& t) {
    Rot q;
    q.s = FP(t.q.s);
    q.c = FP(t.q.c);
    return Transform(FromB2(t.p), q);
}
inline AABB FromB2(const b2AABB& a) { return AABB(FromB2(a.lowerBound), FromB2(a.upperBound)); }

inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(FP v) { return std::isfinite(v._floatValue); }
inline bool Finite(const QnVector2& v) { return Finite(v.x) && Finite(v.y); }

// Throws std::invalid_argument("<what> must be a finite number") for NaN or infinity.
void RequireFinite(FP v, const char* what);
void RequireFinite(const QnVector2& v, const char* what);

// Float geometry as the solver computes it.
float PolygonArea(const std::vector<QnVector2>& v);
bool ComputeNormalsAndCentroid(const std::vector<QnVector2>& v, std::vector<QnVector2>& normals,
                               QnVector2& centroid, std::string& error);
void WritePolygon(b2PolygonShape& dst, const std::vector<QnVector2>& v);

// Shared by the shapes: a template point scaled, rotated and moved; whether a scale mirrors;
// a ray cast and mass data through the solver's shape.
QnVector2 Place(const QnVector2& p, const QnVector2& shapeScale, const Rot& rot, const QnVector2& offset);
bool Mirrored(const QnVector2& s);
// Template vertices placed for a fixture at localPosition (scaled by the body), in reverse order
// when the scale mirrors.
std::vector<QnVector2> PlaceVertices(const std::vector<QnVector2>& origin, const QnVector2& localPosition,
                                     const Rot& localRot, const QnVector2& bodyScale, const QnVector2& shapeScale);
bool RayCastB2(const b2Shape& shape, RayCastOutput& output, const RayCastInput& input, const Transform& xf, int child);
void MassFromB2(const b2MassData& m, MassData& out);

}  // namespace Quendal::detail
