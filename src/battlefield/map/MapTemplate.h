#pragma once
// Maps made from a template: a JSON tree of objects with their components (the form is in
// docs/scripting.md). Main thread only.
#include <memory>
#include <string>

#include "platform/engine/SceneObject.h"

namespace Vantor {

class MapTemplate {
public:
    // Bounds on what a template may ask for.
    static constexpr size_t kMaxBytes = 8u << 20;
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxObjects = 100000;
    static constexpr int kMaxPoints = 1000000;

    // A new root object built from the template text; std::invalid_argument for text that is
    // no template (nothing is left in the scene then).
    static std::shared_ptr<Engine::SceneObject> Instantiate(const std::string& json);
    // The same from a file below the packaged folder (a relative path that stays inside it).
    static std::shared_ptr<Engine::SceneObject> Load(const std::string& relativePath);
};

}  // namespace Vantor
