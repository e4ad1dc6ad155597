#pragma once
// Scene lighting as data: a light (directional by default) and a reflection probe with a custom
// baked texture. Nothing is lit by them in the stand-in; they hold what a scene sets.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Texture.h"

namespace Engine {

enum class LightKind { Directional, Point, Spot };

class Light final : public Behaviour {
public:
    Light() = default;
    LightKind kind = LightKind::Directional;
    float intensity = 1;
    Color color = Color::white();
};

class ReflectionProbe final : public Behaviour {
public:
    ReflectionProbe() = default;
    std::shared_ptr<Texture> customBakedTexture;
    float intensity = 1;
};

}  // namespace Engine
