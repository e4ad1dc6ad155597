#pragma once
// The other level-authoring markers and authoring aids: walk paths, NPC placement, spawn and
// region markers, trigger areas, patrol waypoints, the map configuration, the blueprint grid,
// the editor camera bounds and the editor's map operations. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battlefield/map/MapObjects.h"
#include "battlefield/markers/MarkPoint.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/TextLabel.h"

namespace Vantor {

class WalkPathPoint : public Engine::Behaviour {
public:
    static inline Engine::Vector3 newPointOffset{5, 0, 0};
    std::shared_ptr<Engine::TextLabel> text;
    std::shared_ptr<WalkPathPoint> nextPoint;
    std::weak_ptr<WalkPathPoint> prePoint;
    int pointIndex = 0;
    float k = 0;
    float c = 0;
    float angle = 0;
    std::shared_ptr<Engine::LineRenderer> Line;

    void Awake() override;
    void Update() override;
    // Makes Line on a new object "line" under from (to plays no part).
    void CreateConnection(const std::shared_ptr<WalkPathPoint>& from, const std::shared_ptr<WalkPathPoint>& to);
    void NewLinePoint() {}
    std::shared_ptr<WalkPathPoint> NewWalkPathPoint() { return nullptr; }
    // The slope, intercept and angle of the segment to nextPoint (a coincident point gives 0).
    void UpdateSegment();

    template <class T>
    static int GetNumber(const Engine::SceneObject& parent) {
        return MarkPoint::GetNumber<T>(parent);
    }
};

class NpcPlacer : public DestructibleObject {
public:
    bool isFloating = false;
    std::shared_ptr<Engine::TextLabel> text;
    int adsorbAngle = -90;
    bool verticalToGround = false;
    float castDistance = 3;

    void Start() override;
    void Adsorb() { SnapToGround(*transform(), adsorbAngle, castDistance, verticalToGround); }
    void onAdsorbAngleChange() { Adsorb(); }
    void onFloatingChange() {
        if (!isFloating) Adsorb();
    }
};

// A marker whose label shows a fixed text, or its object's name when the text is empty.
class LabelledMarker : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::TextLabel> text;
    void Awake() override;
    void Update() override;

protected:
    virtual std::string LabelText() const;
};

class BornPoint : public LabelledMarker {
protected:
    std::string LabelText() const override { return "出生点"; }
};

class NewerRebornPoint : public LabelledMarker {
protected:
    std::string LabelText() const override { return "新手复活点"; }
};

class RegionObject : public LabelledMarker {};

class SpecialArea : public Engine::Behaviour {
public:
    std::string triggerCondition = "WaterArea";
};

}  // namespace Vantor

class PatrolWaypoint : public Engine::Behaviour {
public:
    float StopProbability = 0.5f;
    float StopDuration = 3;
    float StopDurationVariation = 2;
};

class MapConfig : public Engine::Object {
public:
    MapConfig() : Engine::Object("MapConfig") {}
    struct IntRect {
        int x = 200, y = 0, width = 100, height = 100;
    };
    IntRect CameraOffset;
};

class BluePrintMap : public Engine::Behaviour {
public:
    int mapWidth = 24;
    int mapHight = 12;
    int gridWidth = 4;
    int gridHight = 3;
};

// The editor camera's numeric boundaries from the first map in the scene.
class MapEditorCameraSetting : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::Camera> Camera;
    void Start() override;
};

class MapOperationComponent : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::SceneObject> MapObject;
    bool IsLineMode = false;
    std::shared_ptr<Engine::SceneObject> LivingObject;
    std::shared_ptr<Vantor::DestructibleObject> selectObject;

    void Awake() override;
    // The editor overlay: the relationship lines of the active destructible objects.
    void DrawOverlay();
    std::shared_ptr<Vantor::DestructibleObject> GetSelect() const { return selectObject; }
    void SetSelect(const std::shared_ptr<Vantor::DestructibleObject>& select);
    std::vector<std::shared_ptr<Vantor::DestructibleObject>> GetDestructibleObjectsByPos(Engine::Vector3 pos) const;

private:
    void FindLiving();
};
