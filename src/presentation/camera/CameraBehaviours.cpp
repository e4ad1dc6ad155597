/*
 * Five camera extensions that change the framework camera's size, movement or targets while it
 * updates. In Awake each one looks for its camera and joins one of that camera's lists, which
 * OnDestroy leaves again. The work is then done in OverrideSize, AdjustDelta or PreMove, which
 * hand their input back unchanged, or do nothing, when disabled or idle. The camera is held weakly
 * and checked through Live before use. The shake, zoom and look-at behaviours act only after Play
 * has started them.
 */
#include "presentation/camera/CameraBehaviours.h"

#include <cmath>
#include <limits>

#include "platform/engine/ResetRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/packages/camera2d/CameraMath.h"

using Engine::Transform;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Camera2D::CameraCore2D;
using Engine::Camera2D::CameraOf;
using Engine::Camera2D::kNoSpeedLimit;
using Engine::Camera2D::Lerp01;

namespace {

void ResetStatics() { CameraSimpleShake::ChangeBoundary = false; }
const Engine::ResetRegistry::Join kResetJoin("CameraSimpleShake", Engine::ResetRegistry::Stage::System, &ResetStatics);

// Null both when the object is freed and when it is still referenced but no longer alive in the
// engine.
std::shared_ptr<CameraCore2D> Live(const std::weak_ptr<CameraCore2D>& w) {
    auto c = w.lock();
    return c && c->IsAlive() ? c : nullptr;
}

std::shared_ptr<Transform> Live(const std::weak_ptr<Transform>& w) {
    auto t = w.lock();
    return t && t->IsAlive() ? t : nullptr;
}

// v held to [lo, hi] by the two-step rule: below lo gives lo, else above hi gives hi (lo wins
// when the bounds cross).
float Hold(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// T must be the real type of b, as the cast is unchecked, and b must already be owned by a
// shared_ptr.
template <class T>
std::shared_ptr<T> Self(Engine::Behaviour& b) {
    return std::static_pointer_cast<T>(b.shared_from_this());
}

}  // namespace

// ---- VTCameraZoomToFitTargets

void VTCameraZoomToFitTargets::Awake() {
    auto cam = CameraOf(*this);
    _camera = cam;
    if (!cam) return;
    cam->AddSizeOverrider(Self<VTCameraZoomToFitTargets>(*this));
    OnReset();
}

void VTCameraZoomToFitTargets::OnDestroy() {
    if (auto cam = Live(_camera)) cam->RemoveSizeOverrider(this);
}

void VTCameraZoomToFitTargets::OnReset() {
    _zoomVelocity = 0;
    auto cam = Live(_camera);
    float half = cam ? cam->StartScreenSizeInWorldCoordinates().y * 0.5f : 0;
    _previousCamSize = half;
    _targetCamSize = half;
    _targetCamSizeSmoothed = half;
}

// Works in half view heights from the camera's present size, not from the size passed in. A view
// height unchanged since the last call restarts velocity and target from the present half height;
// while it is still changing, the earlier target stays in force.
float VTCameraZoomToFitTargets::OverrideSize(float deltaTime, float size) {
    auto cam = Live(_camera);
    if (!enabled() || !cam) return size;
    if (DisableWhenOneTarget && cam->CameraTargets().size() < 2) return size;
    if (!boundaries.lock()) boundaries = sceneObject()->FindComponent<Engine::Camera2D::NumericBoundaries>();
    float height = cam->ScreenSizeInWorldCoordinates().y;
    _targetCamSizeSmoothed = height * 0.5f;
    if (_previousCamSize == height) {
        _zoomVelocity = 0;
        _targetCamSize = _targetCamSizeSmoothed = height * 0.5f;
    }
    UpdateTargetSize(*cam);
    _previousCamSize = height;
    _targetCamSizeSmoothed = Engine::Camera2D::SmoothDamp(_targetCamSizeSmoothed, _targetCamSize, _zoomVelocity,
                                                          ZoomOutSmoothness, kNoSpeedLimit, deltaTime);
    return _targetCamSizeSmoothed;
}

// Measures the largest distance from the midpoint on each axis; with no targets both stay at minus
// infinity and ask for no zoom.
void VTCameraZoomToFitTargets::UpdateTargetSize(CameraCore2D& cam) {
    Vector2 m = cam.GetTargetsMidPoint();
    float maxH = -std::numeric_limits<float>::infinity();
    float maxV = maxH;
    auto b = boundaries.lock();
    for (const auto& t : cam.CameraTargets()) {
        auto tr = t.TargetTransform.lock();
        Vector2 p = CameraCore2D::VectorToH_V(tr->position()) + t.TargetOffset;
        // Without a boundaries component the targets are taken as they are.
        if (b) {
            p.x = Hold(p.x, b->LeftBoundary, b->RightBoundary);
            p.y = Hold(p.y, b->BottomBoundary, b->TopBoundary);
        }
        maxH = std::max(maxH, std::fabs(p.x - m.x));
        maxV = std::max(maxV, std::fabs(p.y - m.y));
    }
    Vector2 view = cam.ScreenSizeInWorldCoordinates();
    float w = view.x, h = view.y;
    float aspect = cam.GameCameraAspect();
    if (w > 0 && h > 0 && ZoomOutBorder > 0 &&
        (maxH > w * ZoomOutBorder * 0.5f || maxV > h * ZoomOutBorder * 0.5f)) {
        // The axis that fills more of the view decides. In a 20 by 10 view with ZoomOutBorder 0.6,
        // a target 9 to the side is past the limit of 6 and gives 9 / 2 / 0.6 = 7.5; the view is
        // then 30 wide and its limit is 9.
        if (maxH / w >= maxV / h) _targetCamSize = maxH / aspect / ZoomOutBorder;
        else _targetCamSize = maxV / ZoomOutBorder;
    }
    _maxCameraSize = MaxZoomOutAmount * cam.SizeMultiple;
    // The present half height is the lower bound, so the size never shrinks here; it also wins
    // over a smaller cap.
    _targetCamSize = Hold(_targetCamSize, _targetCamSizeSmoothed, _maxCameraSize);
}

// ---- VantorLimitTarget

void VantorLimitTarget::Awake() {
    auto cam = CameraOf(*this);
    _camera = cam;
    if (cam) cam->AddPositionDeltaChanger(Self<VantorLimitTarget>(*this));
}

void VantorLimitTarget::OnDestroy() {
    if (auto cam = Live(_camera)) cam->RemovePositionDeltaChanger(this);
}

Vector3 VantorLimitTarget::AdjustDelta(float, Vector3 delta) {
    auto cam = Live(_camera);
    auto tr = Live(target);
    if (!enabled() || !cam || !tr) return delta;
    // A transform that is no longer a camera target is forgotten, so it has to be assigned again
    // later.
    if (!cam->CameraTargetExists(tr)) {
        target.reset();
        return delta;
    }
    Vector2 t = CameraCore2D::VectorToH_V(tr->position());
    float dH = delta.x, dV = delta.y;
    Vector2 c = cam->Position2D();
    Vector2 view = cam->ScreenSizeInWorldCoordinates();
    float hw = view.x * 0.5f, hh = view.y * 0.5f;
    if (LimitTopCameraDistance) {
        float l = hh * MaxTopTargetDistance;
        // Moves the camera just far enough: with a half height of 5 and a fraction of 0.8, a
        // target 6 above and no planned move gives a delta of 2, leaving it 4 above. The second
        // check on each axis sees the changed delta, so bottom wins over top and right over left.
        if (t.y > dV + c.y + l) dV = t.y - (c.y + l);
    }
    if (LimitBottomCameraDistance) {
        float l = hh * MaxBottomTargetDistance;
        if (t.y < dV + c.y - l) dV = t.y - (c.y - l);
    }
    if (LimitLeftCameraDistance) {
        float l = hw * MaxLeftTargetDistance;
        if (t.x < dH + c.x - l) dH = t.x - (c.x - l);
    }
    if (LimitRightCameraDistance) {
        float l = hw * MaxRightTargetDistance;
        if (t.x > dH + c.x + l) dH = t.x - (c.x + l);
    }
    Vector2 s = cam->CameraTargetPositionSmoothed();
    // The correction also goes into the smoothed target position, so that position keeps step with
    // the corrected move.
    if (dH != delta.x) s.x += dH - delta.x;
    if (dV != delta.y) s.y += dV - delta.y;
    cam->SetCameraTargetPositionSmoothed(s);
    return CameraCore2D::H_VToVector(dH, dV);
}

// ---- CameraSimpleShake

void CameraSimpleShake::Awake() {
    auto cam = CameraOf(*this);
    _camera = cam;
    if (cam) cam->AddPositionDeltaChanger(Self<CameraSimpleShake>(*this));
    // Set before Play, which refuses times that are not above 0; values given earlier are
    // overwritten.
    TotalTime = PeriodTime = 1;
    Play();
}

void CameraSimpleShake::OnDestroy() {
    if (auto cam = Live(_camera)) cam->RemovePositionDeltaChanger(this);
}

void CameraSimpleShake::Play() {
    if (!(TotalTime > 0) || !(PeriodTime > 0)) return;
    _isPlaying = true;
    _pastTime = 0;
}

void CameraSimpleShake::Stop() {
    _isPlaying = false;
    OnShakeCompleted.Clear();
}

Vector3 CameraSimpleShake::AdjustDelta(float deltaTime, Vector3 delta) {
    auto cam = Live(_camera);
    if (!enabled() || !_isPlaying || !cam) return delta;
    _pastTime += deltaTime;
    if (_pastTime > TotalTime || !(PeriodTime > 0)) {
        // Cleared before the event so a subscriber can call Play and keep it running; the Clear
        // after it also drops handlers added during the call.
        _isPlaying = false;
        OnShakeCompleted.Invoke();
        OnShakeCompleted.Clear();
        return delta;
    }
    Vector2 view = cam->ScreenSizeInWorldCoordinates();
    Vector2 a{Offset.x * view.x, Offset.y * view.y};
    // Finds the running eighth of the period and the progress in it: at t = 0.3 with a period of
    // 1, q is 0.125, seg is 2 and f is 0.4, so both axes stand at -0.4 of their amplitude. Rows 0
    // to 3 move x and y together, rows 4 to 7 in opposite directions.
    float t = std::fmod(_pastTime, PeriodTime);
    float q = PeriodTime * 0.125f;
    float f = std::fmod(t, q) / q;
    int seg = static_cast<int>(t / q);
    if (seg > 7) seg = 7;
    if (seg < 0) seg = 0;
    // Per segment: the x and y end points, from -> to, in units of A.
    static constexpr float kX[8][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    static constexpr float kY[8][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    float x = Lerp01(kX[seg][0] * a.x, kX[seg][1] * a.x, f);
    float y = Lerp01(kY[seg][0] * a.y, kY[seg][1] * a.y, f);
    return {delta.x + x, delta.y + y, delta.z};
}

// ---- CameraZoom

void CameraZoom::Awake() {
    auto cam = CameraOf(*this);
    _camera = cam;
    if (cam) cam->AddSizeOverrider(Self<CameraZoom>(*this));
}

void CameraZoom::OnDestroy() {
    if (auto cam = Live(_camera)) cam->RemoveSizeOverrider(this);
}

// Both sizes are half view heights fixed here, so later changes to ScreenSize or SizeMultiple wait
// for the next Play. A difference of 0.01 or less starts nothing.
void CameraZoom::Play() {
    auto cam = Live(_camera);
    _pastTime = 0;
    _startSize = cam ? cam->ScreenSizeInWorldCoordinates().y * 0.5f : 0;
    _targetSize = ScreenSize * SizeMultiple;
    _isPlaying = std::fabs(_startSize - _targetSize) > 0.01f;
}

float CameraZoom::OverrideSize(float deltaTime, float size) {
    if (!enabled() || !_isPlaying) return size;
    _pastTime += deltaTime;
    // The call that passes ZoomTime still returns its value below; from the next one on the
    // incoming size goes through.
    if (_pastTime > ZoomTime) _isPlaying = false;
    // A zero ZoomTime jumps to the target.
    float t = ZoomTime > 0 ? _pastTime / ZoomTime : 1;
    return Lerp01(_startSize, _targetSize, t);
}

// ---- CameraLookAtTarget

namespace {
// Helpers are shared by name: a second behaviour gets the same objects, and nothing here destroys
// them.
std::shared_ptr<Transform> FindOrCreate(const char* name) {
    auto go = Engine::SceneObject::Find(name);
    if (!go) go = Engine::SceneObject::New(name);
    return go->transform();
}
}  // namespace

void CameraLookAtTarget::Awake() {
    auto cam = CameraOf(*this);
    _camera = cam;
    if (cam) cam->AddPreMover(Self<CameraLookAtTarget>(*this));
    _midwayTarget = FindOrCreate("Cam2DLookAtTarget");
    _posTarget = FindOrCreate("Cam2DMoveToTarget");
}

void CameraLookAtTarget::OnDestroy() {
    if (auto cam = Live(_camera)) cam->RemovePreMover(this);
}

void CameraLookAtTarget::Play() {
    auto cam = Live(_camera);
    auto mid = Live(_midwayTarget);
    if (!cam || !mid) return;
    cam->ResetMovement();
    _isPlaying = true;
    _pastTime = 0;
    _startPos = cam->Position2D() - Vector2{cam->OffsetX, cam->OffsetY};
    mid->SetPosition({_startPos.x, _startPos.y, 0});
    float influence = 1;
    if (auto focus = Engine::SceneObject::Find("Cam2DForwardFocusTarget"))
        if (cam->CameraTargetExists(focus->transform())) influence = 0;
    // Played again before it ended: the midway target is there once.
    cam->RemoveCameraTarget(mid, 0);
    cam->AddCameraTarget(mid, influence, influence, 0, {});
}

void CameraLookAtTarget::LookAtPos(Vector2 position) {
    auto pos = Live(_posTarget);
    if (!pos) return;
    pos->SetPosition({position.x, position.y, 0});
    // Target is set before Play since PreMove does nothing without a live one.
    Target = pos;
    Play();
}

void CameraLookAtTarget::PreMove(float deltaTime) {
    auto target = Live(Target);
    if (!enabled() || !_isPlaying || !target) return;
    _pastTime += deltaTime;
    Vector2 goal{target->position().x + HorizontalOffset, target->position().y};
    float t = MoveTime > 0 ? _pastTime / MoveTime : 1;
    if (auto mid = Live(_midwayTarget))
        mid->SetPosition({Lerp01(_startPos.x, goal.x, t), Lerp01(_startPos.y, goal.y, t), 0});
    if (!Follow && _pastTime > MoveTime) End();
}

void CameraLookAtTarget::OnDisable() {
    // Disabling counts as completion, so OnCompleted fires here too.
    if (_isPlaying) End();
}

// Clears Follow and Target, so they are set again for another run. The midway target is removed
// before the event, so a subscriber that starts the next look keeps its newly added target.
void CameraLookAtTarget::End() {
    _isPlaying = false;
    Follow = false;
    Target.reset();
    if (auto cam = Live(_camera))
        if (auto mid = Live(_midwayTarget)) cam->RemoveCameraTarget(mid, 0);
    OnCompleted.Invoke();
    OnCompleted.Clear();
}
