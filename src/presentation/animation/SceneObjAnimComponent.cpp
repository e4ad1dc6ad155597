/*
 * Remembers the animators found below its object at Start and, when the player's trigger object
 * touches it, fires "die" on those still alive whose controller declares that trigger.
 */
#include "presentation/animation/SceneObjAnimComponent.h"

void SceneObjAnimComponent::Start() {
    _machines.clear();
    for (auto& a : sceneObject()->FindComponentsBelow<Engine::Animator>(false)) _machines.push_back(a);
}

std::vector<std::shared_ptr<Engine::Animator>> SceneObjAnimComponent::machines() const {
    std::vector<std::shared_ptr<Engine::Animator>> out;
    // Weak pointers let animators die with their objects; the ones gone since Start are left out
    // here.
    for (const auto& w : _machines)
        if (auto a = w.lock(); a && a->IsAlive()) out.push_back(a);
    return out;
}

void SceneObjAnimComponent::TriggerTouched(const std::shared_ptr<Engine::SceneObject>& other) {
    if (!other || !other->IsAlive() || other->name() != "PlayerSceneTrigger") return;
    for (const auto& a : machines()) {
        const auto& controller = a->controller();
        if (!controller) continue;
        for (const auto& p : controller->parameters)
            if (p.name == "die" && p.kind == Engine::ParameterKind::Trigger) {
                a->SetTrigger("die");
                break;
            }
    }
}
