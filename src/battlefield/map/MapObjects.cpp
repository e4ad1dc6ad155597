/*
 * Carries out the pushes, touch tests, drifting and effect placement of the run-time map objects.
 * A push is worked out in one method and delivered by another, which hands it to a replaceable
 * hook or just counts it. Drifting decorations measure the map and their depth scale once in
 * Awake, and Update relies on both in each frame. The effect helpers read the game camera or two
 * live objects and write straight to transforms and line renderers.
 */
#include "battlefield/map/MapObjects.h"

#include <cmath>
#include <limits>

#include "battlefield/map/MapComponent.h"
#include "battlefield/map/Physics2DSeams.h"
#include "core/scene/MathUtil.h"
#include "platform/engine/OverlayLines.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/packages/camera2d/CameraCore2D.h"

namespace Vantor {

Engine::Vector2 SceneObject::ExplosionImpulse(Engine::Vector3 bodyPosition, Engine::Vector3 explosionPosition,
                                              float speed) const {
    Engine::Vector3 d{bodyPosition.x - explosionPosition.x, bodyPosition.y - explosionPosition.y,
                      bodyPosition.z - explosionPosition.z};
    float r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(r > 1e-5f)) return {0, 0};  // no direction
    // Dividing by r turns d into a direction, and max keeps the push from becoming a pull beyond
    // 100. With speedToForce 1, speed 10 and d = (30, 40, 0), r is 50, k is 10 * 0.5 / 50 = 0.1
    // and the impulse is (3, 4). A gap in z lengthens r and so weakens the push.
    float k = speedToForce * speed * std::max(1 - r / 100, 0.0f) / r;
    return {d.x * k, d.y * k};
}

void SceneObject::AddExplosionForce(Engine::Body2D& body, Engine::Vector3 explosionPosition, float speed) const {
    // The body counts as lying at z = 0 whatever its transform says, while the explosion keeps its
    // own z.
    auto p = body.transform()->position();
    auto impulse = ExplosionImpulse({p.x, p.y, 0}, explosionPosition, speed);
    if (Physics2DSeams::applyImpulse) Physics2DSeams::applyImpulse(body, impulse, {p.x, p.y});
    else ++Physics2DSeams::impulseCount;
}

bool DestructibleObject::InTouchRect(Engine::Vector3 pos) const {
    auto p = transform()->position();
    return pos.x >= p.x - operationWidth / 2 && pos.x <= p.x + operationWidth / 2 && pos.y >= p.y - operationHigh / 2 &&
           pos.y <= p.y + operationHigh / 2;
}

void DestructibleObject::DrawRelationShipLine() const {
    using Engine::OverlayLines;
    auto p = transform()->position();
    OverlayLines::SetColor(isSelect ? Engine::Color{1, 1, 0, 1} : Engine::Color{1, 0, 0, 1});
    float w = operationWidth / 2, h = operationHigh / 2;
    Engine::Vector3 a{p.x - w, p.y - h, p.z}, b{p.x + w, p.y - h, p.z}, c{p.x + w, p.y + h, p.z}, d{p.x - w, p.y + h, p.z};
    OverlayLines::DrawLine(a, b);
    OverlayLines::DrawLine(b, c);
    OverlayLines::DrawLine(c, d);
    OverlayLines::DrawLine(d, a);
    OverlayLines::SetColor(kArrowColor);
    for (auto& link : chain) {
        if (!link) continue;
        auto from = link->go.lock();
        if (!from || !from->IsAlive()) continue;
        auto s = from->transform()->position();
        OverlayLines::DrawLine(s, p);
        float dx = s.x - p.x, dy = s.y - p.y, len = std::sqrt(dx * dx + dy * dy);
        // With both objects on one spot the arrow has no direction, so its head is left out.
        if (!(len > 1e-5f)) continue;
        float base = std::atan2(dy, dx);  // the reversed shaft, from the tip
        for (float side : {1.0f, -1.0f}) {
            float ang = base + side * 20 * 0.017453292f;
            OverlayLines::DrawLine(p, {p.x + 0.3f * std::cos(ang), p.y + 0.3f * std::sin(ang), p.z});
        }
    }
}

void LoopObject::Awake() {
    _transform = transform();
    _renderer = sceneObject()->FindComponent<Engine::Renderer>();
    // The nearest map wins, the decoration's own object included; a mapW of 2000 becomes 20 world
    // units.
    for (auto t = _transform; t; t = t->parent()) {
        if (auto map = t->sceneObject()->FindComponent<MapComponent>()) {
            _mapSize = {map->mapW / MapComponent::kPixelsPerUnit, map->mapH / MapComponent::kPixelsPerUnit};
            break;
        }
    }
    float fov = 60;
    if (auto core = Engine::Camera2D::CameraCore2D::Instance())
        if (auto cam = core->GameCamera()) fov = cam->fieldOfView();
    float z = _transform->position().z;
    // Compares the half height seen at depth z with half the map height. For a field of view of
    // 60, z = 10 and a map 10 units high this is 1 / (0.577 * 10 / 5 + 1), about 0.46. It is not
    // refreshed when the depth or the camera changes later.
    _scale = 1 / (std::tan(fov * 0.017453292f / 2) * z / (_mapSize.y / 2) + 1);
    // A decoration outside every map, at the map plane, keeps its size.
    if (!std::isfinite(_scale)) _scale = 1;
}

void LoopObject::Update() {
    if (!_transform || !_transform->IsAlive()) return;
    auto local = _transform->localPosition();
    float minX, minY, maxX, maxY;
    if (_renderer && _renderer->IsAlive()) {
        auto b = _renderer->bounds();
        minX = b.min().x * _scale;
        minY = b.min().y * _scale;
        maxX = b.max().x * _scale;
        maxY = b.max().y * _scale;
    } else {
        minX = maxX = local.x;
        minY = maxY = local.y;
    }
    float vx = velocity.x, vy = velocity.y;
    // Only a decoration wholly past the edge it moves towards wraps; one that starts outside on
    // the other side can still drift in.
    bool wrap = (vx > 0 && minX > _mapSize.x) || (vy > 0 && minY > _mapSize.y) || (maxX < 0 && vx < 0) ||
                (maxY < 0 && vy < 0);
    if (wrap) {
        // The distances are those of the scaled world bounds, applied to the local position
        // (exact for a decoration whose parent sits at the origin).
        float wx = -vx, wy = -vy;
        constexpr float kFar = std::numeric_limits<float>::max();
        // Going back along the path, each axis gives the time until the bounds just touch the
        // opposite edge from outside. Moving right at 2 on a map 20 wide with bounds 20.5 to 22.5,
        // tx is 22.5 / 2 = 11.25 and the shift is -22.5, giving -2 to 0. An axis without speed
        // yields kFar, so min picks the other.
        float tx = wx > 0 ? (_mapSize.x - minX) / std::fabs(wx) : wx < 0 ? maxX / std::fabs(wx) : kFar;
        float ty = wy > 0 ? (_mapSize.y - minY) / std::fabs(wy) : wy < 0 ? maxY / std::fabs(wy) : kFar;
        float t = std::min(tx, ty);
        local.x += wx * t;
        local.y += wy * t;
    }
    float dt = Engine::Time::deltaTime();
    local.x += vx * dt;
    local.y += vy * dt;
    _transform->SetLocalPosition(local);
}

std::vector<std::shared_ptr<Engine::LineRenderer>> MapUtil::_lines;

void MapUtil::UpdateFullEffectGo(const std::shared_ptr<Engine::SceneObject>& go, float fullEffectWidth,
                                 float fullEffectHeight) {
    if (!go) throw std::invalid_argument("MapUtil.UpdateFullEffectGo: no object");
    auto core = Engine::Camera2D::CameraCore2D::Instance();
    auto cam = core ? core->GameCamera() : nullptr;
    if (!cam) throw std::runtime_error("MapUtil.UpdateFullEffectGo: no game camera");
    auto p = cam->transform()->position();
    Engine::Vector3 lo, hi;
    // The third value, -p.z, is the camera's distance to the plane z = 0 when it sits at a
    // negative z.
    MathUtil::ScreenPosToWorld({0, 0, -p.z}, cam.get(), lo);
    MathUtil::ScreenPosToWorld({static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height()),
                                -p.z},
                               cam.get(), hi);
    auto t = go->transform();
    auto pos = t->position();
    t->SetPosition({(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, pos.z});
    auto s = t->localScale();
    // View size in units times 100 over the effect's pixels: 19.2 units for 1920 pixels gives a
    // scale of 1. The z scale is left alone.
    t->SetLocalScale({std::fabs(hi.x - lo.x) / fullEffectWidth * 100, std::fabs(hi.y - lo.y) / fullEffectHeight * 100, s.z});
}

void MapUtil::UpdateEffectLaser(const std::shared_ptr<Engine::SceneObject>& source,
                                const std::shared_ptr<Engine::SceneObject>& target,
                                const std::shared_ptr<Engine::SceneObject>& line) {
    auto alive = [](const std::shared_ptr<Engine::SceneObject>& o) { return o && o->IsAlive(); };
    if (!alive(source) || !alive(target) || !alive(line)) return;
    line->FindComponentsBelow<Engine::LineRenderer>(false, _lines);
    auto a = source->transform()->position(), b = target->transform()->position();
    for (auto& l : _lines) {
        if (!l->enabled()) continue;
        if (l->positionCount() < 2) l->SetPositionCount(2);
        l->SetPosition(0, a);
        l->SetPosition(1, b);
    }
    // Emptied so that the static list keeps no renderer alive between calls.
    _lines.clear();
}

}  // namespace Vantor

void RoomComponent::Update() {
    // The outline follows the object: RoomPosition is overwritten with the local position on each
    // update, so a value set by hand lasts only until then.
    auto p = transform()->localPosition();
    RoomPosition = {p.x, p.y};
}

void RoomComponent::DrawOverlay() const {
    using Engine::OverlayLines;
    OverlayLines::SetColor(Engine::Color::red());
    Engine::Vector3 a{RoomPosition.x, RoomPosition.y, 0}, b{RoomPosition.x + RoomSize.x, RoomPosition.y, 0},
        c{RoomPosition.x + RoomSize.x, RoomPosition.y + RoomSize.y, 0}, d{RoomPosition.x, RoomPosition.y + RoomSize.y, 0};
    OverlayLines::DrawLine(a, b);
    OverlayLines::DrawLine(b, c);
    OverlayLines::DrawLine(c, d);
    OverlayLines::DrawLine(d, a);
}
