/*
 * Drives the follow camera: either the component's late update or an outside caller enters Move,
 * which turns target positions into a smoothed displacement, lets extensions alter it and then
 * fits the view to its limits. The smoothed position and its velocity carry over from step to
 * step, so each step depends on the one before. Targets and extensions are held by weak reference
 * and dead ones are dropped as the lists are read, so their owners must keep them alive. The time
 * step and the update count are shared by all cameras.
 */
#include "platform/packages/camera2d/CameraCore2D.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ResetRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/packages/camera2d/CameraMath.h"
#include "platform/packages/camera2d/NumericBoundaries.h"

namespace Engine::Camera2D {

namespace {
// Allocated once and not deleted, so it stays usable while other statics are torn down at exit.
// The weak reference keeps the singleton from extending the camera's life.
std::weak_ptr<CameraCore2D>& Current() {
    static auto* current = new std::weak_ptr<CameraCore2D>;
    return *current;
}
float g_deltaTime = 0;
std::uint64_t g_updates = 0;

const ResetRegistry::Join kResetJoin("CameraCore2D", ResetRegistry::Stage::Platform, &CameraCore2D::ResetForTests);

bool Alive(const std::shared_ptr<Transform>& t) { return t && t->IsAlive(); }
}  // namespace

std::shared_ptr<CameraCore2D> CameraCore2D::Instance() {
    auto c = Current().lock();
    // A destroyed camera can still be held by someone's shared pointer, so locking alone does not
    // prove it is usable.
    return c && c->IsAlive() ? c : nullptr;
}

float CameraCore2D::DeltaTime() { return g_deltaTime; }
std::uint64_t CameraCore2D::UpdateCount() { return g_updates; }
void CameraCore2D::ResetForTests() {
    g_deltaTime = 0;
    g_updates = 0;
}

std::shared_ptr<Camera> CameraCore2D::GameCamera() const { return sceneObject()->FindComponent<Camera>(); }

float CameraCore2D::GameCameraAspect() const {
    auto cam = GameCamera();
    float a = cam ? cam->aspect() : 1.0f;
    // A zero, negative, infinite or NaN aspect counts as 1.
    return a > 0 && std::isfinite(a) ? a : 1.0f;
}

Vector2 CameraCore2D::ScreenSizeInWorldCoordinates() const {
    auto cam = GameCamera();
    if (!cam) return Vector2::zero();
    // At distance d a perspective view is 2 * d * tan(fov / 2) high: z = -10 with a 90 degree
    // field of view gives 20. An orthographic size of 5 gives 10.
    float height = cam->orthographic()
                       ? 2 * cam->orthographicSize()
                       : 2 * std::fabs(transform()->position().z) * std::tan(cam->fieldOfView() * 0.5f * kDeg2Rad);
    return {height * cam->aspect(), height};
}

void CameraCore2D::ResetStartSize() { _startSize = ScreenSizeInWorldCoordinates(); }

float CameraCore2D::HalfHeight() const { return ScreenSizeInWorldCoordinates().y * 0.5f; }

void CameraCore2D::SetHalfHeight(float halfHeight) {
    if (!std::isfinite(halfHeight)) return;
    halfHeight = std::max(halfHeight, 0.01f);
    auto cam = GameCamera();
    if (!cam) return;
    if (cam->orthographic()) {
        cam->SetOrthographicSize(halfHeight);
        return;
    }
    float t = std::tan(cam->fieldOfView() * 0.5f * kDeg2Rad);
    // Written as a negation so that NaN is refused along with zero and negative values before the
    // division.
    if (!(t > 0)) return;
    auto p = transform()->localPosition();
    // Solves the view height formula for the distance and puts the camera on the negative side of
    // z = 0. A half height of 5 at 90 degrees gives z = -5.
    p.z = -halfHeight / t;
    transform()->SetLocalPosition(p);
}

void CameraCore2D::Zoom(float amount) { SetHalfHeight(HalfHeight() + amount); }

Vector2 CameraCore2D::Position2D() const { return VectorToH_V(transform()->localPosition()); }

void CameraCore2D::RemoveFollowSmoothness() {
    // Only the first removal saves the value; a second one would otherwise save the 0 set below.
    // Removals do not nest, so a single restore ends them.
    if (_keptSmoothness < 0) _keptSmoothness = FollowSmoothness;
    FollowSmoothness = 0;
}

void CameraCore2D::RestoreFollowSmoothness() {
    if (_keptSmoothness < 0) return;
    // Overwrites anything assigned to FollowSmoothness since the removal.
    FollowSmoothness = _keptSmoothness;
    _keptSmoothness = -1;
}

// ---- targets

void CameraCore2D::PurgeTargets() {
    std::erase_if(_targets, [](const CameraTarget& t) { return !Alive(t.TargetTransform.lock()); });
}

// Returns the live list, so adding or removing targets while iterating over it invalidates the
// loop.
const std::vector<CameraTarget>& CameraCore2D::CameraTargets() {
    PurgeTargets();
    return _targets;
}

void CameraCore2D::AddCameraTarget(const std::shared_ptr<Transform>& target, float influenceH, float influenceV,
                                   float, Vector2 offset) {
    if (!Alive(target)) return;
    PurgeTargets();
    // The same transform may be added twice; it then weighs twice in the mid point, and removal
    // takes out one entry at a time.
    _targets.push_back({target, influenceH, influenceV, offset});
}

void CameraCore2D::RemoveCameraTarget(const std::shared_ptr<Transform>& target, float) {
    // With dead entries gone no stored transform locks to null, so a null target matches nothing
    // below.
    PurgeTargets();
    auto it = std::find_if(_targets.begin(), _targets.end(),
                           [&](const CameraTarget& t) { return t.TargetTransform.lock() == target; });
    if (it != _targets.end()) _targets.erase(it);
}

bool CameraCore2D::CameraTargetExists(const std::shared_ptr<Transform>& target) {
    if (!target) return false;
    for (const auto& t : CameraTargets())
        if (t.TargetTransform.lock() == target) return true;
    return false;
}

CameraTarget CameraCore2D::GetCameraTarget(const std::shared_ptr<Transform>& target) {
    for (const auto& t : CameraTargets())
        if (t.TargetTransform.lock() == target) return t;
    return {};
}

void CameraCore2D::RemoveAllCameraTargets(float) { _targets.clear(); }

Vector2 CameraCore2D::GetTargetsMidPoint() {
    Vector2 own = Position2D();
    float sumH = 0, sumV = 0, h = 0, v = 0;
    for (const auto& t : CameraTargets()) {
        // CameraTargets has just purged the list, which is why the locked pointer is used without
        // a null check.
        Vector2 p = VectorToH_V(t.TargetTransform.lock()->position()) + t.TargetOffset;
        h += p.x * t.TargetInfluenceH;
        v += p.y * t.TargetInfluenceV;
        sumH += t.TargetInfluenceH;
        sumV += t.TargetInfluenceV;
    }
    // Targets at x = 0 with influence 1 and x = 10 with influence 3 give 30 / 4 = 7.5. An axis
    // whose influences do not sum above zero keeps the camera's own position, which also avoids
    // dividing by zero.
    return {sumH > 0 ? h / sumH : own.x, sumV > 0 ? v / sumV : own.y};
}

void CameraCore2D::ResetMovement() {
    _velocity = {};
    _smoothed = Position2D();
    _smoothedSet = true;
}

// ---- extensions

template <class T, class OrderOf>
std::vector<std::shared_ptr<T>> CameraCore2D::Ordered(std::vector<Registered<T>>& list, OrderOf order) {
    // An extension that is a destroyed object has left, whether or not it said so.
    std::erase_if(list, [](const Registered<T>& r) {
        auto e = r.ext.lock();
        // The extension interfaces do not derive from Object, hence the cast across. An extension
        // that is no Object stays for as long as its pointer lives.
        auto* o = dynamic_cast<const Object*>(e.get());
        return !e || (o && !o->IsAlive());
    });
    // The strong references keep the extensions alive through the caller's loop, and working on a
    // copy lets an extension register or leave during the step.
    std::vector<std::pair<std::shared_ptr<T>, std::uint64_t>> live;
    live.reserve(list.size());
    for (auto& r : list)
        if (auto e = r.ext.lock()) live.emplace_back(std::move(e), r.seq);
    // The list is in registering order and a stable sort keeps it for ties: A, B, C with orders 5,
    // 1, 5 run as B, A, C.
    std::stable_sort(live.begin(), live.end(), [&](const auto& a, const auto& b) {
        return order(*a.first) < order(*b.first);
    });
    std::vector<std::shared_ptr<T>> out;
    out.reserve(live.size());
    for (auto& p : live) out.push_back(std::move(p.first));
    return out;
}

namespace {
template <class T>
void RemoveFrom(T& list, const void* e) {
    std::erase_if(list, [e](const auto& r) {
        auto p = r.ext.lock();
        // Both addresses come from the same interface type, so they compare equal for the same
        // extension. Expired entries are swept out too.
        return !p || static_cast<const void*>(p.get()) == e;
    });
}
}  // namespace

void CameraCore2D::AddPreMover(const std::shared_ptr<IPreMover>& e) {
    // There is no duplicate check: an extension added twice runs twice in each step.
    if (e) _preMovers.push_back({e, ++_seq});
}
void CameraCore2D::RemovePreMover(const IPreMover* e) { RemoveFrom(_preMovers, e); }
void CameraCore2D::AddPositionDeltaChanger(const std::shared_ptr<IPositionDeltaChanger>& e) {
    if (e) _deltaChangers.push_back({e, ++_seq});
}
void CameraCore2D::RemovePositionDeltaChanger(const IPositionDeltaChanger* e) { RemoveFrom(_deltaChangers, e); }
void CameraCore2D::AddSizeOverrider(const std::shared_ptr<ISizeOverrider>& e) {
    if (e) _sizeOverriders.push_back({e, ++_seq});
}
void CameraCore2D::RemoveSizeOverrider(const ISizeOverrider* e) { RemoveFrom(_sizeOverriders, e); }

// ---- the move step

void CameraCore2D::Move(float deltaTime) {
    CheckAlive();
    if (isPause) return;
    // A bad time step counts as zero; the step still runs its extensions and raises the update
    // count.
    if (!std::isfinite(deltaTime) || deltaTime < 0) deltaTime = 0;
    // Starts the smoothing at the camera, so the first step does not sweep in from an unrelated
    // point.
    if (!_smoothedSet) ResetMovement();

    for (auto& e : Ordered(_preMovers, [](const IPreMover& m) { return m.PrMOrder(); })) e->PreMove(deltaTime);

    Vector2 own = Position2D();
    // Takes the offset off so that adding it back below cancels out on an axis without targets.
    // With x = 4 and OffsetX = 2 follow goes to 2 and back to 4; otherwise the camera would drift
    // by 2 every step.
    Vector2 follow = own - Vector2{OffsetX, OffsetY};
    bool anyH = false, anyV = false;
    for (const auto& t : CameraTargets()) {
        anyH = anyH || t.TargetInfluenceH > 0;
        anyV = anyV || t.TargetInfluenceV > 0;
    }
    Vector2 mid = GetTargetsMidPoint();
    if (anyH) follow.x = mid.x;
    if (anyV) follow.y = mid.y;
    follow += Vector2{OffsetX, OffsetY};
    _smoothed = SmoothDamp(_smoothed, follow, _velocity, FollowSmoothness, kNoSpeedLimit, deltaTime);
    // SmoothDamp floors the time at 0.0001 and stands still for a zero time step, so the exact
    // snap is made here.
    if (FollowSmoothness <= 0) _smoothed = follow;
    Vector3 delta = H_VToVector(_smoothed.x - own.x, _smoothed.y - own.y);

    for (auto& e : Ordered(_deltaChangers, [](const IPositionDeltaChanger& c) { return c.PDCOrder(); }))
        delta = e->AdjustDelta(deltaTime, delta);
    // A NaN or infinite delta skips only this movement. Depth is left alone, as it sets the view
    // size of a perspective camera.
    if (std::isfinite(delta.x) && std::isfinite(delta.y)) {
        auto p = transform()->localPosition();
        transform()->SetLocalPosition({p.x + delta.x, p.y + delta.y, p.z});
    }

    float size = HalfHeight();
    float start = size;
    for (auto& e : Ordered(_sizeOverriders, [](const ISizeOverrider& s) { return s.SOOrder(); }))
        size = e->OverrideSize(deltaTime, size);
    // Writes only on a change, so an untouched perspective camera does not have its depth
    // recomputed.
    if (size != start) SetHalfHeight(size);

    // Has to follow both the move and the resize, since the limits depend on the final position
    // and view size.
    ApplyBoundaries();
    g_deltaTime = deltaTime;
    ++g_updates;
}

void CameraCore2D::ApplyBoundaries() {
    auto b = sceneObject()->FindComponent<NumericBoundaries>();
    // With the boundaries disabled, the bounded flags keep their values from the last step that
    // applied them.
    if (!b || !b->enabled()) return;
    Vector2 view = ScreenSizeInWorldCoordinates();
    float hw = view.x * 0.5f, hh = view.y * 0.5f;
    auto p = transform()->localPosition();
    b->IsCameraPositionTopBounded = b->IsCameraPositionBottomBounded = false;
    b->IsCameraPositionLeftBounded = b->IsCameraPositionRightBounded = false;
    // The view's edge is tested, not its centre: with a limit of 10 and a half height of 5, y = 7
    // reaches 12 and is set back to 5.
    if (b->UseTopBoundary && p.y + hh > b->TopBoundary) {
        p.y = b->TopBoundary - hh;
        b->IsCameraPositionTopBounded = true;
    }
    // Works on the y already corrected for the top, so the bottom wins when the view is taller
    // than the gap. With limits -5 and 5, half height 8 and y = 0, the top gives -3, the bottom
    // then gives 3, and both flags are set. Left wins over right in the same way.
    if (b->UseBottomBoundary && p.y - hh < b->BottomBoundary) {
        p.y = b->BottomBoundary + hh;
        b->IsCameraPositionBottomBounded = true;
    }
    if (b->UseRightBoundary && p.x + hw > b->RightBoundary) {
        p.x = b->RightBoundary - hw;
        b->IsCameraPositionRightBounded = true;
    }
    if (b->UseLeftBoundary && p.x - hw < b->LeftBoundary) {
        p.x = b->LeftBoundary + hw;
        b->IsCameraPositionLeftBounded = true;
    }
    transform()->SetLocalPosition(p);
}

void CameraCore2D::Awake() {
    if (!Instance()) Current() = std::static_pointer_cast<CameraCore2D>(shared_from_this());
    ResetStartSize();
}

void CameraCore2D::LateUpdate() {
    // The update mode is checked only here, which leaves Move open to manual callers.
    if (isPause || UpdateMode == UpdateType::ManualUpdate) return;
    Move(Time::deltaTime());
}

void CameraCore2D::OnDestroy() {
    // Another camera being destroyed must not clear the singleton.
    if (Current().lock().get() == this) Current().reset();
}

// The fallback may itself be null, so callers have to check the result.
std::shared_ptr<CameraCore2D> CameraOf(const Component& c) {
    if (c.IsAlive())
        if (auto go = c.sceneObject(); go && go->IsAlive())
            if (auto cam = go->FindComponent<CameraCore2D>(); cam && cam->IsAlive()) return cam;
    return CameraCore2D::Instance();
}

}  // namespace Engine::Camera2D
