#pragma once
// The 2D camera framework's main camera component: it sits on an object with an engine camera
// (its game camera) and measures the view in world units on the plane z = 0. Main thread only.
//
// The camera follows its targets. Each move step (Move, run by the component's own late update
// unless the camera is updated manually or paused):
//   1. every pre-mover, in order;
//   2. the follow position: the targets' positions plus offsets, averaged per axis weighted by
//      their influences, plus the camera's (OffsetX, OffsetY); without targets (or with zero
//      influence on an axis) the camera's position on that axis;
//   3. the smoothed follow position approaches it (FollowSmoothness seconds, critically
//      damped); the frame's delta is the smoothed position minus the camera's position;
//   4. every position-delta changer rewrites the delta, in order; the camera moves by it;
//   5. every size overrider rewrites the half view height, in order; the camera takes it
//      (orthographic size, or the distance to z = 0 for a perspective camera);
//   6. the numeric boundaries (on the same object) hold the view inside their enabled sides;
//   7. the framework's time step becomes deltaTime and the update count grows by one.
// Axes: horizontal is world x, vertical world y. Targets whose transform is destroyed are
// dropped. A target's duration is accepted but its influence changes at once.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Transform.h"
#include "platform/packages/camera2d/CameraExtensions.h"

namespace Engine::Camera2D {

class NumericBoundaries;

struct CameraTarget {
    std::weak_ptr<Transform> TargetTransform;
    float TargetInfluenceH = 1;
    float TargetInfluenceV = 1;
    Vector2 TargetOffset;
};

enum class UpdateType { LateUpdate = 0, ManualUpdate = 1 };

class CameraCore2D : public Behaviour {
public:
    // The singleton: the framework camera that woke while there was none; null once that one
    // is destroyed (another woken meanwhile does not take its place).
    static std::shared_ptr<CameraCore2D> Instance();

    // The framework's time step: the deltaTime of the latest move step of any camera.
    static float DeltaTime();
    // Grows by one at the end of every move step (what "the next framework update" waits on).
    static std::uint64_t UpdateCount();
    // For tests.
    static void ResetForTests();

    // The engine camera on the same object; null when it has none.
    std::shared_ptr<Camera> GameCamera() const;
    // Width / height of the game camera; 1 without one.
    float GameCameraAspect() const;

    // The view's (width, height) in world units: orthographic, twice the size by the aspect;
    // perspective, at the distance from the camera to the plane z = 0. Zero without a camera.
    Vector2 ScreenSizeInWorldCoordinates() const;
    // The same, measured when the component woke (or at the last ResetStartSize).
    Vector2 StartScreenSizeInWorldCoordinates() const {
        CheckAlive();
        return _startSize;
    }
    // Takes the current view size as the start size.
    void ResetStartSize();

    // ---- fields
    bool isPause = false;        // while set the camera is not moved
    float SizeMultiple = 1;      // multiplier of the system's zoom limits
    UpdateType UpdateMode = UpdateType::LateUpdate;
    float FollowSmoothness = 0.15f;
    float OffsetX = 0;
    float OffsetY = 0;

    // ---- targets
    const std::vector<CameraTarget>& CameraTargets();
    void AddCameraTarget(const std::shared_ptr<Transform>& target, float influenceH = 1, float influenceV = 1,
                         float duration = 0, Vector2 offset = {});
    void RemoveCameraTarget(const std::shared_ptr<Transform>& target, float duration = 0);
    bool CameraTargetExists(const std::shared_ptr<Transform>& target);
    // A copy of the target's entry; a default entry (no transform) when it is not a target.
    CameraTarget GetCameraTarget(const std::shared_ptr<Transform>& target);
    void RemoveAllCameraTargets(float duration = 0);
    // The influence-weighted mid point of the targets (h, v); the camera's position without.
    Vector2 GetTargetsMidPoint();

    // ---- movement
    // One move step (see above). Does nothing while paused.
    void Move(float deltaTime);
    // The smoothed follow position (h, v); writable, so that extensions can correct it.
    Vector2 CameraTargetPositionSmoothed() const { return _smoothed; }
    void SetCameraTargetPositionSmoothed(Vector2 p) { _smoothed = p; }
    // Forgets the follow velocity and puts the smoothed position on the camera.
    void ResetMovement();
    // Changes the half view height by amount now (held above 0.01).
    void Zoom(float amount);
    float HalfHeight() const;
    void SetHalfHeight(float halfHeight);
    // The smoothing time kept while it is removed (for pans and zooms).
    void RemoveFollowSmoothness();
    void RestoreFollowSmoothness();
    Vector2 Position2D() const;
    static Vector2 VectorToH_V(Vector3 v) { return {v.x, v.y}; }
    static Vector3 H_VToVector(float h, float v, float depth = 0) { return {h, v, depth}; }

    // ---- extensions
    void AddPreMover(const std::shared_ptr<IPreMover>& e);
    void RemovePreMover(const IPreMover* e);
    void AddPositionDeltaChanger(const std::shared_ptr<IPositionDeltaChanger>& e);
    void RemovePositionDeltaChanger(const IPositionDeltaChanger* e);
    void AddSizeOverrider(const std::shared_ptr<ISizeOverrider>& e);
    void RemoveSizeOverrider(const ISizeOverrider* e);
    size_t extensionCount() const { return _preMovers.size() + _deltaChangers.size() + _sizeOverriders.size(); }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    template <class T>
    struct Registered {
        std::weak_ptr<T> ext;
        std::uint64_t seq;
    };
    template <class T, class OrderOf>
    static std::vector<std::shared_ptr<T>> Ordered(std::vector<Registered<T>>& list, OrderOf order);
    void PurgeTargets();
    void ApplyBoundaries();

    Vector2 _startSize;
    std::vector<CameraTarget> _targets;
    Vector2 _smoothed;
    Vector2 _velocity;
    bool _smoothedSet = false;
    float _keptSmoothness = -1;  // >= 0 while removed
    std::vector<Registered<IPreMover>> _preMovers;
    std::vector<Registered<IPositionDeltaChanger>> _deltaChangers;
    std::vector<Registered<ISizeOverrider>> _sizeOverriders;
    std::uint64_t _seq = 0;
};

// The framework camera on the object of `c` (its extensions sit there), else the singleton.
std::shared_ptr<CameraCore2D> CameraOf(const Component& c);

}  // namespace Engine::Camera2D
