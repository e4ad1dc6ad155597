/*
 * Paces the fight's render side: it turns pose records from a shared array into targets for the
 * transform components and advances those at a speed that follows the fight. Each read adds one
 * fight frame to a time budget, each Update spends from it, and a growing surplus makes the
 * playback run faster. Update runs the script, the interpolation, the camera and the start of the
 * skeleton pass in that order; LateUpdate finishes the pass, then moves followers, rescales UI and
 * culls skeletons. Components, skeletons and the camera are held weakly, so dead ones are skipped
 * or dropped on the way.
 */
#include "presentation/motion/SmoothMotionDriver.h"

#include <algorithm>
#include <cmath>

#include "core/scene/SceneNodeExtension.h"
#include "core/sharedarray/LuaArrAccessExtension.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "presentation/view/CameraViewExtensions.h"
#include "presentation/view/PositionFollower.h"
#include "presentation/view/UIFollower.h"

namespace Vantor {

using Engine::Camera2D::CameraCore2D;
using Quendal::FSTransformComponent;
using Quendal::TransformData;
using Ext = LuaArrAccessExtension;

namespace {
constexpr float kFightFrame = 0.04f;

void ResetStatics() {
    SmoothMotionDriver::AccelerationThreshold = 0.04f;
    SmoothMotionDriver::AccelerationTime = 10;
}
const Engine::ResetRegistry::Join kResetJoin("SmoothMotionDriver", Engine::ResetRegistry::Stage::System, &ResetStatics);
constexpr double kRawScale = 1.0 / 4294967296.0;  // 2^-32

// Turns a number with 32 fraction bits into a float: 6442450944 becomes 1.5.
float Raw(int64_t v) { return static_cast<float>(v) * static_cast<float>(kRawScale); }

template <class T>
std::shared_ptr<T> Live(const std::weak_ptr<T>& w) {
    // An object can be destroyed while something still holds a pointer to it, so a successful lock
    // alone is not enough.
    auto p = w.lock();
    return p && p->IsAlive() ? p : nullptr;
}

// The state machine a skeleton follows: its translator's, else the one on its object.
std::shared_ptr<Engine::Animator> MachineOf(const Engine::Skeletal::AnimatorDrivenSkeleton& s) {
    if (const auto* t = s.translator())
        if (auto a = t->animator()) return a;
    return s.sceneObject()->FindComponent<Engine::Animator>();
}
}  // namespace

// The budget is held to what a ring can store: 32 poses of 0.04 give 1.28 seconds. A FixedStepTime
// of zero or less falls back to the constant, which keeps the limit above zero.
float SmoothMotionDriver::MaxBudget() {
    float step = FSTransformComponent::FixedStepTime > 0 ? FSTransformComponent::FixedStepTime : kFightFrame;
    return static_cast<float>(FSTransformComponent::RingLengthToRent()) * step;
}

std::shared_ptr<CameraCore2D> SmoothMotionDriver::Camera2D() const { return Live(_camera2D); }

void SmoothMotionDriver::SetCamera2D(const std::shared_ptr<CameraCore2D>& camera) {
    _camera2D = camera;
    // Update moves the camera by UpdateDeltaTime, so it must not also move itself.
    if (camera) camera->UpdateMode = Engine::Camera2D::UpdateType::ManualUpdate;
}

void SmoothMotionDriver::UpdateFixedUpdateTime() {
    _fixedUpdateTotalTime = std::min(_fixedUpdateTotalTime + kFightFrame, MaxBudget());
}

// Counts as one fight frame per call, even when there is no valid array to read. A record is an id
// followed by five raw numbers: x, y, scale x, scale y and the angle about z.
void SmoothMotionDriver::ReadFSTransformData() {
    UpdateFixedUpdateTime();
    auto view = ReceiveArrAccess;
    if (!view || !view->IsValid()) return;
    while (Ext::HowManyCanRead(*view) > 0) {
        int32_t id = Ext::ReadInt(*view);
        // An id of -1 ends the batch, leaving whatever follows it unread.
        if (id == -1) return;
        if (Ext::HowManyCanRead(*view) < 5) {
            Engine::PlatformLog::Warning("a transform record was cut short");
            return;
        }
        float x = Raw(Ext::ReadLong(*view));
        float y = Raw(Ext::ReadLong(*view));
        float sx = Raw(Ext::ReadLong(*view));
        float sy = Raw(Ext::ReadLong(*view));
        float angle = Raw(Ext::ReadLong(*view));
        TransformData pose{{x, y, 0}, Engine::Quaternion::Euler(0, 0, angle), {sx, sy, 1}};
        auto it = _fsTransformComponents.find(id);
        std::shared_ptr<FSTransformComponent> c = it == _fsTransformComponents.end() ? nullptr : Live(it->second);
        // A pose for an entity without a live component is parked by id. A later one replaces it,
        // so the component starts from the newest.
        if (c) c->SetTarget(pose);
        else _entityTransformDataDict[id] = pose;
    }
}

void SmoothMotionDriver::AddFSTransformComponent(const std::shared_ptr<FSTransformComponent>& component) {
    if (!component) return;
    int id = component->EntityId;
    if (id == 0) Engine::PlatformLog::Error("EntityId == 0");
    auto it = _fsTransformComponents.find(id);
    // A live component keeps its id and the newcomer is not registered; an entry whose component
    // has died is replaced.
    if (it != _fsTransformComponents.end() && Live(it->second)) return;
    _fsTransformComponents[id] = component;
    auto parked = _entityTransformDataDict.find(id);
    if (parked != _entityTransformDataDict.end()) {
        TransformData pose = parked->second;
        // Erased before delivery, so a parked pose is handed out once.
        _entityTransformDataDict.erase(parked);
        component->SetTarget(pose);
    }
}

void SmoothMotionDriver::RemoveFSTransformComponent(const FSTransformComponent& component) {
    auto it = _fsTransformComponents.find(component.EntityId);
    if (it == _fsTransformComponents.end()) return;
    auto held = it->second.lock();
    // Another live component registered under the same id keeps its entry; an expired entry is
    // dropped as well.
    if (!held || held.get() == &component) _fsTransformComponents.erase(it);
}

void SmoothMotionDriver::SetInterpolationFactor(float dt) {
    float lag = _fixedUpdateTotalTime - dt;
    if (lag > AccelerationThreshold) _currAcceleration = AccelerationTime > 0 ? lag / AccelerationTime : lag;
    else if (lag < 0.01f) _currAcceleration = 0;
    UpdateDeltaTime = dt + _currAcceleration;
    _fixedUpdateTotalTime = std::max(_fixedUpdateTotalTime - UpdateDeltaTime, 0.0f);
}

// ---- skeletons

void SmoothMotionDriver::AddManualUpdateSkeletons(Engine::SceneObject& go) {
    for (auto& s : go.FindComponentsBelow<Skeleton>(true)) {
        // Set even for skeletons already listed; the check below just prevents a second entry,
        // which would update one twice per pass.
        s->isManual = true;
        bool present = std::any_of(ManualUpdateSkeletonList.begin(), ManualUpdateSkeletonList.end(),
                                   [&](const std::weak_ptr<Skeleton>& w) { return w.lock() == s; });
        if (!present) ManualUpdateSkeletonList.push_back(s);
    }
}

// The first visibility is judged by the position of go for all skeletons below it, while
// CullSkeletons later uses each skeleton's own position. Without a camera the result is false, so
// new skeletons start disabled.
bool SmoothMotionDriver::AddSkeletonsToWaitActive(Engine::SceneObject& go) {
    bool inside = CheckInCamera(*go.transform());
    for (auto& s : go.FindComponentsBelow<Skeleton>(true)) {
        bool present = std::any_of(WaitActiveSkeletons.begin(), WaitActiveSkeletons.end(),
                                   [&](const std::weak_ptr<Skeleton>& w) { return w.lock() == s; });
        // Skeletons already listed keep their state and are left to CullSkeletons.
        if (present) continue;
        WaitActiveSkeletons.push_back(s);
        s->SetEnabled(inside);
        if (!inside)
            if (auto m = MachineOf(*s)) m->SetEnabled(false);
    }
    return inside;
}

// The margin widens the view on each side, edges included: a view 20 wide, margin 2 and centre 5
// accept x from -7 to 17.
bool SmoothMotionDriver::InRect(const CameraCore2D& cam, float margin, Engine::Vector3 p) {
    Engine::Vector2 view = cam.ScreenSizeInWorldCoordinates();
    auto c = cam.transform()->position();
    float hw = view.x * 0.5f + margin, hh = view.y * 0.5f + margin;
    return p.x >= c.x - hw && p.x <= c.x + hw && p.y >= c.y - hh && p.y <= c.y + hh;
}

bool SmoothMotionDriver::CheckInCamera(const Engine::Transform& t) const {
    auto cam = Camera2D();
    if (!cam) return false;
    return InRect(*cam, CameraMargin / 100, t.position());
}

void SmoothMotionDriver::SkeletonPass() {
    FinishSkeletons();  // a pass still pending (Update2 twice in a frame) is finished first
    auto start = ManualUpdateSkeletonList.begin();
    // When set, the pass begins at this skeleton and leaves out those listed before it. It is
    // cleared below, so it holds for one pass.
    if (auto from = currentUpdateSkeleton.lock()) {
        auto it = std::find_if(ManualUpdateSkeletonList.begin(), ManualUpdateSkeletonList.end(),
                               [&](const std::weak_ptr<Skeleton>& w) { return w.lock() == from; });
        if (it != ManualUpdateSkeletonList.end()) start = it;
    }
    UpdatedSkeletonList.clear();
    for (auto it = start; it != ManualUpdateSkeletonList.end();) {
        auto s = Live(*it);
        if (!s) {
            it = ManualUpdateSkeletonList.erase(it);
            continue;
        }
        if (s->enabledInScene()) UpdatedSkeletonList.push_back(s);
        ++it;
    }
    currentUpdateSkeleton.reset();
    if (UpdatedSkeletonList.empty()) return;
    _skeletonTask.Update(UpdatedSkeletonList);
    // Set just when a pass was really started, so FinishSkeletons has no LateUpdate to run after
    // an empty one.
    _skeletonTaskRunning = true;
}

void SmoothMotionDriver::FinishSkeletons() {
    if (!_skeletonTaskRunning) return;
    // Cleared first, so that further calls do nothing until the next pass starts.
    _skeletonTaskRunning = false;
    _skeletonTask.LateUpdate();
    UpdatedSkeletonList.clear();
}

void SmoothMotionDriver::CullSkeletons() {
    auto cam = Camera2D();
    if (!cam) return;
    float margin = CameraMargin / 100;
    // Walked from the back, so erasing an entry does not shift those still to be visited.
    for (size_t i = WaitActiveSkeletons.size(); i-- > 0;) {
        auto s = Live(WaitActiveSkeletons[i]);
        if (!s) {
            WaitActiveSkeletons.erase(WaitActiveSkeletons.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        bool inside = InRect(*cam, margin, s->transform()->position());
        if (inside && !s->enabled()) {
            s->SetEnabled(true);
            // The state machine is enabled again too, because AddSkeletonsToWaitActive may have
            // switched it off.
            if (auto m = MachineOf(*s)) m->SetEnabled(true);
        } else if (!inside && s->enabled()) {
            s->SetEnabled(false);
        }
    }
}

// ---- UI

void SmoothMotionDriver::AddUIToKeepScale(const std::shared_ptr<Engine::UiObject>& ui) {
    if (!ui) return;
    for (auto& w : _keepScaleArr)
        if (w.lock() == ui) return;
    _keepScaleArr.push_back(ui);
}

void SmoothMotionDriver::RemoveUIToKeepScale(const std::shared_ptr<Engine::UiObject>& ui) {
    // Expired entries lock to null, so passing null removes exactly those.
    std::erase_if(_keepScaleArr, [&](const std::weak_ptr<Engine::UiObject>& w) { return w.lock() == ui; });
}

void SmoothMotionDriver::KeepScale() {
    auto cam = Camera2D();
    if (!cam) return;
    float scale = CameraViewExtensions::GetViewScale(*cam);
    for (size_t i = _keepScaleArr.size(); i-- > 0;) {
        auto ui = _keepScaleArr[i].lock();
        if (!ui || ui->isDisposed()) {
            _keepScaleArr.erase(_keepScaleArr.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Written every frame, so a scale set elsewhere on a listed object does not last.
        ui->scaleX = ui->scaleY = scale;
    }
}

void SmoothMotionDriver::WalkFollowers() {
    // By index over the live lists: a follower destroyed without being disabled is skipped.
    auto& all = PositionFollower::AllObjects();
    for (size_t i = 0; i < all.size(); ++i)
        if (auto f = Live(all[i])) f->Execute();
    auto& ui = UIFollower::All();
    for (size_t i = 0; i < ui.size(); ++i)
        if (auto f = Live(ui[i])) f->DoFollower();
}

// ---- frame

void SmoothMotionDriver::Update1() {
    if (LuaUpdate) LuaUpdate();
}

void SmoothMotionDriver::Update2() { SkeletonPass(); }

void SmoothMotionDriver::Start() { _fixedUpdateTotalTime = 0; }

void SmoothMotionDriver::FixedUpdate() {
    if (LuaFixedUpdate) LuaFixedUpdate();
}

void SmoothMotionDriver::Update() {
    // The script runs first, so poses it reads here already count in the budget and the
    // interpolation of this frame.
    if (LuaUpdate) LuaUpdate();
    SetInterpolationFactor(Engine::Time::unscaledFrameTime());
    for (auto& [id, w] : _fsTransformComponents) {
        auto c = w.lock();
        // Disabled components are passed over; they go on collecting poses and snap to the newest
        // when enabled.
        if (c && c->IsAlive() && c->enabled()) c->InterpolatedUpdate(UpdateDeltaTime);
    }
    if (cameraMove)
        if (auto cam = Camera2D(); cam && !cam->isPause && cam->enabled()) cam->Move(UpdateDeltaTime);
    SkeletonPass();
}

void SmoothMotionDriver::LateUpdate() {
    // Comes before the followers, so they run after the skeletons have been finished.
    FinishSkeletons();
    WalkFollowers();
    KeepScale();
    // Culling runs on every fourth frame, so a skeleton may change state up to three frames after
    // crossing the edge.
    if (Engine::Time::frameCount() % 4 == 0) CullSkeletons();
}

void SmoothMotionDriver::OnDestroy() {
    // A pass already started still gets its LateUpdate before the driver goes away.
    FinishSkeletons();
    for (auto& [id, w] : _fsTransformComponents)
        if (auto c = w.lock()) c->_motionDriver.reset();
    _fsTransformComponents.clear();
}

}  // namespace Vantor
