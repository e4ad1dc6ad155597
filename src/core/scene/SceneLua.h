#pragma once
// Pieces of the scene helpers' bindings that other folders use when they add forms to
// TransformExtension's members (also members of every component).
#include <memory>

#include "core/scene/TransformExtension.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneLua.h"

namespace SceneLua {

// The transform a component stands for (a transform stands for itself).
inline Engine::Transform& TransformOf(Engine::Component& c) { return *c.transform(); }
// The component as the scripts passed it, so a setter returns the same script value.
inline std::shared_ptr<Engine::Component> Same(Engine::Component& c) {
    return std::static_pointer_cast<Engine::Component>(c.shared_from_this());
}

}  // namespace SceneLua
