/*
 * Turns touch, wheel and pointer input into moves of a pan target and steps of the camera's half
 * view height. Awake registers the component as a pre-mover of the camera core, and PreMove is
 * then the entry point: it closes the previous pan, checks the UI gates, and runs Pan before
 * ZoomStep. ApplyZoom is the shared end of wheel, pinch and drag-to-zoom steps and keeps the size
 * limits. Panning never moves the camera directly; the camera follows the pan target as one of its
 * targets. Camera and pan target are held weakly, so each use first checks that they still exist.
 */
#include "presentation/camera/CameraDragAndZoom.h"

#include <cmath>
#include <limits>

#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/packages/camera2d/CameraMath.h"
#include "platform/packages/camera2d/NumericBoundaries.h"
#include "platform/packages/uikit/UiRoot.h"

using Engine::Input;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Camera2D::CameraCore2D;

namespace {
// A locked pointer is not enough: an engine object can be destroyed while references to it remain,
// so both overloads also test IsAlive and return null for either case.
std::shared_ptr<CameraCore2D> Live(const std::weak_ptr<CameraCore2D>& w) {
    auto c = w.lock();
    return c && c->IsAlive() ? c : nullptr;
}
std::shared_ptr<Engine::Transform> Live(const std::weak_ptr<Engine::Transform>& w) {
    auto t = w.lock();
    return t && t->IsAlive() ? t : nullptr;
}
// The smallest positive float, so a comparison with it is practically a test for zero.
constexpr float kTiny = std::numeric_limits<float>::denorm_min();
}  // namespace

// Requires the component to be owned by a shared_ptr, because it registers itself through
// shared_from_this. With AutomaticInputDetection set, the preset input flags are overwritten and
// exactly one of touch and mouse stays on. The pan target is looked up by name first, so an
// existing object is reused.
void CameraDragAndZoom::Awake() {
    auto cam = Engine::Camera2D::CameraOf(*this);
    _camera = cam;
    if (cam) cam->AddPreMover(std::static_pointer_cast<CameraDragAndZoom>(shared_from_this()));
    if (AutomaticInputDetection) {
        UseTouchInput = Input::touchSupported();
        UseMouseInput = !UseTouchInput;
    }
    auto go = Engine::SceneObject::Find("Cam2DDragTarget");
    if (!go) go = Engine::SceneObject::New("Cam2DDragTarget");
    _panTarget = go->transform();
    allowDrapToZoom = true;
}

void CameraDragAndZoom::OnDestroy() {
    // The camera may be gone before this component, in which case there is nothing to unregister
    // from.
    if (auto cam = Live(_camera)) cam->RemovePreMover(this);
}

bool CameraDragAndZoom::TouchGate() const {
    auto ui = _touchUI.lock();
    // An expired touch UI locks to null and therefore opens the gate, just like one that was never
    // set.
    return !ui || ui == Engine::UiKit::UiRoot::touchTarget();
}

Vector2 CameraDragAndZoom::WorldPoint(Vector2 screen) const {
    auto cam = Live(_camera);
    auto game = cam ? cam->GameCamera() : nullptr;
    if (!game) return screen;
    // The depth is the camera's distance from the plane z = 0; with the camera at z = -10 it is
    // 10. Without a game camera the screen point is returned unconverted.
    float depth = std::fabs(cam->transform()->position().z);
    Vector3 w = game->ScreenToWorldPoint({screen.x, screen.y, depth});
    return {w.x, w.y};
}

bool CameraDragAndZoom::InDragArea(Vector2 screen) const {
    float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
    if (!(w > 0) || !(h > 0)) return false;
    // Pixels run from 0 up to but not including the size, while the area's own edges below are
    // inclusive. On a 1920 wide screen x = 960 becomes 0.5.
    if (screen.x < 0 || screen.y < 0 || screen.x >= w || screen.y >= h) return false;
    float vx = screen.x / w, vy = screen.y / h;
    const auto& r = DraggableAreaRect;
    return vx >= r.xMin() && vx <= r.xMax() && vy >= r.yMin() && vy <= r.yMax();
}

void CameraDragAndZoom::CenterPanTargetOnCamera(float interpolant) {
    auto cam = Live(_camera);
    auto pan = Live(_panTarget);
    if (!cam || !pan) return;
    // The camera's position includes its offset, so that is taken off to get the point it follows.
    // With interpolant 0.95 a target at 0 and a follow point at 10 give 9.5.
    Vector2 c = cam->Position2D() - Vector2{cam->OffsetX, cam->OffsetY};
    Vector3 p = pan->position();
    pan->SetPosition({Engine::Camera2D::Lerp01(p.x, c.x, interpolant), Engine::Camera2D::Lerp01(p.y, c.y, interpolant), p.z});
}

void CameraDragAndZoom::UpdateCurrentFollowSmoothness() {
    auto cam = Live(_camera);
    if (cam && std::fabs(_zoomSmoothed) <= kTiny && !_panRunning) cam->RestoreFollowSmoothness();
}

void CameraDragAndZoom::PreMove(float deltaTime) {
    auto cam = Live(_camera);
    if (!enabled() || !cam) return;
    bool overUi = DisableOverUGUI && Input::pointerOverUi();
    // A pan lasts for one call: it is closed here before the gates, so it also ends when the
    // pointer has moved over UI. Pan opens a new one if there is movement again.
    if (_panRunning) {
        _panRunning = false;
        cam->RestoreFollowSmoothness();
        OnPanFinished.Invoke();
    }
    IsPanning = IsZooming = false;
    if (overUi || !TouchGate()) return;
    if (AllowPan) Pan(deltaTime);
    if (AllowZoom) ZoomStep(deltaTime);
}

void CameraDragAndZoom::Pan(float deltaTime) {
    auto cam = Live(_camera);
    auto pan = Live(_panTarget);
    if (!pan) return;
    Vector2 delta;
    bool dragged = false;
    if (UseTouchInput && Input::touchCount() > 0) {
        Engine::Touch touch = Input::GetTouch(Input::touchCount() - 1);
        // Shortly after a pinch one finger often stays down. Only its position is recorded for 0.1
        // seconds, so the view does not jump from the pinch to the drag.
        if (Engine::Time::unscaledTime() - _lastPinchTime < 0.1f) {
            _prevPanPoint = touch.position;
        } else if (touch.phase == Engine::TouchPhase::Began) {
            _touchFinger = touch.fingerId;
            _prevPanPoint = touch.position;
            _resetPrevPanPoint = false;
            CenterPanTargetOnCamera(StopSpeedOnDragStart);
        } else if (touch.phase == Engine::TouchPhase::Moved && touch.fingerId == _touchFinger &&
                   InDragArea(touch.position)) {
            if (_resetPrevPanPoint) {
                _prevPanPoint = touch.position;
                _resetPrevPanPoint = false;
            }
            // Previous minus current point: a finger moving from world x 3 to 5 gives -2, so the
            // target goes left and the scene appears to follow the finger.
            delta = WorldPoint(_prevPanPoint) - WorldPoint(touch.position);
            _prevPanPoint = touch.position;
            dragged = true;
        } else if (touch.phase != Engine::TouchPhase::Stationary || touch.fingerId != _touchFinger) {
            _resetPrevPanPoint = true;
        }
    } else if (UseMouseInput) {
        Vector2 mouse(Input::pointerPosition());
        if (UsePanByDrag && Input::GetMouseButtonDown(PanMouseButton)) {
            _prevPanPoint = mouse;
            _resetPrevPanPoint = false;
            CenterPanTargetOnCamera(StopSpeedOnDragStart);
        } else if (UsePanByDrag && Input::GetMouseButton(PanMouseButton) && InDragArea(mouse)) {
            if (_resetPrevPanPoint) {
                _prevPanPoint = mouse;
                _resetPrevPanPoint = false;
            }
            delta = WorldPoint(_prevPanPoint) - WorldPoint(mouse);
            _prevPanPoint = mouse;
            dragged = true;
        } else {
            if (Input::GetMouseButtonUp(PanMouseButton)) _resetPrevPanPoint = true;
            if (UsePanByMoveToEdges && !Input::GetMouseButton(PanMouseButton)) {
                float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
                if (w > 0 && h > 0) {
                    // The pointer's offset from the centre in [-1, 1]; past an edge zone the
                    // speed grows linearly to EdgesPanSpeed at the screen's edge.
                    float ox = (mouse.x / w) * 2 - 1, oy = (mouse.y / h) * 2 - 1;
                    // With an edge of 0.9, an offset of 0.95 gives 0.5 and -0.95 gives -0.5. An
                    // edge of 1 switches that side off, which also avoids dividing by zero.
                    auto remap = [](float o, float hi, float lo) {
                        if (o > hi && hi < 1) return (o - hi) / (1 - hi);
                        if (o < -lo && lo < 1) return (o + lo) / (1 - lo);
                        return 0.0f;
                    };
                    float sx = remap(ox, RightPanEdge, LeftPanEdge), sy = remap(oy, TopPanEdge, BottomPanEdge);
                    delta = {sx * EdgesPanSpeed.x * deltaTime, sy * EdgesPanSpeed.y * deltaTime};
                }
            }
        }
    }
    if (delta.x != 0 || delta.y != 0) {
        if (!_panRunning) {
            cam->RemoveFollowSmoothness();
            if (!cam->CameraTargetExists(pan)) cam->AddCameraTarget(pan);
            OnPanStarted.Invoke();
        }
        _panRunning = true;
        IsPanning = true;
        Vector3 p = pan->position();
        pan->SetPosition({p.x + delta.x * DragPanSpeedMultiplier.x, p.y + delta.y * DragPanSpeedMultiplier.y, p.z});
    }
    // While the camera is held at a boundary, the target may not run on beyond it; otherwise a
    // drag back would first have to undo the hidden distance. This applies without a drag too.
    if (auto b = sceneObject()->FindComponent<Engine::Camera2D::NumericBoundaries>()) {
        Vector2 c = cam->Position2D() - Vector2{cam->OffsetX, cam->OffsetY};
        Vector3 p = pan->position();
        if (b->IsCameraPositionLeftBounded && p.x < c.x) p.x = c.x;
        if (b->IsCameraPositionRightBounded && p.x > c.x) p.x = c.x;
        if (b->IsCameraPositionBottomBounded && p.y < c.y) p.y = c.y;
        if (b->IsCameraPositionTopBounded && p.y > c.y) p.y = c.y;
        pan->SetPosition(p);
    }
    if (dragged && allowDrapToZoom) {
        // Both ends are inclusive, so the default range 0 to 0 admits only x = 0. The step uses
        // the drag before DragPanSpeedMultiplier: -2 times 0.5 shrinks the half height by 1.
        float x = pan->localPosition().x;
        if (x >= beginPosX && x <= endPosX) ApplyZoom(delta.x * speedDrapToZoom, nullptr);
    }
}

void CameraDragAndZoom::ZoomStep(float deltaTime) {
    float input = 0;
    Vector2 centre;
    if (UseTouchInput && Input::touchCount() == 2) {
        Engine::Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
        float before = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        float now = Vector2::Distance(a.position, b.position);
        float h = static_cast<float>(Engine::Screen::height());
        // Closing fingers give a positive step, which zooms out. From 540 to 432 pixels apart at
        // height 1080, speed 50 and 0.02 seconds: 0.1 * 50 * 10 * 0.02 = 1.
        if (h > 0) input = (before - now) / h * PinchZoomSpeed * 10 * deltaTime;
        centre = (a.position + b.position) * 0.5f;
        _lastPinchTime = Engine::Time::unscaledTime();
    } else if (UseMouseInput) {
        input = -Input::mouseScrollDelta().y * MouseZoomSpeed * deltaTime;
        centre = Vector2(Input::pointerPosition());
    }
    if (input > 0) allowDrapToZoom = false;  // any zoom out ends drag-to-zoom for good
    _zoomInput = input;
    // Smoothing the step rather than the size lets a zoom fade out after the input stops.
    float z = Engine::Camera2D::SmoothDamp(_zoomSmoothed, _zoomInput, _zoomVelocity, ZoomSmoothness,
                                           Engine::Camera2D::kNoSpeedLimit, deltaTime);
    _zoomSmoothed = z;
    auto cam = Live(_camera);
    if (!cam) return;
    if (std::fabs(z) > kTiny) {
        // The flag pairs one removal of follow smoothness with one restore, however many frames
        // the zoom lasts.
        if (!_zoomRemovedSmoothness) {
            cam->RemoveFollowSmoothness();
            _zoomRemovedSmoothness = true;
        }
        IsZooming = true;
        ApplyZoom(z, ZoomToInputCenter ? &centre : nullptr);
    } else if (_zoomRemovedSmoothness) {
        _zoomRemovedSmoothness = false;
        cam->RestoreFollowSmoothness();
    }
}

void CameraDragAndZoom::ApplyZoom(float z, const Vector2* centre) {
    auto cam = Live(_camera);
    if (!cam || z == 0 || !std::isfinite(z)) return;
    // At a limit, further steps in the same direction are dropped and the smoothing is cleared, so
    // a reversal need not first work off leftover speed. A step the other way passes and resets
    // the flags.
    if ((z < 0 && _onMaxZoom) || (z > 0 && _onMinZoom)) {
        _zoomInput = _zoomSmoothed = _zoomVelocity = 0;
        return;
    }
    float h = cam->HalfHeight();
    float lo = MinScreenSize * SizeMultiple, hi = MaxScreenSize * SizeMultiple;
    _onMaxZoom = _onMinZoom = false;
    // With the defaults the range is 0.4 to 40. At half height 0.5 a step of -0.3 is cut to -0.1.
    if (h + z < lo) {
        z = lo - h;
        _onMaxZoom = true;
    } else if (h + z > hi) {
        z = hi - h;
        _onMinZoom = true;
    }
    // Must be read before Zoom, which changes the mapping from screen to world.
    Vector2 before = centre ? WorldPoint(*centre) : Vector2{};
    cam->Zoom(z);
    if (centre) {
        // Keep the world point under the input centre where it was.
        Vector2 shift = before - WorldPoint(*centre);
        Vector3 p = cam->transform()->localPosition();
        cam->transform()->SetLocalPosition({p.x + shift.x, p.y + shift.y, p.z});
        // The smoothed target position and the pan target get the same shift as the camera;
        // otherwise following would pull the view back.
        cam->SetCameraTargetPositionSmoothed(cam->CameraTargetPositionSmoothed() + shift);
        if (auto pan = Live(_panTarget)) {
            Vector3 q = pan->position();
            pan->SetPosition({q.x + shift.x, q.y + shift.y, q.z});
        }
    }
}
