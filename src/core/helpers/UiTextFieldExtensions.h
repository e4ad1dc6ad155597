#pragma once
// A shortcut for the UI toolkit's text fields.
#include <cstdint>
#include <string>

#include "platform/engine/UiTextField.h"

class UiTextFieldExtensions {
public:
    // The field's text becomes n in decimal.
    static void SetTextInt(Engine::UiTextField& field, int32_t n) { field.text = std::to_string(n); }
};
