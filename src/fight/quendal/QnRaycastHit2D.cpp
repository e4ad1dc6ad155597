/*
 * Fills a hit's component references from a scene object and passes its transform on as a
 * behaviour, using function pointers set by a higher layer.
 */
#include "fight/quendal/QnRaycastHit2D.h"

#include "fight/quendal/FSBodyComponent.h"
#include "platform/engine/SceneObject.h"

namespace Quendal {

void QnRaycastHit2D::TakeComponents(const Engine::SceneObject& object) {
    rigidbody = object.FindComponent<FSBodyComponent>();
    transform = TransformComponentSeam::find ? TransformComponentSeam::find(object) : nullptr;
}

std::shared_ptr<Engine::Behaviour> QnRaycastHit2D::TransformAsBehaviour() const {
    // Either may be unset, and calling a null pointer would crash.
    if (!transform || !TransformComponentSeam::asBehaviour) return nullptr;
    return TransformComponentSeam::asBehaviour(transform);
}

}  // namespace Quendal
