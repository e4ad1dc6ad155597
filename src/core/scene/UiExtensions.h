#pragma once
// One-line helpers on the engine UI's image, toggle and selectables.
#include <functional>
#include <utility>

#include "platform/engine/Image.h"
#include "platform/engine/Selectable.h"

class ImageExtension {
public:
    static Engine::Image& FillAmount(Engine::Image& image, float amount) {
        image.SetFillAmount(amount);
        return image;
    }
};

class ToggleExtension {
public:
    // Adds the action to the toggle's value-changed listeners.
    static void RegOnValueChangedEvent(Engine::Toggle& toggle, std::function<void(bool)> action) {
        toggle.onChanged.Add(std::move(action));
    }
};

class SelectableExtension {
public:
    static void CancalAllTransitions(Engine::Selectable& s) { s.SetTransition(Engine::Selectable::Transition::None); }
    static void DisableInteract(Engine::Selectable& s) { s.SetInteractable(false); }
    static void EnableInteract(Engine::Selectable& s) { s.SetInteractable(true); }
};
