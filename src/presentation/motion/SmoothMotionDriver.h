#pragma once
// The render side of the fight: reads one batch of transform records per fight frame, keeps a
// budget of fight time not yet shown and each frame moves every registered FSTransformComponent
// along its poses by the frame time (a little faster while the budget runs ahead). In the same
// frame it moves the 2D camera, runs the manual skeleton pass (world transforms on a worker),
// and in its late update finishes the skeletons, walks the followers and rescales kept-scale UI.
// Main thread only (apart from the skeleton worker, which the late update always waits for).
//
// Frame order: LuaUpdate; catch-up; InterpolatedUpdate of the enabled components by entity id;
// the camera's move step (cameraMove, a camera set, enabled and not paused); the skeleton pass.
// Late update: wait for the worker; ManualLateUpdate of the updated skeletons; every position
// follower's Execute, then every UI follower's DoFollower; kept-scale UI; every 4th frame the
// near-camera switching of WaitActiveSkeletons.
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "core/sharedarray/LuaArrAccess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/engine/UiObject.h"
#include "platform/packages/camera2d/CameraCore2D.h"
#include "platform/packages/skeletal/AnimatorDrivenSkeleton.h"
#include "platform/packages/skeletal/ManualSkeletonPass.h"
#include "presentation/motion/FSTransformComponent.h"

namespace Vantor {

class SmoothMotionDriver : public Engine::Behaviour {
public:
    using Skeleton = Engine::Skeletal::AnimatorDrivenSkeleton;

    static inline float AccelerationThreshold = 0.04f;  // budget above which catch-up starts (s)
    static inline float AccelerationTime = 10;          // divisor of the excess budget
    // The budget never holds more than the components' rings can show.
    static float MaxBudget();

    std::function<void()> LuaFixedUpdate;
    std::function<void()> LuaUpdate;
    std::shared_ptr<LuaArrAccess> ReceiveArrAccess;
    float CameraMargin = 1200;  // pixels; / 100 for world units
    bool cameraMove = true;
    float UpdateDeltaTime = 0;
    float _fixedUpdateTotalTime = 0;
    float _currAcceleration = 0;

    std::shared_ptr<Engine::Camera2D::CameraCore2D> Camera2D() const;
    // Switches the camera to manual updating (null: none).
    void SetCamera2D(const std::shared_ptr<Engine::Camera2D::CameraCore2D>& camera);

    // One fight frame of records from ReceiveArrAccess (the budget grows by a fight frame
    // whether or not records are there). Reading stops at the batch's end (-1) or when the
    // view has nothing more to read.
    void ReadFSTransformData();
    void UpdateFixedUpdateTime();
    void AddFSTransformComponent(const std::shared_ptr<Quendal::FSTransformComponent>& component);
    void RemoveFSTransformComponent(const Quendal::FSTransformComponent& component);
    size_t componentCount() const { return _fsTransformComponents.size(); }
    size_t parkedCount() const { return _entityTransformDataDict.size(); }

    void AddManualUpdateSkeletons(Engine::SceneObject& go);
    bool AddSkeletonsToWaitActive(Engine::SceneObject& go);
    bool CheckInCamera(const Engine::Transform& t) const;
    void AddUIToKeepScale(const std::shared_ptr<Engine::UiObject>& ui);
    void RemoveUIToKeepScale(const std::shared_ptr<Engine::UiObject>& ui);

    void Update1();
    void Update2();

    // Catch-up, with dt the unscaled frame time.
    void SetInterpolationFactor(float dt);

    // The manual list; currentUpdateSkeleton names the skeleton the next pass starts from (when
    // it is still in the list), and is cleared after each pass.
    std::list<std::weak_ptr<Skeleton>> ManualUpdateSkeletonList;
    std::weak_ptr<Skeleton> currentUpdateSkeleton;
    std::vector<std::weak_ptr<Skeleton>> WaitActiveSkeletons;
    std::vector<std::shared_ptr<Skeleton>> UpdatedSkeletonList;
    const std::vector<std::string>& staleSkeletons() const { return _skeletonTask.staleSkeletons(); }

    // Test hook of the skeleton worker.
    std::function<void(Skeleton&)>& beforeEachOnWorker() { return _skeletonTask.beforeEachOnWorker; }

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void SkeletonPass();
    void FinishSkeletons();
    void WalkFollowers();
    void KeepScale();
    void CullSkeletons();
    static bool InRect(const Engine::Camera2D::CameraCore2D& cam, float margin, Engine::Vector3 p);

    std::weak_ptr<Engine::Camera2D::CameraCore2D> _camera2D;
    std::map<int, std::weak_ptr<Quendal::FSTransformComponent>> _fsTransformComponents;
    std::map<int, Quendal::TransformData> _entityTransformDataDict;
    std::vector<std::weak_ptr<Engine::UiObject>> _keepScaleArr;
    Engine::Skeletal::ManualSkeletonPass _skeletonTask;
    bool _skeletonTaskRunning = false;
};

}  // namespace Vantor
