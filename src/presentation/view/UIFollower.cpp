/*
 * Places a UI element on its target and adjusts its size to the camera's zoom. Enabling lists the
 * element and caches its transform, which DoFollower uses, falling back to the component's own
 * when the cache is dead. The three adjustments are independent, so an element without a target is
 * still scaled and straightened.
 */
#include "presentation/view/UIFollower.h"

#include "platform/packages/camera2d/CameraCore2D.h"
#include "presentation/view/CameraViewExtensions.h"
#include "presentation/view/EnabledList.h"

namespace Vantor {

std::vector<std::weak_ptr<UIFollower>>& UIFollower::All() {
    static auto* all = new std::vector<std::weak_ptr<UIFollower>>;
    return *all;
}

std::vector<std::shared_ptr<UIFollower>> UIFollower::LiveObjects() { return EnabledList::Live(All()); }

void UIFollower::OnEnable() {
    EnabledList::Enlist(All(), std::static_pointer_cast<UIFollower>(shared_from_this()));
    _transform = transform();
}

void UIFollower::OnDisable() { EnabledList::Delist(All(), this); }

void UIFollower::DoFollower() {
    auto own = _transform.lock();
    if (!own || !own->IsAlive()) own = transform();
    if (auto target = _positionTarget.lock(); target && target->IsAlive()) own->SetPosition(target->position());
    if (keepScale) {
        if (auto camera = Engine::Camera2D::CameraCore2D::Instance()) {
            // A view scale of 1.5 gives 0.015; from 2 upwards the size stays at 0.02, and zooming
            // in never shrinks it below 0.01.
            float v = CameraViewExtensions::GetViewScale(*camera);
            if (v <= 1) v = 1;
            else if (v >= 2) v = 2;
            float s = 0.01f * v;
            own->SetLocalScale({s, s, s});
        }
    }
    if (fixRotation) own->SetRotation(Engine::Quaternion::identity());
}

}  // namespace Vantor
