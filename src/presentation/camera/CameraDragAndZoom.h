#pragma once
// Pan by drag (touch or mouse) or by the pointer near the screen edges, and zoom by pinch or
// wheel, as a pre-mover of the 2D camera framework. Panning moves the pan target (the scene
// object "Cam2DDragTarget"), which joins the camera's targets when a pan starts; zoom steps
// change the camera's half view height within MinScreenSize and MaxScreenSize times
// SizeMultiple. Input counts only while no touch UI is set or the UI toolkit's current touch
// target is that UI. Main thread only.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Transform.h"
#include "platform/engine/UiObject.h"
#include "platform/packages/camera2d/CameraCore2D.h"
#include "platform/packages/camera2d/CameraExtensions.h"

class CameraDragAndZoom : public Engine::Behaviour, public Engine::Camera2D::IPreMover {
public:
    static inline const std::string ExtensionName = "Drag And Zoom";
    int PrMOrder_ = 0;
    int PrMOrder() const override { return PrMOrder_; }

    bool AutomaticInputDetection = true;
    bool UseMouseInput = true;
    bool UseTouchInput = false;
    bool DisableOverUGUI = true;
    bool AllowZoom = true;
    float MouseZoomSpeed = 10;
    float PinchZoomSpeed = 50;  // used times 10
    float ZoomSmoothness = 0.2f;
    float MaxScreenSize = 10;
    float MinScreenSize = 0.1f;
    float SizeMultiple = 4;
    bool ZoomToInputCenter = true;
    bool AllowPan = true;
    bool UsePanByDrag = true;
    int PanMouseButton = 0;
    float StopSpeedOnDragStart = 0.95f;
    Engine::Rect DraggableAreaRect{0, 0, 1, 1};
    Engine::Vector2 DragPanSpeedMultiplier{1, 1};
    bool UsePanByMoveToEdges = false;
    Engine::Vector2 EdgesPanSpeed{2, 2};
    float TopPanEdge = 0.9f;
    float BottomPanEdge = 0.9f;
    float LeftPanEdge = 0.9f;
    float RightPanEdge = 0.9f;
    bool allowDrapToZoom = true;
    float beginPosX = 0;
    float endPosX = 0;
    float speedDrapToZoom = 0.5f;
    bool _onMaxZoom = false;  // the last zoom step reached the smallest half height
    bool _onMinZoom = false;  // ... the largest
    bool IsPanning = false;
    bool IsZooming = false;
    Engine::Event<> OnPanStarted;
    Engine::Event<> OnPanFinished;
    std::weak_ptr<Engine::UiObject> _touchUI;
    std::weak_ptr<Engine::Transform> _panTarget;

    void PreMove(float deltaTime) override;
    void SetTouchUI(const std::shared_ptr<Engine::UiObject>& ui) { _touchUI = ui; }
    // Restores the camera's follow smoothness when no zoom step is running.
    void UpdateCurrentFollowSmoothness();
    // Moves the pan target towards the camera's follow point by interpolant (1: onto it).
    void CenterPanTargetOnCamera(float interpolant = 1);

    void Awake() override;
    void OnDestroy() override;

private:
    bool TouchGate() const;
    Engine::Vector2 WorldPoint(Engine::Vector2 screen) const;
    bool InDragArea(Engine::Vector2 screen) const;
    void Pan(float deltaTime);
    void ZoomStep(float deltaTime);
    // Applies rules 2 and 3 to a step z and zooms by what remains (towards centre when set).
    void ApplyZoom(float z, const Engine::Vector2* centre);

    std::weak_ptr<Engine::Camera2D::CameraCore2D> _camera;
    bool _panRunning = false;
    bool _resetPrevPanPoint = true;
    int _touchFinger = -1;
    Engine::Vector2 _prevPanPoint;
    float _lastPinchTime = -1000;
    float _zoomInput = 0;
    float _zoomSmoothed = 0;
    float _zoomVelocity = 0;
    bool _zoomRemovedSmoothness = false;
};
