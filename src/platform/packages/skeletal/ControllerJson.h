#pragma once
// A state machine controller from our JSON form (docs/skeleton-data.md, "State machines").
#include <memory>
#include <string_view>

#include "platform/engine/StateMachine.h"

namespace Engine::Skeletal {

// A malformed text is a SkeletonDataError; the result is validated.
std::shared_ptr<StateMachineController> ControllerFromJson(std::string_view text);

}  // namespace Engine::Skeletal
