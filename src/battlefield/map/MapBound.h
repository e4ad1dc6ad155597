#pragma once
// The map's border. A body that enters the border's trigger leaves the simulation.
//
// Attach subscribes the border to the contact events of the physics world that holds its
// body (on the thread that steps that world); the body's switch-off waits until the step has
// finished (the body defers changes asked for inside the step).
#include <memory>

#include "fight/quendal/Body.h"
#include "fight/quendal/Physics2DWorldManager.h"
#include "fight/quendal/QnCollision2D.h"
#include "platform/engine/Component.h"

namespace Vantor {

class MapBound : public Engine::Behaviour {
public:
    int Margin = 100;
    int wallWidth = 10;
    std::shared_ptr<Quendal::Body> body;

    // Switches off the body of the record that is not the border's own (bodyB when the border
    // has no body).
    void OnSyncedTriggerEnter(const Quendal::QnCollision2D& collision);

    // Takes `borderBody` as `body` and handles the manager's "OnSyncedTriggerEnter" reports
    // that involve it; a later Attach or the border's destruction ends the subscription.
    void Attach(const std::shared_ptr<Quendal::Physics2DWorldManager>& manager,
                const std::shared_ptr<Quendal::Body>& borderBody);
    void Detach();

    void OnDestroy() override { Detach(); }

private:
    std::weak_ptr<Quendal::Physics2DWorldManager> _manager;
    int _handler = 0;
};

}  // namespace Vantor
