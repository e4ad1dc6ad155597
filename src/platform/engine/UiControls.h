#pragma once
// Controls of the engine UI on scene objects: a text, a button that calls its listeners when
// clicked, and a one-line text input. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace Engine {

class UiText final : public Behaviour {
public:
    UiText() = default;
    std::string text;
};

class UiButton final : public Behaviour {
public:
    UiButton() = default;
    void AddClickListener(std::function<void()> fn) { _listeners.push_back(std::move(fn)); }
    // A click (fed by tests and the player): every listener, in order, when the button is
    // enabled on an active object.
    void Click() {
        if (!enabledInScene()) return;
        auto listeners = _listeners;
        for (auto& fn : listeners) fn();
    }

private:
    std::vector<std::function<void()>> _listeners;
};

class UiInputField final : public Behaviour {
public:
    UiInputField() = default;
    std::string text;
};

}  // namespace Engine
