#pragma once
// Keeps a world-space UI element on a target object. Like the other followers it has no
// per-frame call of its own: while enabled it stands in All (in order of enabling) and the
// fight presentation's motion driver calls DoFollower on each entry once per frame.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace Vantor {

class UIFollower : public Engine::Behaviour {
public:
    // Enabled UI followers in order of enabling (entries of followers freed without being
    // disabled are skipped and dropped at the next enable or disable). Main thread only.
    static std::vector<std::weak_ptr<UIFollower>>& All();
    static std::vector<std::shared_ptr<UIFollower>> LiveObjects();

    std::weak_ptr<Engine::Transform> _transform;       // set on enable
    std::weak_ptr<Engine::Transform> _positionTarget;  // the object the element stays on
    bool keepScale = true;     // keep the apparent size steady while the camera zooms
    bool fixRotation = false;  // keep the element upright

    void OnEnable() override;
    void OnDisable() override;

    // World position from the target; with keepScale and a framework camera, local scale
    // 0.01 * the view scale held to [1, 2]; with fixRotation, world rotation identity.
    void DoFollower();
};

}  // namespace Vantor
