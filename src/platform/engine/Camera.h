#pragma once
// Cameras do the projection maths only; nothing is drawn. A camera looks along its transform's
// forward (+z) axis; its transform's scale plays no part. Its pixel size is the screen's.
// Screen points are in pixels from the bottom-left corner, with the distance in front of the
// camera as z.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"

namespace Engine {

class RenderTexture;
class ShaderProgram;

// What a camera clears its target to before it renders.
enum class CameraClear { Sky = 1, Solid = 2, DepthOnly = 3, Keep = 4 };

class Camera final : public Behaviour {
public:
    Camera() = default;

    // The first camera, in creation order, that is enabled on an active object tagged
    // "MainCamera"; null when there is none.
    static std::shared_ptr<Camera> main();

    bool orthographic() const {
        CheckAlive();
        return _orthographic;
    }
    void SetOrthographic(bool value) {
        CheckAlive();
        _orthographic = value;
    }
    // Half the view's height in world units (orthographic).
    float orthographicSize() const {
        CheckAlive();
        return _orthographicSize;
    }
    void SetOrthographicSize(float value) {
        CheckAlive();
        _orthographicSize = value;
    }
    // The vertical field of view in degrees (perspective).
    float fieldOfView() const {
        CheckAlive();
        return _fieldOfView;
    }
    void SetFieldOfView(float degrees) {
        CheckAlive();
        _fieldOfView = degrees;
    }
    float nearClipPlane() const {
        CheckAlive();
        return _near;
    }
    void SetNearClipPlane(float value) {
        CheckAlive();
        _near = value;
    }
    float farClipPlane() const {
        CheckAlive();
        return _far;
    }
    void SetFarClipPlane(float value) {
        CheckAlive();
        _far = value;
    }

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;  // pixelWidth / pixelHeight

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // x, y in pixels and z the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // The render texture the camera draws into; null: the screen.
    std::shared_ptr<RenderTexture> targetTexture() const {
        CheckAlive();
        return _targetTexture;
    }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) {
        CheckAlive();
        _targetTexture = std::move(target);
    }
    // The layers it renders (bit per layer; every layer by default).
    int cullingMask() const {
        CheckAlive();
        return _cullingMask;
    }
    void SetCullingMask(int mask) {
        CheckAlive();
        _cullingMask = mask;
    }
    CameraClear clearFlags() const {
        CheckAlive();
        return _clearFlags;
    }
    void SetClearFlags(CameraClear flags) {
        CheckAlive();
        _clearFlags = flags;
    }
    Color backgroundColor() const {
        CheckAlive();
        return _background;
    }
    void SetBackgroundColor(Color c) {
        CheckAlive();
        _background = c;
    }

    // Every setting of the other camera (projection, clip planes, target, mask, clear, background,
    // replacement shader); its placement is its transform's and is not copied.
    void CopyFrom(const Camera& other);
    // Renders every object with the program (its ReplacementPass, when it has one, makes the
    // picture); the tag, kept as given, selects nothing here. Reset: render as usual.
    void SetReplacementShader(std::shared_ptr<ShaderProgram> shader, std::string tag);
    void ResetReplacementShader();
    const std::shared_ptr<ShaderProgram>& replacementShader() const {
        CheckAlive();
        return _replacement;
    }

    // Renders the camera once (recorded in RenderLog with its mask, target and clear colour):
    // counts the call and runs the render function, if one is set,
    // with the camera and its target (null: the screen); with a replacement shader that has a
    // pass, that pass runs instead.
    void Render();
    int renderCount() const { return _renderCount; }
    using RenderFunction = std::function<void(Camera& camera, RenderTexture* target)>;
    static void SetRenderFunction(RenderFunction fn);

    // World to camera space, with the camera looking along -z there.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    // Clip space from -1 to 1 on every axis.
    Matrix4x4 projectionMatrix() const;

private:
    // Half the view's extent at one unit in front of the camera (perspective) or in world
    // units (orthographic).
    Vector2 HalfExtent() const;

    bool _orthographic = false;
    float _orthographicSize = 5;
    float _fieldOfView = 60;
    float _near = 0.3f;
    float _far = 1000;
    std::shared_ptr<RenderTexture> _targetTexture;
    int _renderCount = 0;
    int _cullingMask = -1;
    CameraClear _clearFlags = CameraClear::Sky;
    Color _background{0.19f, 0.30f, 0.47f, 0};
    std::shared_ptr<ShaderProgram> _replacement;
    std::string _replacementTag;
};

}  // namespace Engine
