#pragma once
// Small demo and animator test components: a sprite cut into tiles, state-machine pokes from
// the keyboard and on-screen buttons, a scene reload, movers and state-callback logs. Main
// thread only; log lines go to the engine log.
#include <memory>
#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/Material.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/RenderOps.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Sprite.h"
#include "platform/packages/skeletal/AnimatorDrivenSkeleton.h"

class SpriteCutter final : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::Sprite> Sprite;
    std::shared_ptr<Engine::Material> Material;
    int rowNum = 2;
    int columnNum = 2;
    Engine::Vector2 _size{30, 18};
    void Start() override;
};

class PetTest final : public Engine::GuiBehaviour {
public:
    std::shared_ptr<Engine::Animator> animator;
    void DrawGui() override;
};

class Reset final : public Engine::Behaviour {
public:
    void Update() override;
};

class Move final : public Engine::Behaviour {
public:
    void Update() override;
};

class MoveUpDown final : public Engine::Behaviour {
public:
    Engine::Vector2 velocity{0, 1};
    float interval = 1.5f;
    void Start() override;
    void Update() override;
    void ChangeDir() { velocity = {-velocity.x, -velocity.y}; }

private:
    void Schedule();
    int _call = 0;
    double _due = 0;
};

class NewBehaviourScript final : public Engine::Behaviour {
public:
    void Start() override {}
    void Update() override {}
};

class demo5 final : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::SceneObject> _Target;
    void Update() override;
};

class AnimTest final : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::Animator> logicAnimator;
    std::shared_ptr<Engine::Skeletal::AnimatorDrivenSkeleton> skeleton;  // set in the scene, not read
    void Start() override;
    void Update() override;
};

class AnimatorDebug final : public Engine::Behaviour {};

class TestAninator final : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::Animator> anim;
    void Awake() override;
    void Update() override;
    void SetCurrentAnimatorState(const std::shared_ptr<Engine::Animator>& animator, int hashName, int layerIndex);
    void SetCurrentAnimtorExit(const std::shared_ptr<Engine::Animator>& animator, int hashName, int layerIndex);
};

// The scene builders of these components.
struct DemoScenes {
    static void SpriteCutterScene();
    // PetTest, AnimTest and TestAninator over one state machine.
    static void AnimatorScene();
    // Reset, Move, MoveUpDown, demo5 and the two empty components.
    static void MoversScene();
    // The state machine the animator scenes use: bools Idle, Slidestep, Jumpstep, idle,
    // dropStart, release, release2 and triggers hurt, die.
    static std::shared_ptr<Engine::StateMachineController> DemoController();
};
