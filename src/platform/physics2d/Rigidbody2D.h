#pragma once
// The engine's 2D rigid body, as data for now: whether it takes part in the simulation.
// Accessors of a destroyed body throw MissingReferenceException.
#include "platform/engine/Component.h"

namespace Engine {

class Rigidbody2D final : public Component {
public:
    Rigidbody2D() = default;
    bool simulated() const {
        CheckAlive();
        return _simulated;
    }
    void SetSimulated(bool value) {
        CheckAlive();
        _simulated = value;
    }

private:
    bool _simulated = true;
};

}  // namespace Engine
