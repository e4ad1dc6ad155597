// The members of JorvaneExtensions that reach components.
#include <stdexcept>

#include "core/helpers/JorvaneExtensions.h"
#include "platform/engine/LegacyAnimation.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UiRectangle.h"
#include "platform/physics2d/Body2D.h"

void JorvaneExtensions::SetWidth(Engine::UiRectangle& r, float width) {
    // The size delta is written back as a pair, so the current one is read first to keep y: (100,
    // 40) with width 60 becomes (60, 40).
    auto size = r.sizeDelta();
    r.SetSizeDelta({width, size.y});
}

void JorvaneExtensions::SetHeight(Engine::UiRectangle& r, float height) {
    auto size = r.sizeDelta();
    r.SetSizeDelta({size.x, height});
}

bool JorvaneExtensions::HasRigidbody(const Engine::SceneObject& go) {
    return go.FindComponent<Engine::Body2D>() != nullptr;
}

bool JorvaneExtensions::HasAnimation(const Engine::SceneObject& go) {
    return go.FindComponent<Engine::LegacyAnimation>() != nullptr;
}

void JorvaneExtensions::SetSpeed(Engine::LegacyAnimation& animation, float speed) {
    // An empty default clip name skips the lookup. An unset name and a name that finds no clip
    // both leave a null pointer and end in the same exception.
    auto* clip = animation.defaultClip().empty() ? nullptr : animation.FindClip(animation.defaultClip());
    if (!clip) throw std::invalid_argument("the animation has no default clip");
    clip->speed = speed;
}
