#pragma once
// Shows one fight entity: keeps a ring of the poses the fight sent for it and, driven by the
// motion driver once per frame, moves its own transform between the two poses around the
// time shown, one fight frame (FixedStepTime) apart. Main thread only.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Transform.h"

namespace Vantor {
class SmoothMotionDriver;
}

namespace Quendal {

struct TransformData {
    Engine::Vector3 position;
    Engine::Quaternion rotation;
    Engine::Vector3 scale{1, 1, 1};
};

class FSTransformComponent : public Engine::Behaviour {
public:
    ~FSTransformComponent() override;

    static inline int BuffSize = 32;            // read when a ring is rented, held to [2, kMaxBuffSize]
    static constexpr int kMaxBuffSize = 1024;
    static int RingLengthToRent();
    static inline float FixedStepTime = 0.04f;  // one fight frame, seconds

    bool FollowPosition = true;
    bool FollowRotation = true;
    bool FollowDirection = true;  // applies the scale, which carries the facing
    std::weak_ptr<Engine::Transform> RotationTransform;
    int EntityId = -1;
    std::weak_ptr<Engine::Transform> mTransform;
    std::weak_ptr<Vantor::SmoothMotionDriver> _motionDriver;

    std::vector<TransformData> _lastTransforms;
    int _writeTransformIndex = 0;
    int _readTransformIndex = 0;
    float _updateTime = 0;
    bool _isInitTransformData = false;
    bool _hasTransformData = false;

    // Takes the entity and registers with the driver (which may deliver a parked pose at once).
    void Setup(int entityId, const std::shared_ptr<Vantor::SmoothMotionDriver>& driver);
    // Stores the next pose; the first one after setup or enabling snaps.
    void SetTarget(const TransformData& data);
    // Snaps to the newest pose and fills the ring with it.
    void ForceUpdate();
    // One frame of the driver: advances by the driver's UpdateDeltaTime and interpolates.
    void InterpolatedUpdate();
    // The same with the frame time given (no driver needed).
    void InterpolatedUpdate(float deltaTime);
    int HowManyCanRead() const;
    // The index after the write index, wrapping at the ring's end.
    int NewTransformIndex() const;
    // The index after the read index, wrapping at the ring's end.
    int NextReadTransformIndex() const;
    int ringLength() const { return static_cast<int>(_lastTransforms.size()); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Engine::Transform> Own();
    void Apply(const TransformData& from, const TransformData& to, float t);
    void GiveBackRing();
};

}  // namespace Quendal
