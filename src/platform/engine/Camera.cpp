/*
 * Converts points between screen, viewport and world space, builds the matching matrices, and runs
 * a camera's render. The conversions and the projection share HalfExtent, so they agree on the
 * view's size, and all take the pixel size from Screen. Rendering draws nothing itself: it records
 * the call, then passes the camera and target to a replacement pass or to the one render function
 * shared by all cameras.
 */
#include "platform/engine/Camera.h"

#include <cmath>

#include "platform/engine/EngineInternal.h"
#include "platform/engine/RenderOps.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Material.h"
#include "platform/engine/ReplacementPass.h"
#include "platform/engine/Texture.h"

namespace Engine {

std::shared_ptr<Camera> Camera::main() {
    for (auto& [id, go] : detail::World::Get().objects) {
        if (!go->IsAlive() || !go->CompareTag("MainCamera") || !go->activeInScene()) continue;
        for (auto& cam : go->FindComponents<Camera>())
            if (cam->enabled()) return cam;
    }
    return nullptr;
}

namespace {
// Allocated once and not deleted, so the function stays usable while other statics are being
// destroyed at exit.
Camera::RenderFunction& RenderFn() {
    static auto* fn = new Camera::RenderFunction;
    return *fn;
}
}  // namespace

// The record is added before anything is drawn, so renders made from inside the pass or function
// are logged after this one. Clear flags other than Solid are recorded with a clear background
// colour.
void Camera::Render() {
    CheckAlive();
    ++_renderCount;
    RenderRecord r;
    r.kind = RenderRecord::Kind::CameraRender;
    r.target = _targetTexture;
    r.cullingMask = _cullingMask;
    r.background = _clearFlags == CameraClear::Solid ? _background : Color::clear();
    r.cameraName = name();
    RenderLog::Add(std::move(r));
    const ReplacementPass::Pass* pass = _replacement ? ReplacementPass::Find(_replacement->name()) : nullptr;
    if (pass) {
        auto run = *pass;  // the pass may change the camera or the passes
        // Runs a copy, so the function may call SetRenderFunction without destroying itself. A
        // replacement shader without a pass ends up here too.
        run(*this, _targetTexture.get());
    } else if (auto fn = RenderFn()) {
        fn(*this, _targetTexture.get());
    }
}

// The render count stays this camera's own. The target texture and the shader are shared with the
// other camera, not duplicated.
void Camera::CopyFrom(const Camera& other) {
    CheckAlive();
    other.CheckAlive();
    _orthographic = other._orthographic;
    _orthographicSize = other._orthographicSize;
    _fieldOfView = other._fieldOfView;
    _near = other._near;
    _far = other._far;
    _targetTexture = other._targetTexture;
    _cullingMask = other._cullingMask;
    _clearFlags = other._clearFlags;
    _background = other._background;
    _replacement = other._replacement;
    _replacementTag = other._replacementTag;
}

void Camera::SetReplacementShader(std::shared_ptr<ShaderProgram> shader, std::string tag) {
    CheckAlive();
    _replacement = std::move(shader);
    _replacementTag = std::move(tag);
}

void Camera::ResetReplacementShader() {
    CheckAlive();
    _replacement.reset();
    _replacementTag.clear();
}

void Camera::SetRenderFunction(RenderFunction fn) { RenderFn() = std::move(fn); }

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

// For a 60 degree field of view h is tan(30°), about 0.577; with an aspect of 2 the half width is
// about 1.155.
Vector2 Camera::HalfExtent() const {
    CheckAlive();
    float h = _orthographic ? _orthographicSize : std::tan(_fieldOfView * 0.5f * kDeg2Rad);
    return {h * aspect(), h};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

// Maps 0..1 viewport coordinates to -1..1, then to camera space. On an 800 by 400 screen with
// orthographic size 5, pixel (800, 200) gives local x 10 and y 0. Under perspective the offset
// grows with screen.z, so a z of 0 yields the camera's position for every pixel.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 v = ScreenToViewportPoint(screen);
    Vector2 half = HalfExtent();
    float scale = _orthographic ? 1.0f : screen.z;
    Vector3 local{(v.x * 2 - 1) * half.x * scale, (v.y * 2 - 1) * half.y * scale, screen.z};
    auto t = transform();
    return t->position() + t->rotation() * local;
}

// Undoes ScreenToWorldPoint step by step. Under perspective a point behind the camera has negative
// local.z, which mirrors x and y; callers can tell by the negative z returned.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    auto t = transform();
    Vector3 local = Quaternion::Inverse(t->rotation()) * (world - t->position());
    Vector2 half = HalfExtent();
    float scale = _orthographic ? 1.0f : local.z;
    Vector3 v{(local.x / (half.x * scale) + 1) * 0.5f, (local.y / (half.y * scale) + 1) * 0.5f, local.z};
    return ViewportToScreenPoint(v);
}

// The transform looks along +z but this space looks along -z, hence the flip after the inverse. A
// scale of one keeps the transform's own scale out.
Matrix4x4 Camera::worldToCameraMatrix() const {
    auto t = transform();
    Matrix4x4 cameraToWorld = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
    return Matrix4x4::Scale({1, 1, -1}) * cameraToWorld.inverse();
}

// Indices are row, then column. The depth terms send the near plane to -1 and the far plane to 1;
// under perspective that holds after dividing by w, which the -1 in the last row sets to the
// distance in front.
Matrix4x4 Camera::projectionMatrix() const {
    Vector2 half = HalfExtent();
    float n = _near, f = _far;
    Matrix4x4 p;
    if (_orthographic) {
        p(0, 0) = 1 / half.x;
        p(1, 1) = 1 / half.y;
        p(2, 2) = -2 / (f - n);
        p(2, 3) = -(f + n) / (f - n);
        p(3, 3) = 1;
    } else {
        p(0, 0) = 1 / half.x;
        p(1, 1) = 1 / half.y;
        p(2, 2) = -(f + n) / (f - n);
        p(2, 3) = -2 * f * n / (f - n);
        p(3, 2) = -1;
    }
    return p;
}

}  // namespace Engine
