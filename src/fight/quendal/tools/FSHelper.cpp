/*
 * Turns vertex lists and engine colliders into physics shapes, and finds where clip outlines
 * overlap a body. Vertex lists and polygon collider paths are split by AppendConvexShapes, while
 * boxes and circles are checked and set directly; ReturnShape hands shapes back to the pools. The
 * Clip overloads turn their input into world outlines and end in ClipAgainst, which intersects
 * them with the target's fixtures and lets GetClipPosition choose one point. The pools are shared
 * by all threads, but the scratch vertices and the values of LocalTranslatedVec3 exist once per
 * thread. Outlines are handled in float, and the hit point is converted back to FP.
 */
#include "fight/quendal/tools/FSHelper.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "battlefield/clipping/ClipperHelper.h"
#include "fight/quendal/CircleShape.h"
#include "fight/quendal/EdgeShape.h"
#include "fight/quendal/MathUtils.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/tools/Triangulate.h"
#include "platform/engine/Transform.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/PolygonCollider.h"

namespace Quendal {

using Physics2D::Triangulate;
using Physics2D::TriangulationAlgorithm;

// ---------------------------------------------------------------- comparer and sort

int PositionComparer::Compare(const Engine::Vector2& a, const Engine::Vector2& b) const {
    // y decides only when the x values are within the tolerance: (1.00005, 5) against (1, 2) gives
    // 1 because of y, though x is nearly equal. A NaN difference fails both tests, so two points
    // that differ only by NaN compare as equal.
    float dx = a.x - b.x;
    if (std::fabs(dx) > 0.0001f) return dx < 0 ? -1 : 1;
    float dy = a.y - b.y;
    if (std::fabs(dy) > 0.0001f) return dy < 0 ? -1 : 1;
    return 0;
}

void FSHelper::Sort(std::vector<Engine::Vector2>& points) {
    // Bottom-up merge sort: every index it touches is in range whatever the comparer answers.
    size_t n = points.size();
    if (n < 2) return;
    std::vector<Engine::Vector2> buffer(n);
    // Sorted runs double in length with each pass: five points are merged at widths 1, 2 and 4.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            // Both ends are clamped to n. With n = 5, width = 2 and lo = 4, mid and hi are both 5,
            // so the lone tail is just copied over.
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // Take from the right only when it is strictly smaller: stable.
                if (positionComparer.Compare(points[j], points[i]) < 0) buffer[k++] = points[j++];
                else buffer[k++] = points[i++];
            }
            while (i < mid) buffer[k++] = points[i++];
            while (j < hi) buffer[k++] = points[j++];
        }
        // Swapping after each pass leaves the merged order in points, so the result is in the
        // right vector whatever the number of passes.
        points.swap(buffer);
    }
}

// ---------------------------------------------------------------- state

FSHelper::Pool<PolygonShape>& FSHelper::polygonShapePool = *new FSHelper::Pool<PolygonShape>(
    [] { return std::make_shared<PolygonShape>(); },
    [](const std::shared_ptr<PolygonShape>& s) {
        s->Clear();
        return true;
    },
    1024);

FSHelper::Pool<CircleShape>& FSHelper::circleShapePool = *new FSHelper::Pool<CircleShape>(
    [] { return std::make_shared<CircleShape>(); },
    [](const std::shared_ptr<CircleShape>& s) {
        // Puts the circle back to radius one at zero through SetOrigin, the same call
        // GetCircleShape uses to fill it.
        s->SetOrigin(QnVector2::zero, FP::One);
        return true;
    },
    1024);

FSHelper::Pool<EdgeShape>& FSHelper::edgeShapePool = *new FSHelper::Pool<EdgeShape>(
    [] { return std::make_shared<EdgeShape>(); },
    [](const std::shared_ptr<EdgeShape>& s) {
        s->Clear();
        return true;
    },
    1024);

// Entries keep their values between calls on the same thread, so a shorter list written later
// leaves the old tail in place. Pass the count to GetPolygonShapesByVerts to use only the filled
// part.
thread_local std::array<QnVector2, FSHelper::VerticesCapacity> FSHelper::vertices{};
thread_local float FSHelper::ang = 0.0f;
thread_local float FSHelper::len = 0.0f;
thread_local Engine::Vector3 FSHelper::outputV3{};
const PositionComparer FSHelper::positionComparer{};

// ---------------------------------------------------------------- shapes

void FSHelper::SetVertices(int i, int x, int y) {
    if (i < 0 || i >= VerticesCapacity) throw std::out_of_range("vertex index " + std::to_string(i) + " is outside 0..127");
    // Integer input is scaled down by 10000: x = 15000 is stored as 1.5.
    vertices[static_cast<size_t>(i)] = QnVector2(FP(x) * FP::EN4, FP(y) * FP::EN4);
}

// GetPolygonShape passes the same list for each of its paths, so a shape that fails in a later
// path also sends back the shapes of earlier paths.
void FSHelper::AppendConvexShapes(const std::vector<QnVector2>& polygon, bool usePool,
                                  std::vector<std::shared_ptr<PolygonShape>>& shapes) {
    std::vector<Vertices> pieces =
        Triangulate::ConvexPartition(Vertices(polygon), TriangulationAlgorithm::Bayazit, true, FP(0.001f));
    // With the room reserved up front, the push_back below does not allocate, so a shape already
    // taken from the pool cannot be lost there.
    shapes.reserve(shapes.size() + pieces.size());
    for (auto& piece : pieces) {
        std::shared_ptr<PolygonShape> shape = usePool ? polygonShapePool.Get() : std::make_shared<PolygonShape>();
        try {
            shape->Set(piece);
        } catch (...) {
            // The failing shape is not in the list yet and has to be returned separately. The list
            // still holds the returned shapes, but both callers own it as a local, so it is gone
            // once the exception leaves them.
            if (usePool) {
                polygonShapePool.Return(shape);
                for (auto& s : shapes) polygonShapePool.Return(s);
            }
            throw;
        }
        shapes.push_back(std::move(shape));
    }
}

std::vector<std::shared_ptr<PolygonShape>> FSHelper::GetPolygonShapesByVerts(const std::vector<QnVector2>& verts,
                                                                             int count) {
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // number.
    if (count < 0 || static_cast<size_t>(count) > verts.size())
        throw std::out_of_range("vertex count " + std::to_string(count) + " is outside 0.." +
                                std::to_string(verts.size()));
    size_t n = count == 0 ? verts.size() : static_cast<size_t>(count);
    std::vector<std::shared_ptr<PolygonShape>> shapes;
    AppendConvexShapes(std::vector<QnVector2>(verts.begin(), verts.begin() + static_cast<long>(n)), true, shapes);
    return shapes;
}

std::vector<std::shared_ptr<PolygonShape>> FSHelper::GetPolygonShapesByVerts(
    const std::array<QnVector2, VerticesCapacity>& verts, int count) {
    // A count of 0 takes all 128 entries here, not just those set through SetVertices.
    return GetPolygonShapesByVerts(std::vector<QnVector2>(verts.begin(), verts.end()), count);
}

namespace {

bool FiniteVector(const Engine::Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

QnVector2 ToQn(const Engine::Vector2& v) { return QnVector2(FP(v.x), FP(v.y)); }

// The reference does not keep the collider alive; it is good only as long as the caller's pointer
// holds it.
template <class C>
const C& ColliderOf(const std::shared_ptr<C>& collider) {
    if (!collider) throw std::invalid_argument("collider is nil");
    return *collider;
}

Engine::Vector2 CheckedOffset(const Engine::Collider& collider, const char* kind) {
    Engine::Vector2 offset = collider.offset();
    if (!FiniteVector(offset))
        throw std::invalid_argument(std::string("the ") + kind + " collider's offset must be finite");
    return offset;
}

}  // namespace

std::shared_ptr<PolygonShape> FSHelper::GetBoxShape(const std::shared_ptr<Engine::BoxCollider>& collider) {
    const Engine::BoxCollider& box = ColliderOf(collider);
    Engine::Vector2 size = box.size();
    Engine::Vector2 offset = CheckedOffset(box, "box");
    if (!FiniteVector(size)) throw std::invalid_argument("the box collider's size must be finite");
    // Zero is refused along with negative sizes, so a box without area never reaches SetAsBox.
    if (!(size.x > 0.0f) || !(size.y > 0.0f))
        throw std::invalid_argument("the box collider's size must be greater than 0");
    auto shape = std::make_shared<PolygonShape>();
    shape->SetAsBox(FP(size.x * 0.5f), FP(size.y * 0.5f), ToQn(offset), FP::Zero);
    return shape;
}

std::shared_ptr<CircleShape> FSHelper::GetCircleShape(const std::shared_ptr<Engine::CircleCollider>& collider,
                                                      bool usePool) {
    const Engine::CircleCollider& circle = ColliderOf(collider);
    float radius = circle.radius();
    Engine::Vector2 offset = CheckedOffset(circle, "circle");
    if (!std::isfinite(radius)) throw std::invalid_argument("the circle collider's radius must be finite");
    if (!(radius > 0.0f))
        throw std::invalid_argument("the circle collider's radius must be greater than 0");
    // The shape is fetched only after every check has passed, so a refused collider takes nothing
    // out of the pool.
    std::shared_ptr<CircleShape> shape = usePool ? circleShapePool.Get() : std::make_shared<CircleShape>();
    shape->SetOrigin(ToQn(offset), FP(radius));
    return shape;
}

std::vector<std::shared_ptr<PolygonShape>> FSHelper::GetPolygonShape(
    const std::shared_ptr<Engine::PolygonCollider>& collider, bool usePool) {
    const Engine::PolygonCollider& polygon = ColliderOf(collider);
    Engine::Vector2 offset = CheckedOffset(polygon, "polygon");
    std::vector<std::shared_ptr<PolygonShape>> shapes;
    for (int i = 0, n = polygon.pathCount(); i < n; ++i) {
        std::vector<Engine::Vector2> path = polygon.GetPath(i);
        std::vector<QnVector2> points;
        points.reserve(path.size());
        // The offset is added in float, before the conversion to FP.
        for (auto& p : path) points.push_back(ToQn(p + offset));
        // Each path is split on its own: a path lying inside another adds its own pieces and cuts
        // no hole.
        AppendConvexShapes(points, usePool, shapes);
    }
    return shapes;
}

void FSHelper::ReturnShape(const std::shared_ptr<Shape>& shape) {
    if (!shape) return;
    // The static casts are not checked at run time, so ShapeType must match the real class. The
    // type alone picks the pool: a box that GetBoxShape created new goes to polygonShapePool too.
    switch (shape->ShapeType()) {
        case ShapeType::Polygon: polygonShapePool.Return(std::static_pointer_cast<PolygonShape>(shape)); break;
        case ShapeType::Circle: circleShapePool.Return(std::static_pointer_cast<CircleShape>(shape)); break;
        case ShapeType::Edge: edgeShapePool.Return(std::static_pointer_cast<EdgeShape>(shape)); break;
        default: break;
    }
}

// Works in polar form: the turn is added to the input's angle and the length is kept. Input (1, 0)
// with a turn of 90 degrees and local position (2, 3) becomes (0, 1), then (2, 4). The input's z
// is dropped, so the result's z is that of the local position. The scratch values stay readable on
// this thread until the next call.
Engine::Vector3 FSHelper::LocalTranslatedVec3(const Engine::Vector3& input, const Engine::Transform& localObj) {
    float turn = localObj.localEulerAngles().z * 0.0174533f;
    len = std::sqrt(input.x * input.x + input.y * input.y);
    ang = std::atan2(input.y, input.x) + turn;
    outputV3 = Engine::Vector3(std::cos(ang) * len, std::sin(ang) * len, 0.0f) + localObj.localPosition();
    return outputV3;
}

namespace {

// Runs counter-clockwise from angle 0: k = 0 gives (x + radius, y) and k = 3 gives (x, y +
// radius). The sides are chords, so at their middle the outline lies at about 0.966 of the radius.
std::vector<Engine::Vector2> Rim(float x, float y, float radius) {
    std::vector<Engine::Vector2> out;
    // One more than the rim needs, leaving room for the centre that GetPoints appends.
    out.reserve(13);
    for (int k = 0; k < 12; ++k) {
        float a = static_cast<float>(k) * 30.0f * 0.017453292519943295f;
        out.emplace_back(x + std::cos(a) * radius, y + std::sin(a) * radius);
    }
    return out;
}

}  // namespace

// A null shape, or one that is neither polygon nor circle, gives an empty outline, which
// ClipAgainst then skips. The angle is in radians and has no effect on a circle.
std::vector<Engine::Vector2> FSHelper::ClipOutline(const QnVector2& pos, FP angle, const std::shared_ptr<Shape>& shape) {
    std::vector<Engine::Vector2> out;
    if (!shape) return out;
    if (shape->ShapeType() == ShapeType::Polygon) {
        auto& polygon = static_cast<const PolygonShape&>(*shape);
        Transform xf(pos, Rot(angle));
        out.reserve(polygon.Vertices.size());
        for (auto& v : polygon.Vertices) {
            QnVector2 w = MathUtils::Mul(xf, v);
            out.emplace_back(w.x._floatValue, w.y._floatValue);
        }
    } else if (shape->ShapeType() == ShapeType::Circle) {
        out = Rim(pos.x._floatValue, pos.y._floatValue, shape->Radius()._floatValue);
    }
    return out;
}

std::vector<Engine::Vector2> FSHelper::GetPoints(const QnVector2& pos, FP angle, const std::shared_ptr<Shape>& shape) {
    std::vector<Engine::Vector2> out = ClipOutline(pos, angle, shape);
    // The centre comes last, at index 12. Read as a polygon corner it would cut a notch into the
    // rim, which is why clipping uses ClipOutline and not this list.
    if (shape && shape->ShapeType() == ShapeType::Circle) out.emplace_back(pos.x._floatValue, pos.y._floatValue);
    return out;
}

// ---------------------------------------------------------------- clipping

namespace {

const Body& Live(const std::shared_ptr<Body>& body, const char* name) {
    if (!body) throw std::invalid_argument(std::string(name) + " is nil");
    return *body;
}

Engine::Vector2 ToEngine(const QnVector2& v) { return {v.x._floatValue, v.y._floatValue}; }

// Starts inverted, so the first point added sets all four sides. Bounds that received no point
// overlap no finite bounds.
struct Bounds {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    bool all = false;  // a point that is not finite: let the clipper judge
    void Add(const std::vector<Engine::Vector2>& points) {
        for (auto& p : points) {
            // std::min and std::max, called in this order, pass over a NaN, so without the flag
            // such a point would leave no trace in the bounds.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) all = true;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
    bool Overlaps(const Bounds& o) const {
        if (all || o.all) return true;
        // Touching counts as overlapping: 0..2 and 2..3 pass, so borderline outlines still reach
        // the clipper.
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
};

}  // namespace

// Shared end of the Clip overloads. A null bodyB throws before any outline is built, and hitPoint
// is written only at the very end, so it keeps its old value when something throws.
void FSHelper::ClipAgainst(const std::vector<std::vector<Engine::Vector2>>& clips, const std::shared_ptr<Body>& bodyB,
                           const QnVector2& startPos, QnVector2& hitPoint) {
    const Body& b = Live(bodyB, "bodyB");
    QnVector2 position = b.Position();
    FP rotation = b.Rotation();
    ClipperHelper::PathList clipPaths;
    Bounds clipBounds;
    for (auto& c : clips) {
        if (c.size() < 3) continue;
        // One box grows around all clips together. It is only a coarse filter: an outline lying
        // between two clips passes it and is left to the clipper.
        clipBounds.Add(c);
        clipPaths.push_back(c);
    }
    // Outlines whose bounds miss the clip bounds cannot overlap them: they are left out.
    ClipperHelper::PathList subjects;
    for (auto& fixture : b.FixtureList()) {
        // Sensors of the target are passed over, so they can never provide the hit.
        if (!fixture || fixture->IsSensor()) continue;
        auto outline = ClipOutline(position, rotation, fixture->Shape());
        if (outline.size() < 3) continue;
        Bounds bounds;
        bounds.Add(outline);
        if (bounds.Overlaps(clipBounds)) subjects.push_back(std::move(outline));
    }
    ClipperHelper::PathList intersections;
    // With nothing to intersect the clipper is not called, and the empty result makes
    // GetClipPosition write (0, 0).
    if (!subjects.empty() && !clipPaths.empty()) intersections = ClipperHelper::clip(subjects, clipPaths);
    GetClipPosition(intersections, ToEngine(startPos), ToEngine(position), hitPoint);
}

void FSHelper::Clip(const std::vector<Engine::Vector2>& borderPoints, const std::shared_ptr<Body>& bodyB,
                    const QnVector2& startPos, QnVector2& hitPoint) {
    ClipAgainst({borderPoints}, bodyB, startPos, hitPoint);
}

void FSHelper::Clip(FP minX, FP minY, FP maxX, FP maxY, const std::shared_ptr<Body>& bodyB, const QnVector2& startPos,
                    QnVector2& hitPoint) {
    float x0 = minX._floatValue, y0 = minY._floatValue, x1 = maxX._floatValue, y1 = maxY._floatValue;
    // The corners run counter-clockwise from (minX, minY), given that each minimum is below its
    // maximum.
    ClipAgainst({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, bodyB, startPos, hitPoint);
}

void FSHelper::Clip(FP x, FP y, FP radius, const std::shared_ptr<Body>& bodyB, const QnVector2& startPos,
                    QnVector2& hitPoint) {
    ClipAgainst({Rim(x._floatValue, y._floatValue, radius._floatValue)}, bodyB, startPos, hitPoint);
}

void FSHelper::Clip(const QnVector2& pos, FP degree, const std::shared_ptr<Shape>& shape,
                    const std::shared_ptr<Body>& bodyB, const QnVector2& startPos, QnVector2& hitPoint) {
    // This overload takes degrees, while ClipOutline expects radians.
    ClipAgainst({ClipOutline(pos, degree * FP::Deg2Rad, shape)}, bodyB, startPos, hitPoint);
}

void FSHelper::Clip(const std::shared_ptr<Fixture>& fixture, const std::shared_ptr<Body>& bodyB, QnVector2& hitPoint) {
    if (!fixture) throw std::invalid_argument("fixture is nil");
    Clip(std::vector<std::shared_ptr<Fixture>>{fixture}, bodyB, hitPoint);
}

void FSHelper::Clip(const std::vector<std::shared_ptr<Fixture>>& fixtures, const std::shared_ptr<Body>& bodyB,
                    QnVector2& hitPoint) {
    // The start point comes from the first fixture's body, so an empty list has none to offer.
    if (fixtures.empty()) throw std::invalid_argument("the fixture list is empty");
    std::vector<std::vector<Engine::Vector2>> clips;
    QnVector2 startPos;
    for (size_t i = 0; i < fixtures.size(); ++i) {
        // Positions in the messages count from 1: a null at index 0 is reported as fixture 1.
        if (!fixtures[i]) throw std::invalid_argument("fixture " + std::to_string(i + 1) + " is nil");
        std::shared_ptr<Body> body = fixtures[i]->Body();
        if (!body) throw std::invalid_argument("fixture " + std::to_string(i + 1) + " has no body");
        // Only the first fixture sets the start point. The fixtures may sit on different bodies,
        // and each outline is placed by its own body's position and rotation.
        if (i == 0) startPos = body->Position();
        clips.push_back(ClipOutline(body->Position(), body->Rotation(), fixtures[i]->Shape()));
    }
    ClipAgainst(clips, bodyB, startPos, hitPoint);
}

void FSHelper::Clip(const std::shared_ptr<Body>& bodyA, const std::shared_ptr<Body>& bodyB, QnVector2& hitPoint) {
    const Body& a = Live(bodyA, "bodyA");
    std::vector<std::vector<Engine::Vector2>> clips;
    // Null fixtures are skipped here, where the list overload throws. Sensors of bodyA do take
    // part as clips; ClipAgainst leaves them out only on bodyB's side. A body without fixtures
    // ends with (0, 0).
    for (auto& fixture : a.FixtureList())
        if (fixture) clips.push_back(ClipOutline(a.Position(), a.Rotation(), fixture->Shape()));
    ClipAgainst(clips, bodyB, a.Position(), hitPoint);
}

// Only x decides the direction and the order. With centres at x = -1, 2 and 5 and a start at 0, an
// end at 10 picks 2 and an end at -10 picks -1. An end at the same x as the start counts as going
// right.
void FSHelper::GetClipPosition(const std::vector<std::vector<Engine::Vector2>>& result, const Engine::Vector2& startPos,
                               const Engine::Vector2& endPos, QnVector2& hitPoint) {
    std::vector<Engine::Vector2> centres;
    centres.reserve(result.size());
    for (auto& polygon : result) {
        Engine::Vector2 sum(0, 0);
        for (auto& p : polygon) sum += p;
        // The centre is the mean of the corners, not the centroid of the area. The test avoids
        // dividing by zero for an empty polygon.
        if (!polygon.empty()) sum = sum / static_cast<float>(polygon.size());
        centres.push_back(sum);
    }
    // The scans below stop at their first match, which is the nearest one in x only because the
    // centres are sorted.
    Sort(centres);
    const Engine::Vector2* chosen = nullptr;
    if (endPos.x < startPos.x) {
        // Testing before the decrement lets the unsigned index run from the last centre down to 0
        // without wrapping.
        for (size_t i = centres.size(); i-- > 0;) {
            if (centres[i].x < startPos.x) {
                chosen = &centres[i];
                break;
            }
        }
    } else {
        for (auto& c : centres) {
            // The comparison is strict, so a centre exactly at the start's x is not chosen.
            if (c.x > startPos.x) {
                chosen = &c;
                break;
            }
        }
    }
    Engine::Vector2 point(0, 0);
    if (chosen) {
        point = *chosen;
    } else if (!centres.empty()) {
        // Reached when every centre lies behind the start or level with it: start x 5, end x 9 and
        // centres at 1 and 3 give a mean x of 2.
        for (auto& c : centres) point += c;
        point = point / static_cast<float>(centres.size());
    }
    // Written on every path, so a value left from an earlier call does not survive a miss.
    hitPoint = QnVector2(FP(point.x), FP(point.y));
}

}  // namespace Quendal
