#pragma once
// Double-precision geometry shared by the decompositions (internal to the tools).
#include <cmath>
#include <vector>

#include "fight/quendal/QnVector2.h"

namespace Quendal::tools {

struct P {
    double x = 0, y = 0;
    P() = default;
    P(double x_, double y_) : x(x_), y(y_) {}
    P operator+(P o) const { return {x + o.x, y + o.y}; }
    P operator-(P o) const { return {x - o.x, y - o.y}; }
    P operator*(double s) const { return {x * s, y * s}; }
    bool operator==(P o) const { return x == o.x && y == o.y; }
};

using Ring = std::vector<P>;

inline double Cross(P a, P b) { return a.x * b.y - a.y * b.x; }
// Twice the signed area of (a, b, c): positive for a left turn.
inline double Area(P a, P b, P c) { return Cross(b - a, c - a); }
inline double Dist2(P a, P b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

inline P ToP(const QnVector2& v) { return {v.x._floatValue, v.y._floatValue}; }
inline QnVector2 ToQn(P p) { return {FP(static_cast<float>(p.x)), FP(static_cast<float>(p.y))}; }

Ring ToRing(const std::vector<QnVector2>& v);
std::vector<QnVector2> FromRing(const Ring& r);
double SignedArea(const Ring& r);  // positive when counter-clockwise
// Counter-clockwise, without repeated points and without collinear vertices (|area| of the
// turn below eps times the squared size of the polygon).
Ring Clean(const Ring& r, double eps = 1e-12);
// Whether segments ab and cd cross or touch, ignoring contacts at shared end points.
bool SegmentsIntersect(P a, P b, P c, P d);
// Whether p lies inside or on the triangle (a, b, c) given counter-clockwise.
bool InTriangle(P p, P a, P b, P c);

}  // namespace Quendal::tools
