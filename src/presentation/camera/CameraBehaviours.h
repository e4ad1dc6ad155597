#pragma once
// The fight camera's behaviours: extensions of the 2D camera framework that sit on the camera's
// object. Each registers with the framework camera of its object (else the singleton) when it
// is created and leaves that camera's list when destroyed, if the camera still exists.
// Main thread only.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Transform.h"
#include "platform/packages/camera2d/CameraCore2D.h"
#include "platform/packages/camera2d/CameraExtensions.h"
#include "platform/packages/camera2d/NumericBoundaries.h"

// Zooms out so that every camera target stays inside ZoomOutBorder of the view; never zooms in.
class VTCameraZoomToFitTargets : public Engine::Behaviour, public Engine::Camera2D::ISizeOverrider {
public:
    static inline const std::string ExtensionName = "Vantor Zoom To Fit";
    int SOOrder_ = 5001;
    int SOOrder() const override { return SOOrder_; }

    float ZoomOutBorder = 0.6f;
    float ZoomOutSmoothness = 1;
    float MaxZoomOutAmount = 6;
    bool DisableWhenOneTarget = true;

    float _zoomVelocity = 0;
    float _previousCamSize = 0;
    float _targetCamSize = 0;
    float _targetCamSizeSmoothed = 0;
    float _minCameraSize = 0;
    float _maxCameraSize = 0;
    std::weak_ptr<Engine::Camera2D::NumericBoundaries> boundaries;

    float OverrideSize(float deltaTime, float size) override;
    void OnReset();

    void Awake() override;
    void OnDestroy() override;

private:
    void UpdateTargetSize(Engine::Camera2D::CameraCore2D& cam);
    std::weak_ptr<Engine::Camera2D::CameraCore2D> _camera;
};

// Keeps `target` within a fraction of the half view from the camera on each enabled side.
class VantorLimitTarget : public Engine::Behaviour, public Engine::Camera2D::IPositionDeltaChanger {
public:
    static inline const std::string ExtensionName = "Limit Target";
    int PDCOrder_ = 2000;
    int PDCOrder() const override { return PDCOrder_; }

    std::weak_ptr<Engine::Transform> target;
    bool LimitTopCameraDistance = true;
    float MaxTopTargetDistance = 0.8f;
    bool LimitBottomCameraDistance = true;
    float MaxBottomTargetDistance = 0.8f;
    bool LimitLeftCameraDistance = true;
    float MaxLeftTargetDistance = 0.8f;
    bool LimitRightCameraDistance = true;
    float MaxRightTargetDistance = 0.8f;

    Engine::Vector3 AdjustDelta(float deltaTime, Engine::Vector3 delta) override;

    void Awake() override;
    void OnDestroy() override;

private:
    std::weak_ptr<Engine::Camera2D::CameraCore2D> _camera;
};

// An eight-step back-and-forth offset of the camera, Offset (fractions of the view) wide,
// repeated every PeriodTime for TotalTime seconds.
class CameraSimpleShake : public Engine::Behaviour, public Engine::Camera2D::IPositionDeltaChanger {
public:
    static inline const std::string ExtensionName = "Simple Shake";
    static inline bool ChangeBoundary = false;  // not used by the behaviour
    int PDCOrder_ = 3000;
    int PDCOrder() const override { return PDCOrder_; }

    Engine::Event<> OnShakeCompleted;
    Engine::Vector2 Offset;
    float TotalTime = 1;
    float PeriodTime = 1;
    bool _isPlaying = false;
    float _pastTime = 0;

    // Starts again from time 0; only when TotalTime and PeriodTime are above 0.
    void Play();
    // Stops and drops the completion event's subscribers.
    void Stop();
    Engine::Vector3 AdjustDelta(float deltaTime, Engine::Vector3 delta) override;

    // Registers, sets TotalTime = PeriodTime = 1 and starts playing.
    void Awake() override;
    void OnDestroy() override;

private:
    std::weak_ptr<Engine::Camera2D::CameraCore2D> _camera;
};

// Moves the half view height to ScreenSize * SizeMultiple over ZoomTime seconds.
class CameraZoom : public Engine::Behaviour, public Engine::Camera2D::ISizeOverrider {
public:
    static inline const std::string ExtensionName = "Zoom";
    int SOOrder_ = 1000;
    int SOOrder() const override { return SOOrder_; }

    float ZoomTime = 0.2f;
    float ScreenSize = 1;
    float SizeMultiple = 4;
    bool _isPlaying = false;
    float _pastTime = 0;
    float _startSize = 0;
    float _targetSize = 0;

    void Play();
    float OverrideSize(float deltaTime, float size) override;

    void Awake() override;
    void OnDestroy() override;

private:
    std::weak_ptr<Engine::Camera2D::CameraCore2D> _camera;
};

// Moves the camera to a target over MoveTime seconds through a midway camera target; with
// Follow it stays on the target until disabled.
class CameraLookAtTarget : public Engine::Behaviour, public Engine::Camera2D::IPreMover {
public:
    static inline const std::string ExtensionName = "Look At Target";
    int PrMOrder_ = 1000;
    int PrMOrder() const override { return PrMOrder_; }

    float MoveTime = 0.2f;
    Engine::Event<> OnCompleted;
    std::weak_ptr<Engine::Transform> Target;
    bool Follow = false;
    float HorizontalOffset = 0;
    std::weak_ptr<Engine::Transform> _midwayTarget;  // "Cam2DLookAtTarget"
    std::weak_ptr<Engine::Transform> _posTarget;     // "Cam2DMoveToTarget"
    bool _isPlaying = false;
    Engine::Vector2 _startPos;
    float _pastTime = 0;

    void Play();
    void LookAtPos(Engine::Vector2 position);
    void PreMove(float deltaTime) override;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void End();
    std::weak_ptr<Engine::Camera2D::CameraCore2D> _camera;
};

// An editor aid: a rectangle relative to its object; nothing at run time.
class CameraImportentDebug : public Engine::Behaviour {
public:
    float importantOffX = 0;
    float importantOffY = 0;
    float importantWidth = 0;
    float importantHight = 0;
};
