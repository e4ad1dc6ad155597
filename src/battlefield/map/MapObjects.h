#pragma once
// The run-time map objects. Most are data holders whose fields the scripts read and write;
// the few behaviours they carry are here too. Main thread only.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Renderer.h"
#include "platform/physics2d/Body2D.h"

namespace Vantor {

using TemplateRef = std::shared_ptr<Engine::ObjectTemplate>;

// A breakable prop.
class SceneObject : public Engine::Behaviour {
public:
    int dieCrumbsAppearDelay = 300;
    std::string score = "10,1";
    TemplateRef dieDirectTemplate;
    float speedToForce = 1;
    float minSpeed = 1;

    // One impulse away from the explosion, fading to zero at a distance of 100.
    void AddExplosionForce(Engine::Body2D& body, Engine::Vector3 explosionPosition, float speed) const;
    // The impulse of that push (x and y), for a body at bodyPosition.
    Engine::Vector2 ExplosionImpulse(Engine::Vector3 bodyPosition, Engine::Vector3 explosionPosition, float speed) const;
};

class Npc : public Engine::Behaviour {
public:
    int dieCrumbsAppearDelay = 300;
    TemplateRef dieDirectTemplate;
    TemplateRef dieIndirectTemplate;
};

class DestructibleObject;

// A link to a destructible object this one depends on (the link does not keep it alive).
struct Chain {
    std::weak_ptr<DestructibleObject> go;
    int percent = 100;
};

class DestructibleObject : public Engine::Behaviour {
public:
    std::string entityId;
    std::vector<std::shared_ptr<Chain>> chain;
    float operationWidth = 0.8f;
    float operationHigh = 0.8f;
    bool isSelect = false;

    bool IsSelect() const { return isSelect; }
    void IsSelect(bool value) { isSelect = value; }
    // Whether pos lies in the touch box around the object's world position (edges inside; z ignored).
    bool InTouchRect(Engine::Vector3 pos) const;
    // The touch box and an arrow from each chained object, as editor overlay lines.
    void DrawRelationShipLine() const;
    // The arrows' colour (the relationship drawing gives none).
    static constexpr Engine::Color kArrowColor{1, 0.5f, 0, 1};
};

class BreakObject : public DestructibleObject {
public:
    int templateId = 0;
    TemplateRef dieDirectTemplate;
    TemplateRef dieIndirectTemplate;
};

class BackWall : public Engine::Behaviour {
public:
    TemplateRef dieTemplate1, dieTemplate2, dieTemplate3, dieTemplate4, dieTemplate5, dieTemplate6, dieTemplate7,
        dieTemplate8;
};

class RoomObject : public Engine::Behaviour {
public:
    std::string entityId;
    std::shared_ptr<BackWall> backWall;
    std::shared_ptr<BreakObject> upFloor, leftWall, rightWall, downFloor;
    std::shared_ptr<BreakObject> wall1, wall2, wall3, wall4, wall5, wall6, wall7, wall8;
};

class PlatformObject : public Engine::Behaviour {
public:
    int platformType = 0;
    int xSpeed = 0;
    int ySpeed = 0;
    int xMin = 0;
    int xMax = 0;
    int yMin = 0;
    int yMax = 0;
    std::vector<int> executeRange{0};
    int executeType = 0;
    int isLoop = 1;
};

// A decoration that drifts with `velocity` (world units per second) and re-enters the map at
// the opposite edge when it has left it on the side it moves to.
class LoopObject : public Engine::Behaviour {
public:
    Engine::Vector2 velocity;

    void Awake() override;
    void Update() override;

    Engine::Vector2 mapSize() const { return _mapSize; }
    float scale() const { return _scale; }

private:
    std::shared_ptr<Engine::Transform> _transform;
    std::shared_ptr<Engine::Renderer> _renderer;
    Engine::Vector2 _mapSize;
    float _scale = 1;
};

// Placement of map effects.
class MapUtil {
public:
    // Centres `go` on the game camera's view and scales an effect of the given pixel size to cover it.
    static void UpdateFullEffectGo(const std::shared_ptr<Engine::SceneObject>& go, float fullEffectWidth,
                                   float fullEffectHeight);
    // Points 0 and 1 of each active line renderer at or below `line` go to source and target.
    static void UpdateEffectLaser(const std::shared_ptr<Engine::SceneObject>& source,
                                  const std::shared_ptr<Engine::SceneObject>& target,
                                  const std::shared_ptr<Engine::SceneObject>& line);

private:
    static std::vector<std::shared_ptr<Engine::LineRenderer>> _lines;
};

}  // namespace Vantor

// A room's outline, as an authoring aid.
class RoomComponent : public Engine::Behaviour {
public:
    int RoomSizeType = 0;
    Engine::Vector2 RoomPosition;
    Engine::Vector2 RoomSize;
    void Update() override;
    // The outline in red at z = 0, as editor overlay lines.
    void DrawOverlay() const;
};
