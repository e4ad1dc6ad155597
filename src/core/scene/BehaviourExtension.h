#pragma once
// Switching a behaviour on and off in a chain.
#include "platform/engine/Component.h"

class BehaviourExtension {
public:
    static Engine::Behaviour& Enable(Engine::Behaviour& b) {
        b.SetEnabled(true);
        return b;
    }
    static Engine::Behaviour& Disable(Engine::Behaviour& b) {
        b.SetEnabled(false);
        return b;
    }
};
