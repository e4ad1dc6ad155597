#pragma once
// The engine UI's selectables: whether they take input and how they show their state; the
// toggle with its value-changed event.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace Engine {

class Selectable : public Behaviour {
public:
    enum class Transition { None = 0, Tint = 1, SpriteChange = 2, Animation = 3 };

    Selectable() = default;
    Transition transition() const {
        CheckAlive();
        return _transition;
    }
    void SetTransition(Transition t) {
        CheckAlive();
        _transition = t;
    }
    bool interactable() const {
        CheckAlive();
        return _interactable;
    }
    void SetInteractable(bool value) {
        CheckAlive();
        _interactable = value;
    }

private:
    Transition _transition = Transition::Tint;
    bool _interactable = true;
};

class Toggle final : public Selectable {
public:
    Toggle() = default;
    bool isOn() const {
        CheckAlive();
        return _isOn;
    }
    // A change raises onChanged with the new value.
    void SetIsOn(bool value) {
        CheckAlive();
        if (_isOn == value) return;
        _isOn = value;
        onChanged.Invoke(value);
    }
    void SetIsOnSilently(bool value) {
        CheckAlive();
        _isOn = value;
    }

    Event<bool> onChanged;

private:
    bool _isOn = false;
};

}  // namespace Engine
