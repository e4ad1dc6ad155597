/*
 * Turns trigger contacts of the border's body into switching off the other body. Attach subscribes
 * a filtered handler to the world manager, and Detach removes it.
 */
#include "battlefield/map/MapBound.h"

#include <string>

namespace Vantor {

void MapBound::OnSyncedTriggerEnter(const Quendal::QnCollision2D& collision) {
    auto target = collision.bodyB;
    if (body && target == body) target = collision.bodyA;
    // Catches a missing body and a record where both sides are the border.
    if (!target || target == body) return;
    target->IsActive(false);
}

void MapBound::Attach(const std::shared_ptr<Quendal::Physics2DWorldManager>& manager,
                      const std::shared_ptr<Quendal::Body>& borderBody) {
    // Dropping the old subscription first prevents handling a contact twice after a second Attach.
    Detach();
    body = borderBody;
    if (!manager || !borderBody) return;
    // A strong pointer in the handler would let the manager keep the border alive.
    // shared_from_this requires the border to be owned by a shared_ptr.
    std::weak_ptr<MapBound> weak = std::static_pointer_cast<MapBound>(shared_from_this());
    _handler = manager->OnCollisionDetected.Add(
        [weak](const std::string& name, int, int, const std::shared_ptr<Quendal::QnCollision2D>& c) {
            if (name != Quendal::Physics2DWorldManager::OnSyncedTriggerEnter || !c) return;
            auto self = weak.lock();
            if (!self || !self->IsAlive() || !self->body) return;
            if (c->bodyA != self->body && c->bodyB != self->body) return;
            self->OnSyncedTriggerEnter(*c);
        });
    _manager = manager;
}

void MapBound::Detach() {
    if (auto m = _manager.lock(); m && _handler) m->OnCollisionDetected.Remove(_handler);
    _manager.reset();
    _handler = 0;
}

}  // namespace Vantor
