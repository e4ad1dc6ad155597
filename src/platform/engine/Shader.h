#pragma once
// Global shader values, kept as data: floats, vectors and texture slots (by texture name).
#include <string>

#include "platform/engine/MathTypes.h"

namespace Engine {

class Shader {
public:
    static void SetGlobalFloat(const std::string& name, float value);
    static float GetGlobalFloat(const std::string& name);  // 0 when never set
    static void SetGlobalVector(const std::string& name, Vector4 value);
    static Vector4 GetGlobalVector(const std::string& name);  // zero when never set
    static void SetGlobalTexture(const std::string& name, std::string textureName);
    static std::string GetGlobalTexture(const std::string& name);  // empty when never set
    static void ClearGlobals();
};

}  // namespace Engine
