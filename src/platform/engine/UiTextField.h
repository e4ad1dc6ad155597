#pragma once
// A text field of the UI toolkit: an object that shows one text. Main thread only.
#include <string>

#include "platform/engine/UiObject.h"

namespace Engine {

class UiTextField : public UiObject {
public:
    std::string text;
};

}  // namespace Engine
