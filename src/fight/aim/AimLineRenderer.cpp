/*
 * Turns a shot's start, velocity and gravity into points, and those points into a drawn line or a
 * band around it. Integrate fills posArr and lineLength, and UpdateLine and UpdateCameraLine send
 * the result on and store posCount; UpdateCollider later reads all three, so it works on whichever
 * line was computed last. The filter methods thin points out into filterPosArr, which they share.
 * RecordPosition copies a shown line, and Play reveals that copy on a given renderer a few points
 * per call.
 */
#include "fight/aim/AimLineRenderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fight/quendal/CircleShape.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/tools/FSHelper.h"
#include "platform/engine/Layers.h"
#include "platform/engine/SceneObject.h"

namespace Vantor {
namespace {

using Engine::Vector2;
using Engine::Vector3;

float Length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

void AimLineRenderer::Awake() {
    lines = sceneObject()->FindComponentsBelow<Engine::LineRenderer>(true);
    myLine = sceneObject()->FindComponent<MyLineRenderer>();
}

// A map size of 0 switches its check off. The height bounds only from below: with mapHeight = 500,
// y = 600 is still inside and y = -1 is out, so a high arc is not cut.
bool AimLineRenderer::isOutWorld(float x, float y) const {
    if (mapWidth > 0 && (x < 0 || x > mapWidth)) return true;
    return mapHeight > 0 && y < 0;
}

// Steps forward in time until the length is used up, the line is stopped or MaxSteps is reached,
// and returns the number of points stored. The start itself is not added first: a free flight has
// its position after one step in posArr[0]. With no step taken, highestPos and endPos stay as
// passed.
int AimLineRenderer::Integrate(Vector3 startPos, Vector3 velocity, float g, Vector3& highestPos, Vector3& endPos,
                               bool camera) {
    lineLength = 0;
    Vector3 p{startPos.x, startPos.y, 0};
    Vector3 v = velocity;
    Vector3 a{0, g, 0};
    int count = 0;
    int mask = camera ? Engine::Layers::MaskOf({"Land", "CameraBlock"}) : 0;
    for (int steps = 0; lineLength < static_cast<float>(maxLength) && steps < MaxSteps; ++steps) {
        if (count >= static_cast<int>(posArr.size())) posArr.resize(posArr.size() + 300);
        v = v + a * stepTime;
        Vector3 step = (p + v * stepTime) - p;
        float len = Length(step);
        // An overflow or NaN ends the line here, before the bad point can reach posArr or
        // lineLength.
        if (!std::isfinite(len)) break;
        bool last = false;
        if (lineLength + len > static_cast<float>(maxLength)) {
            // Shortens the last step to land on the limit: at length 9.9 of 10, a step of 0.2 is
            // scaled by 0.5.
            float keep = static_cast<float>(maxLength) - lineLength;
            step = len > 0 ? step * (keep / len) : step;
            len = keep;
            last = true;
        }
        lineLength += len;
        Vector3 q = p + step;
        Vector3 stored = q;
        bool stop = last;
        if (camera && len > 0 &&
            Engine::PhysicsWorld2D::LineCast({p.x, p.y}, {q.x, q.y}, mask, 1, _hits) > 0) {
            Vector2 h = _hits[0].point;
            stored = isOutWorld(h.x, h.y) ? p : Vector3{h.x, h.y, 0};
            stop = true;
        } else if (isOutWorld(q.x, q.y)) {
            stored = p;
            stop = true;
        }
        posArr[static_cast<size_t>(count++)] = stored;
        endPos = {stored.x, stored.y, endPos.z};
        if (endPos.y > highestPos.y) highestPos = {endPos.x, endPos.y, highestPos.z};
        p = q;
        if (stop) break;
    }
    _hits.clear();
    return count;
}

void AimLineRenderer::SendToLines(const std::vector<Vector3>& points, int count) {
    for (auto& line : lines) {
        if (!line || !line->IsAlive()) continue;
        // points is a reused buffer that can hold older entries past count, so the count is set
        // before the points are sent.
        line->SetPositionCount(count);
        line->SetPositions(points);
    }
}

int AimLineRenderer::UpdateLine(Vector3 startPos, Vector3 velocity, float g, Vector3& highestPos, Vector3& endPos) {
    CheckAlive();
    int count = Integrate(startPos, velocity, g, highestPos, endPos, false);
    if (aimLineType == 2) FilterAndSetAimLinePosAutoScale2(posArr, count);
    else SendToLines(posArr, count);
    posCount = count;
    return count;
}

int AimLineRenderer::UpdateLine(Vector3 startPos, Vector3 velocity, float g, const std::function<bool(int)>&,
                                Vector3& highestPos, Vector3& endPos) {
    return UpdateLine(startPos, velocity, g, highestPos, endPos);
}

int AimLineRenderer::UpdateCameraLine(Vector3 startPos, Vector3 velocity, float g, Vector3& highestPos,
                                      Vector3& endPos) {
    CheckAlive();
    int count = Integrate(startPos, velocity, g, highestPos, endPos, true);
    SendToLines(posArr, count);
    posCount = count;
    return count;
}

// Resamples to a spacing of 1: x = 0, 0.6, 1.2, 1.8, 2.4 becomes 0, 1, 2. Each input point yields
// at most one output, so a gap of 5 advances by 1. A count of 0 or less empties the lines.
void AimLineRenderer::FilterAndSetAimLinePos(const std::vector<Vector3>& OriPosArr, int count) {
    count = std::clamp(count, 0, static_cast<int>(OriPosArr.size()));
    int n = 0;
    if (count > 0) {
        Vector3 last = OriPosArr[0];
        filterPosArr[static_cast<size_t>(n++)] = last;
        for (int i = 1; i < count && n < FilterCapacity; ++i) {
            Vector3 d = OriPosArr[static_cast<size_t>(i)] - last;
            float len = Length(d);
            if (len >= 1) {
                last = last + d * (1 / len);
                filterPosArr[static_cast<size_t>(n++)] = last;
            }
        }
    }
    SendToLines(filterPosArr, n);
}

// Here the spacing shrinks along the line: each new spacing is the unused length divided by
// lineLength. For lineLength = 10 the gaps are 1, 0.9, 0.81 and so on; for 1 or less the spacing
// is no longer positive after the first gap and the loop ends.
void AimLineRenderer::FilterAndSetAimLinePosAutoScale(const std::vector<Vector3>& OriPosArr, int count) {
    count = std::clamp(count, 0, static_cast<int>(OriPosArr.size()));
    int n = 0;
    if (count > 0) {
        Vector3 last = OriPosArr[0];
        filterPosArr[static_cast<size_t>(n++)] = last;
        float c = 1, b = lineLength;
        for (int i = 1; i < count && n < FilterCapacity && c > 0; ++i) {
            Vector3 d = OriPosArr[static_cast<size_t>(i)] - last;
            float len = Length(d);
            if (len >= c && len > 0) {
                last = last + d * (c / len);
                filterPosArr[static_cast<size_t>(n++)] = last;
                b -= c;
                c = lineLength > 0 ? b / lineLength : 0;
            }
        }
    }
    SendToLines(filterPosArr, n);
}

void AimLineRenderer::FilterAndSetAimLinePosAutoScale2(const std::vector<Vector3>& OriPosArr, int count) {
    count = std::clamp(count, 0, static_cast<int>(OriPosArr.size()));
    int n = 0;
    for (int i = 0; i < count && n < FilterCapacity; i += 4) filterPosArr[static_cast<size_t>(n++)] = OriPosArr[static_cast<size_t>(i)];
    if (myLine && myLine->IsAlive()) {
        myLine->positionCount = n;
        myLine->SetPositions(filterPosArr);
    }
}

// The first live line renderer wins over myLine; with neither alive, the earlier recording stays.
void AimLineRenderer::RecordPosition() {
    for (auto& line : lines)
        if (line && line->IsAlive()) {
            _lastLinePosArr = line->GetPositions();
            return;
        }
    if (myLine && myLine->IsAlive()) {
        size_t n = std::min(myLine->curPosArr.size(), static_cast<size_t>(std::max(0, myLine->positionCount)));
        _lastLinePosArr.assign(myLine->curPosArr.begin(), myLine->curPosArr.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

// Returns true once every recorded point is shown: with 10 recorded and 8 shown, a step of 5 gives
// 10. The sum is made in long long so that a huge step cannot overflow, and a negative step counts
// as 0. A target that already shows enough is left untouched, so a replay needs its count lowered
// first.
bool AimLineRenderer::Play(Engine::LineRenderer& target, int step) {
    int total = static_cast<int>(_lastLinePosArr.size());
    int count = target.positionCount();
    if (count < total) {
        count = static_cast<int>(std::min<long long>(total, static_cast<long long>(count) + std::max(step, 0)));
        target.SetPositionCount(count);
        target.SetPositions(_lastLinePosArr);
    }
    return count >= total;
}

bool AimLineRenderer::Play(MyLineRenderer& target, int step) {
    int total = static_cast<int>(_lastLinePosArr.size());
    int count = target.positionCount;
    if (count < total) {
        count = static_cast<int>(std::min<long long>(total, static_cast<long long>(count) + std::max(step, 0)));
        target.positionCount = count;
        target.SetPositions(_lastLinePosArr);
    }
    return count >= total;
}

// Places up and down at distance height from pos, across the segment. For the segment (3, 4) and
// height 1, k = -0.75 and n = 1.25, so up is offset by (-0.8, 0.6) and down by (0.8, -0.6). The
// branches on the sign of k give up the larger y for a positive height; on a vertical segment up
// lies to the right.
void AimLineRenderer::CauqulateUpDownPos(Vector2& up, Vector2& down, Vector2 pos, Vector2 nextPos, float height) {
    float dx = nextPos.x - pos.x, dy = nextPos.y - pos.y;
    // A nearly horizontal segment counts as horizontal: its perpendicular slope would overflow.
    if (std::fabs(dy) < 1e-6f) {
        up = {pos.x, pos.y + height};
        down = {pos.x, pos.y - height};
        return;
    }
    float k = -dx / dy;
    float n = std::sqrt(k * k + 1);
    if (!std::isfinite(n)) {
        up = {pos.x, pos.y + height};
        down = {pos.x, pos.y - height};
    } else if (k > 0) {
        up = {pos.x + height / n, pos.y + k * height / n};
        down = {pos.x - height / n, pos.y - k * height / n};
    } else if (k < 0) {
        up = {pos.x - height / n, pos.y - k * height / n};
        down = {pos.x + height / n, pos.y + k * height / n};
    } else {
        up = {pos.x + height, pos.y};
        down = {pos.x - height, pos.y};
    }
}

std::optional<std::vector<int>> AimLineRenderer::UpdateCollider(const std::function<bool(int)>&, int intervalArg,
                                                                float height) {
    if (intervalArg <= 0) throw std::invalid_argument("UpdateCollider: the interval must be at least 1");
    interval = intervalArg;
    heightPixel = height;
    lastBandPoints = 0;
    if (posCount <= 0) return std::nullopt;
    int count = std::min(posCount, static_cast<int>(posArr.size()));
    auto P = [&](int i) {
        i = std::clamp(i, 0, count - 1);
        Vector3 p = posArr[static_cast<size_t>(i)];
        return Vector2{p.x, p.y};
    };
    int m = count / interval + 1;
    // The arrays hold 16 pairs. With interval = 4, count = 64 would need 17, so such a line is cut
    // by length into 15 equal pieces, plus the end point.
    if (m > 16) {
        float piece = lineLength / 15;
        float sum = 0;
        int j = 0;
        for (int k = 0; k < 15; ++k) {
            Vector2 pos = P(j);
            while (j < count - 1 && sum < piece * static_cast<float>(k + 1)) {
                sum += Vector2::Distance(P(j), P(j + 1));
                ++j;
            }
            CauqulateUpDownPos(up[static_cast<size_t>(k)], down[static_cast<size_t>(k)], pos, P(j), heightPixel);
        }
        CauqulateUpDownPos(up[15], down[15], P(count - 1), P(count - 2), heightPixel);
        m = 16;
    } else {
        for (int i = 0; i < m; ++i) {
            int r = i * interval - 1;
            Vector2 pos = i == 0 ? P(0) : P(r);
            Vector2 next = (i + 1) * interval <= count ? P(r + interval) : P(count - 1);
            // When count is a multiple of interval, the last pair sits on the end point and takes
            // its direction backwards. The offset depends only on the slope, so up and down do not
            // swap.
            if (i * interval >= count) {
                pos = P(count - 1);
                next = P(count - 2);
            }
            CauqulateUpDownPos(up[static_cast<size_t>(i)], down[static_cast<size_t>(i)], pos, next, heightPixel);
        }
    }
    // The up points run forward and the down points backward, so the outline goes once round the
    // band: for m = 3 it is up 0, 1, 2, then down 2, 1, 0.
    for (int i = 0; i < m; ++i) {
        verts[static_cast<size_t>(i)] = Quendal::QnVector2(Quendal::FP(up[static_cast<size_t>(i)].x), Quendal::FP(up[static_cast<size_t>(i)].y));
        Vector2 d = down[static_cast<size_t>(m - 1 - i)];
        verts[static_cast<size_t>(m + i)] = Quendal::QnVector2(Quendal::FP(d.x), Quendal::FP(d.y));
    }
    lastBandPoints = 2 * m;
    _band.assign(verts.begin(), verts.begin() + 2 * m);
    for (auto& shape : Quendal::FSHelper::GetPolygonShapesByVerts(_band, 2 * m)) Quendal::FSHelper::ReturnShape(shape);
    return std::nullopt;  // the id pass adds nothing
}

}  // namespace Vantor
