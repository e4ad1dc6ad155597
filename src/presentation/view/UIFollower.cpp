#include "presentation/view/UIFollower.h"

#include <algorithm>

#include "platform/packages/camera2d/CameraCore2D.h"
#include "presentation/view/CameraViewExtensions.h"

namespace Vantor {

namespace {
void DropExpired(std::vector<std::weak_ptr<UIFollower>>& list) {
    std::erase_if(list, [](const std::weak_ptr<UIFollower>& w) { return w.expired(); });
}
}  // namespace

std::vector<std::weak_ptr<UIFollower>>& UIFollower::All() {
    static auto* all = new std::vector<std::weak_ptr<UIFollower>>;
    return *all;
}

std::vector<std::shared_ptr<UIFollower>> UIFollower::LiveObjects() {
    std::vector<std::shared_ptr<UIFollower>> out;
    for (auto& w : All())
        if (auto f = w.lock()) out.push_back(std::move(f));
    return out;
}

void UIFollower::OnEnable() {
    auto& all = All();
    DropExpired(all);
    all.push_back(std::static_pointer_cast<UIFollower>(shared_from_this()));
    _transform = transform();
}

void UIFollower::OnDisable() {
    auto& all = All();
    DropExpired(all);
    auto it = std::find_if(all.begin(), all.end(), [this](const auto& w) { return w.lock().get() == this; });
    if (it != all.end()) all.erase(it);
}

void UIFollower::DoFollower() {
    auto own = _transform.lock();
    if (!own || !own->IsAlive()) own = transform();
    if (auto target = _positionTarget.lock(); target && target->IsAlive()) own->SetPosition(target->position());
    if (keepScale) {
        if (auto camera = Engine::Camera2D::CameraCore2D::Instance()) {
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
