#pragma once
// Moves one trail (or two crossing trails, mode 1) from a shot's origin to its target along a
// short generated path with a little random shake, in `duration` seconds, from every enabling.
// A trail object with an engine trail renderer records each place it is moved to.
#include <array>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/SceneObject.h"

class TrailBulletRenderer : public Engine::Behaviour {
public:
    Engine::Vector3 bornPos, targetPos;
    std::shared_ptr<Engine::SceneObject> flashTrail;
    std::shared_ptr<Engine::SceneObject> flashTrail2;
    float duration = 2;
    float amplitude = 1;
    float shakeStength = 1;
    int mode = 1;
    std::array<Engine::Vector3, 3> pathPos{}, pathPos2{};
    float distance = 0;
    float pastTime = 0;
    bool finish = false;
    float interval = 0;
    int index = 1;
    Engine::Vector3 curPos;

    // Fires the animator trigger "die" on each trail that has an animator.
    void BulletDie();

    void OnEnable() override;
    void Update() override;

private:
    void Place(const std::shared_ptr<Engine::SceneObject>& trail, Engine::Vector3 at);
    Engine::Vector3 Along(const std::array<Engine::Vector3, 3>& path);
};
