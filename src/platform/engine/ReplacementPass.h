#pragma once
// The CPU passes that stand for shader programs used as a camera's replacement shader: when a
// camera renders with a program whose name has a pass, the pass makes the picture. Main thread
// only.
#include <functional>
#include <string>

namespace Engine {

class Camera;
class RenderTexture;

class ReplacementPass {
public:
    using Pass = std::function<void(Camera& camera, RenderTexture* target)>;
    // Sets (or with an empty pass removes) the pass of the program name.
    static void Set(const std::string& programName, Pass pass);
    // Null when the name has none.
    static const Pass* Find(const std::string& programName);
    static void ResetForTests();
};

}  // namespace Engine
