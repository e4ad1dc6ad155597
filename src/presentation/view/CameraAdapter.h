#pragma once
// Fits the perspective camera's vertical field of view to the screen's shape, once, when the
// component is created: every screen shape then sees the same world width at a distance.
#include "platform/engine/Component.h"

namespace Vantor {

class CameraAdapter : public Engine::Behaviour {
public:
    // The screen size in pixels used for fitting; both 0 at creation: the screen's own size.
    static inline int ScreenWidth = 0;
    static inline int ScreenHeight = 0;

    int Width = 1920;   // settings for the scripts; the fitting does not read them
    int Height = 1080;
    float lastwidth = 0;   // ScreenWidth and ScreenHeight at the last fitting
    float lastheight = 0;

    void Awake() override;

    // Sets the field of view of the camera on this object from ScreenWidth and ScreenHeight
    // and records them; without a camera, or for a size that gives no number (0 x 0), nothing
    // changes.
    void UpdateFov();

    // The vertical field of view in degrees for a screen of w x h pixels (NaN for 0 x 0).
    static float FieldOfView(int w, int h);
};

}  // namespace Vantor
