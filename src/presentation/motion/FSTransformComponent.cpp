/*
 * Buffers poses in a ring and shows them smoothly between their arrivals. Setup rents the ring and
 * registers with the driver; SetTarget then writes at the write index, while InterpolatedUpdate
 * moves the read index after it and blends the pose at the read index with the one that follows.
 * Equal indexes mean there is nothing newer to show. ForceUpdate skips the blending and is how the
 * first pose after setup or enabling gets on screen. The ring comes from a shared pool and goes
 * back to it on destruction.
 */
#include "presentation/motion/FSTransformComponent.h"

#include "core/helpers/SharedArrayPool.h"
#include "core/scene/SceneNodeExtension.h"
#include "fight/quendal/QnRaycastHit2D.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/SceneObject.h"
#include "presentation/motion/SmoothMotionDriver.h"

namespace Quendal {

namespace {
void ResetStatics() {
    FSTransformComponent::BuffSize = 32;
    FSTransformComponent::FixedStepTime = 0.04f;
}
const Engine::ResetRegistry::Join kResetJoin("FSTransformComponent", Engine::ResetRegistry::Stage::System, &ResetStatics);
const SceneNodeExtension::SwitchedKind kSwitched(SceneNodeExtension::SwitchStage::FSTransform,
                                                 [](Engine::Component& c) {
                                                     return dynamic_cast<FSTransformComponent*>(&c) != nullptr;
                                                 });
// Lets a query hit made with a scene object take the object's transform component.
struct HitSeamJoin {
    HitSeamJoin() {
        TransformComponentSeam::find = [](const Engine::SceneObject& object) {
            return object.FindComponent<FSTransformComponent>();
        };
        TransformComponentSeam::asBehaviour = [](const std::shared_ptr<FSTransformComponent>& c) {
            return std::shared_ptr<Engine::Behaviour>(c);
        };
    }
};
const HitSeamJoin kHitSeam;
}  // namespace

FSTransformComponent::~FSTransformComponent() { GiveBackRing(); }

// A BuffSize of 1 gives 2 and 5000 gives 1024. In a ring of one slot the write index could never
// leave the read index, so no pose would count as readable.
int FSTransformComponent::RingLengthToRent() {
    if (BuffSize < 2) return 2;
    return BuffSize > kMaxBuffSize ? kMaxBuffSize : BuffSize;
}

void FSTransformComponent::GiveBackRing() {
    if (!_lastTransforms.empty()) SharedArrayPool<TransformData>::Shared().Return(std::move(_lastTransforms));
    // The cleared ring marks the component as not set up and makes a second call harmless, as
    // happens when OnDestroy is followed by the destructor.
    _lastTransforms.clear();
}

std::shared_ptr<Engine::Transform> FSTransformComponent::Own() {
    auto t = mTransform.lock();
    return t && t->IsAlive() ? t : transform();
}

void FSTransformComponent::Setup(int entityId, const std::shared_ptr<Vantor::SmoothMotionDriver>& driver) {
    // A ring already held is kept on a repeated Setup, so a changed BuffSize takes effect with the
    // next rental.
    if (_lastTransforms.empty()) {
        mTransform = transform();
        int length = RingLengthToRent();
        _lastTransforms = SharedArrayPool<TransformData>::Shared().Rent(static_cast<size_t>(length));
        _lastTransforms.resize(static_cast<size_t>(length));
    }
    // Must come before EntityId changes, because the old driver finds its entry by that id.
    if (auto old = _motionDriver.lock(); old && old != driver) old->RemoveFSTransformComponent(*this);
    EntityId = entityId;
    _motionDriver = driver;
    SetEnabled(true);
    _writeTransformIndex = _readTransformIndex = 0;
    _updateTime = 0;
    _isInitTransformData = _hasTransformData = false;
    // Registration comes last: the driver may call SetTarget from inside it, which needs the ring
    // and would have its flags wiped by the resets above.
    if (driver) driver->AddFSTransformComponent(std::static_pointer_cast<FSTransformComponent>(shared_from_this()));
}

int FSTransformComponent::NewTransformIndex() const {
    int n = ringLength();
    if (n == 0) return 0;
    int i = _writeTransformIndex + 1;
    return i >= n ? 0 : i;
}

int FSTransformComponent::NextReadTransformIndex() const {
    int n = ringLength();
    if (n == 0) return 0;
    int i = _readTransformIndex + 1;
    return i >= n ? 0 : i;
}

// With a ring of 32, write index 1 and read index 30, the difference is -29 and the result 3.
int FSTransformComponent::HowManyCanRead() const {
    int d = _writeTransformIndex - _readTransformIndex;
    return d < 0 ? d + ringLength() : d;
}

void FSTransformComponent::SetTarget(const TransformData& data) {
    if (_lastTransforms.empty()) return;  // not set up
    _writeTransformIndex = NewTransformIndex();
    _lastTransforms[static_cast<size_t>(_writeTransformIndex)] = data;
    _hasTransformData = true;
    // While disabled, poses are just stored; OnEnable later snaps to the newest of them.
    if (enabled() && !_isInitTransformData) ForceUpdate();
}

void FSTransformComponent::ForceUpdate() {
    if (!_hasTransformData || _lastTransforms.empty()) return;
    // Copied by value, since the loop below overwrites the slot it comes from.
    const TransformData pose = _lastTransforms[static_cast<size_t>(_writeTransformIndex)];
    auto own = Own();
    own->SetLocalPosition(pose.position);
    own->SetLocalRotation(pose.rotation);
    own->SetLocalScale(pose.scale);
    // With the same pose in each slot, the next blend starts from the pose on screen instead of an
    // old one.
    for (auto& slot : _lastTransforms) slot = pose;
    _writeTransformIndex = _readTransformIndex = 0;
    _updateTime = 0;
    _isInitTransformData = true;
}

void FSTransformComponent::InterpolatedUpdate() {
    auto driver = _motionDriver.lock();
    InterpolatedUpdate(driver ? driver->UpdateDeltaTime : 0);
}

void FSTransformComponent::InterpolatedUpdate(float deltaTime) {
    if (HowManyCanRead() == 0) return;
    int n = ringLength();
    int next = NextReadTransformIndex();
    _updateTime += deltaTime;
    float step = FixedStepTime;
    if (next == _writeTransformIndex) {
        // No newer pose is waiting, so time stops at one step and the newest pose is held. Without
        // the cap the surplus would make the following poses rush past.
        if (_updateTime > step) _updateTime = step;
    } else {
        // Bounded by the ring: at most n - 1 poses are passed in one frame.
        for (int passed = 0; _updateTime >= step && next != _writeTransformIndex && passed < n; ++passed) {
            _readTransformIndex = next;
            next = NextReadTransformIndex();
            _updateTime -= step;
        }
    }
    // A zero or negative fight frame shows the newer pose.
    float t = step > 0 ? _updateTime / step : 1;
    // Written as a negation so that a NaN also becomes 0.
    if (!(t > 0)) t = 0;
    else if (t > 1) t = 1;
    Apply(_lastTransforms[static_cast<size_t>(_readTransformIndex)], _lastTransforms[static_cast<size_t>(next)], t);
}

void FSTransformComponent::Apply(const TransformData& from, const TransformData& to, float t) {
    auto own = Own();
    if (FollowPosition) own->SetLocalPosition(from.position + (to.position - from.position) * t);
    // The shorter way round: 359 degrees to 1 degree turns by 2.
    if (FollowRotation) own->SetLocalRotation(Engine::Quaternion::Slerp(from.rotation, to.rotation, t));
    // The scale is not blended: a turn from 1 to -1 would pass through 0 and flatten the object
    // halfway.
    if (FollowDirection) own->SetLocalScale(to.scale);
}

void FSTransformComponent::OnEnable() { ForceUpdate(); }

// Lets the first pose after enabling snap, instead of gliding in from where the object was hidden.
void FSTransformComponent::OnDisable() { _isInitTransformData = false; }

void FSTransformComponent::OnDestroy() {
    if (auto driver = _motionDriver.lock()) driver->RemoveFSTransformComponent(*this);
    GiveBackRing();
}

}  // namespace Quendal
