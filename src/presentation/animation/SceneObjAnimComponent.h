#pragma once
// Sets the trigger "die" on the state machines of its object and below when an object named
// "PlayerSceneTrigger" touches its 2D trigger. Main thread only.
#include <memory>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics2d/Collider.h"
#include "platform/physics2d/PhysicsWorld2D.h"

class SceneObjAnimComponent : public Engine::Behaviour, public Engine::ContactReceiver2D {
public:
    // Gathers the state machines on active objects from its own down (kept for its life).
    void Start() override;
    // A 2D trigger contact with `other` (the engine's 2D physics calls it). For an object
    // named "PlayerSceneTrigger": SetTrigger("die") on each gathered machine that still exists
    // and has a trigger parameter "die"; others are skipped.
    void TriggerTouched(const std::shared_ptr<Engine::SceneObject>& other);
    void OnSensorBegin2D(const Engine::Contact2D& c) override {
        if (c.other && c.other->IsAlive()) TriggerTouched(c.other->sceneObject());
    }
    std::vector<std::shared_ptr<Engine::Animator>> machines() const;

private:
    std::vector<std::weak_ptr<Engine::Animator>> _machines;
};
