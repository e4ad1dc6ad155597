#pragma once
// The engine's 2D rigid body, as data for now: whether it takes part in the simulation.
// Accessors of a destroyed body throw DestroyedObjectError.
#include "platform/engine/Component.h"

namespace Engine {

class Body2D final : public Component {
public:
    Body2D() = default;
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
