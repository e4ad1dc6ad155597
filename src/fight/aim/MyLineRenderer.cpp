/*
 * Lays positions out as a row of reusable scene objects and can slide them along the line.
 * SetPositions stores the positions in curPosArr and creates, restyles or hides the point objects.
 * LateUpdate then runs MovePoints, which puts each point between its own stored position and the
 * next. The phase of that slide, movedDis, is not reset by SetPositions, so a redrawn line carries
 * on from where the crawl stood.
 */
#include "fight/aim/MyLineRenderer.h"

#include <algorithm>

#include "platform/engine/Renderer.h"
#include "platform/engine/Transform.h"

namespace Vantor {
namespace {

// The stand-in copies of a point: its name, layer and sprite colour.
std::shared_ptr<Engine::SceneObject> CopyPoint(const std::shared_ptr<Engine::SceneObject>& base) {
    auto copy = Engine::SceneObject::New(base && base->IsAlive() ? base->name() : "point");
    if (base && base->IsAlive()) {
        copy->SetLayer(base->layer());
        if (auto sprite = base->FindComponent<Engine::SpriteRenderer>())
            copy->AddComponent<Engine::SpriteRenderer>()->SetColor(sprite->color());
    }
    if (!copy->FindComponent<Engine::SpriteRenderer>()) copy->AddComponent<Engine::SpriteRenderer>();
    return copy;
}

}  // namespace

// A negative positionCount counts as 0; without this the casts to size_t in the callers would turn
// it into a huge count.
int MyLineRenderer::shownCount() const { return std::max(0, positionCount); }

void MyLineRenderer::SetPositions(const std::vector<Engine::Vector3>& posArr) {
    CheckAlive();
    curPosArr.assign(posArr.begin(), posArr.end());
    size_t n = std::min(static_cast<size_t>(shownCount()), posArr.size());
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<Engine::SceneObject> p;
        if (i < points.size() && points[i] && points[i]->IsAlive()) {
            p = points[i];
            p->transform()->SetPosition(posArr[i]);
            p->SetActive(true);
        } else {
            p = CopyPoint(basePoint);
            p->transform()->SetParent(transform(), true);
            p->transform()->SetPosition(posArr[i]);
            p->transform()->SetRotation(Engine::Quaternion::identity());
            // A destroyed point is replaced in its own slot, so points[i] keeps belonging to
            // posArr[i].
            if (i < points.size()) points[i] = p;
            else points.push_back(p);
        }
        // t runs from 1 at the first point to 1/n at the last, so the end values are approached
        // but not reached: with n = 4 and the default scales, s is 5, 3.775, 2.55 and 1.325.
        float t = static_cast<float>(n - i) / static_cast<float>(n);
        float s = endScale + (startScale - endScale) * t;
        tempScaleVec = {s, s, 1};
        p->transform()->SetLocalScale(tempScaleVec);
        if (auto sprite = p->FindComponent<Engine::SpriteRenderer>()) {
            Engine::Color c{endColor.r + (startColor.r - endColor.r) * t, endColor.g + (startColor.g - endColor.g) * t,
                            endColor.b + (startColor.b - endColor.b) * t, endColor.a + (startColor.a - endColor.a) * t};
            sprite->SetColor(c);
        }
    }
    for (size_t i = n; i < points.size(); ++i)
        if (points[i] && points[i]->IsAlive()) points[i]->SetActive(false);
}

void MyLineRenderer::GetPositions(std::vector<Engine::Vector3>& posArr) const {
    // posArr is not resized; its entries past the stored positions keep their values.
    size_t n = std::min(posArr.size(), curPosArr.size());
    std::copy_n(curPosArr.begin(), n, posArr.begin());
}

void MyLineRenderer::MovePoints() {
    size_t n = std::min({static_cast<size_t>(shownCount()), curPosArr.size(), points.size()});
    if (points.empty() || n <= 1) return;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (!points[i] || !points[i]->IsAlive()) continue;
        Engine::Vector3 a = curPosArr[i], b = curPosArr[i + 1];
        points[i]->transform()->SetPosition(a + (b - a) * movedDis);
    }
    movedDis += moveSpeed * 0.02f;
    // At 1 each point has reached its successor's place, so restarting at 0 shows the same row
    // again.
    if (movedDis > 1) movedDis = 0;
    // The last point has no successor to move to, so it is hidden until SetPositions shows it
    // again.
    if (points[n - 1] && points[n - 1]->IsAlive()) points[n - 1]->SetActive(false);
}

void MyLineRenderer::LateUpdate() {
    if (move) MovePoints();
}

}  // namespace Vantor
