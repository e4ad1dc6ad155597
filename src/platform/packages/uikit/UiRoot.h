#pragma once
// The UI toolkit's root: which object the current touch is on (the toolkit sets it as touches
// hit its objects; tests feed it). Main thread only.
#include <memory>

#include "platform/engine/UiObject.h"

namespace Engine::UiKit {

class UiRoot {
public:
    // Null when the touch is on no toolkit object (or that object is gone).
    static std::shared_ptr<UiObject> touchTarget();
    static void SetTouchTarget(const std::shared_ptr<UiObject>& target);
    static void ResetForTests();
};

}  // namespace Engine::UiKit
