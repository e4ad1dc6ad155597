/*
 * Steers two rotation components from the object's own local position each frame; at MidPoint both
 * become 0.
 */
#include "presentation/view/CameraRotation.h"

#include "platform/engine/Transform.h"

namespace Vantor {

void CameraRotation::Update() {
    auto t = transform();
    Engine::Vector3 lp = t->localPosition();
    Engine::Quaternion q = t->localRotation();
    q.x = (lp.y - MidPoint.y) * Rate.y;
    q.y = (lp.x - MidPoint.x) * Rate.x;
    t->SetLocalRotation(q);
}

}  // namespace Vantor
