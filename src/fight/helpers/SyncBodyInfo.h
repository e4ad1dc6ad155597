#pragma once
// Captures a character's pose into a pooled BodyInfo tree after every frame: the root transform
// and each engine 2D collider below it, in the root's local space. The fight side applies clones
// of the tree to its physics body with BodyExtensions::SyncBodyAndFixtureInfo.
//
// Threads: Setup, UpdateInfo and CloneBodyInfo run on the main thread. Setup looks the body up in
// the world manager of the calling state and reads its fixtures while holding the world's step
// lock, so it never overlaps a step on another thread. UpdateBody changes the world: it is for a
// caller that may touch the world (one thread mode) and refuses while another thread steps it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fight/helpers/BodyInfo.h"
#include "platform/engine/Component.h"
#include "platform/physics2d/Collider.h"

class SyncBodyInfo : public Engine::Behaviour {
public:
    std::shared_ptr<BodyInfo> body;
    // Found by Setup, in the engine's search order (depth first, active objects); entry i
    // matches child record i.
    std::vector<std::shared_ptr<Engine::Collider>> collides;
    // Bone followers the scripts add; while it is empty every late update captures.
    std::vector<std::shared_ptr<Engine::Component>> follower;
    int32_t followerCompleteCount = 0;
    std::shared_ptr<Engine::Transform> bodyTransform;
    std::shared_ptr<Engine::Transform> skeletonTransform;
    std::function<void()> onLateUpdate;

    // Returns itself. Without a body of that id the component holds no record and captures
    // nothing. A second Setup gives the old tree back first.
    std::shared_ptr<SyncBodyInfo> Setup(const std::shared_ptr<Engine::Transform>& bodyTf,
                                        const std::shared_ptr<Engine::Transform>& skeletonTf, int32_t bodyId);
    void UpdateInfo();
    // logic_error without a record.
    std::shared_ptr<BodyInfo> CloneBodyInfo() const;
    void UpdateBody(bool syncBody);

    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ReturnTree();
};
