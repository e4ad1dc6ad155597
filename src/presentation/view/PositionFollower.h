#pragma once
// Followers copy position, rotation and scale from source transforms. They have no per-frame
// call of their own: while enabled they stand in AllObjects (in order of enabling), and the
// fight presentation's motion driver walks that list by index once per frame in its late
// update, calling Execute on each. A step must not enable or disable followers.
//
// Sources and cached objects are weak: a destroyed source is skipped.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace Vantor {

class PositionFollower : public Engine::Behaviour {
public:
    // Enabled followers in order of enabling (entries of followers freed without being
    // disabled are skipped and dropped at the next enable or disable). Main thread only.
    static std::vector<std::weak_ptr<PositionFollower>>& AllObjects();
    // The live entries of AllObjects, in order.
    static std::vector<std::shared_ptr<PositionFollower>> LiveObjects();

    std::weak_ptr<Engine::Transform> PositionTransform;
    std::weak_ptr<Engine::Transform> ScaleTransform;
    std::weak_ptr<Engine::Transform> RotationTransform;
    std::weak_ptr<Engine::Transform> mTransform;   // set on enable
    std::weak_ptr<Engine::SceneObject> mSceneNode;  // set on enable
    float offsetX = 0;
    float offsetY = 0;
    bool visible = true;  // set on every enable; cleared by the scripts to freeze the follower

    void OnEnable() override;
    void OnDisable() override;

    // One follow step, only while visible and enabled: local scale from ScaleTransform's world
    // scale, world rotation from RotationTransform's, world position at the local point
    // (offsetX, offsetY, 0) of PositionTransform.
    virtual void Execute();

protected:
    // The source when it is set and alive, else null.
    static std::shared_ptr<Engine::Transform> Source(const std::weak_ptr<Engine::Transform>& t);
    // The follower's own transform (the cached one, or the component's before any enable).
    std::shared_ptr<Engine::Transform> Own() const;
};

}  // namespace Vantor
