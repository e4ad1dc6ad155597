// The pooling members of SceneNodeExtension: switching an object's animated and simulated parts,
// parking it in its pool and taking it out again.
#include <array>
#include <vector>

#include "core/behaviour/LuaBehaviour.h"
#include "core/scene/SceneNodeExtension.h"
#include "platform/packages/skeletal/AnimatorDrivenSkeleton.h"
#include "platform/packages/skeletal/BoneFollower.h"
#include "platform/packages/skeletal/RenderSeparator.h"

using Engine::Behaviour;
using Engine::SceneObject;

ScratchList<std::shared_ptr<Engine::ParticleSystem>> SceneNodeExtension::particleSystems;
// Gathers behaviours of every kind; SwitchJoined and HasJoined pick theirs out with the kind
// tests.
ScratchList<std::shared_ptr<Engine::Behaviour>> SceneNodeExtension::behaviours;

namespace {
using Stage = SceneNodeExtension::SwitchStage;
// Has to match the number of SwitchStage values, since a stage is cast straight to an index into
// the array.
constexpr size_t kStages = 3;

std::array<std::vector<SceneNodeExtension::KindTest>, kStages>& Kinds() {
    // Built on first use, so that static SwitchedKind objects in other files can join in whatever
    // order they are initialized. It is never deleted and so stays usable during shutdown.
    static auto* kinds = new std::array<std::vector<SceneNodeExtension::KindTest>, kStages>;
    return *kinds;
}

template <class T>
void SwitchEnabled(SceneObject& go, bool includeInactive, bool value, ScratchList<std::shared_ptr<T>>& list) {
    // Held through the loop as well: if SetEnabled leads to another walk of this kind, that walk
    // cannot overwrite the entries still being visited.
    typename ScratchList<std::shared_ptr<T>>::Lease lease(list);
    go.FindComponentsBelow(includeInactive, lease.items());
    for (auto& c : lease.items()) c->SetEnabled(value);
}

// The behaviours below of the kinds that joined at the stage.
void SwitchJoined(SceneObject& go, Stage stage, bool includeInactive, bool value) {
    const auto& tests = Kinds()[static_cast<size_t>(stage)];
    if (tests.empty()) return;
    ScratchList<std::shared_ptr<Behaviour>>::Lease lease(SceneNodeExtension::behaviours);
    go.FindComponentsBelow(includeInactive, lease.items());
    for (auto& b : lease.items())
        for (auto test : tests)
            if (test(*b)) {
                b->SetEnabled(value);
                // One match is enough, so a behaviour that passes two tests is still switched
                // once.
                break;
            }
}

bool HasJoined(SceneObject& go, Stage stage) {
    const auto& tests = Kinds()[static_cast<size_t>(stage)];
    ScratchList<std::shared_ptr<Behaviour>>::Lease lease(SceneNodeExtension::behaviours);
    go.FindComponentsBelow(true, lease.items());
    for (auto& b : lease.items())
        for (auto test : tests)
            if (test(*b)) return true;
    return false;
}

ScratchList<std::shared_ptr<Engine::Skeletal::AnimatorDrivenSkeleton>> g_skeletons;
ScratchList<std::shared_ptr<LuaBehaviour>> g_luaBehaviours;
}  // namespace

// Only the test is stored, not this object, and nothing removes it again, so a kind stays joined
// until the program ends.
SceneNodeExtension::SwitchedKind::SwitchedKind(SwitchStage stage, KindTest test) {
    Kinds()[static_cast<size_t>(stage)].push_back(test);
}

void SceneNodeExtension::EnableAnimators(SceneObject& go, bool value) {
    SwitchEnabled(go, true, value, animators);
    SwitchEnabled(go, true, value, g_skeletons);
    SwitchEnabled(go, true, value, g_luaBehaviours);
    SwitchJoined(go, Stage::FSTransform, true, value);
    {
        ScratchList<std::shared_ptr<Engine::ParticleSystem>>::Lease lease(particleSystems);
        go.FindComponentsBelow(true, lease.items());
        for (auto& p : lease.items()) {
            if (value) p->Play(true);
            else p->Stop(true, true);
        }
    }
    SwitchEnabled(go, false, value, trailRenderers);
    SwitchJoined(go, Stage::RegionFollower, false, value);
    {
        ScratchList<std::shared_ptr<Engine::Renderer>>::Lease lease(renderers);
        go.FindComponentsBelow(false, lease.items());
        // A renderer beside a separator keeps its enabled state in both directions. Only its own
        // object is asked, not parents or children.
        for (auto& r : lease.items())
            if (!r->sceneObject()->FindComponent<Engine::Skeletal::RenderSeparator>()) r->SetEnabled(value);
    }
    SwitchJoined(go, Stage::EffectFollower, false, value);
    SwitchEnabled(go, false, value, colliders);
}

void SceneNodeExtension::ReturnGameObj(SceneObject& go, Engine::Transform* parent) {
    ClearTrails(go);
    // Comes before the move, so that trails no longer emit when the object jumps away.
    EnableAnimators(go, false);
    auto t = go.transform();
    auto p = t->position();
    t->SetPosition({-10000, -10000, p.z});
    // The local pose is kept, so the far position becomes an offset from the parent: a root object
    // parked at (-10000, -10000, 5) under an unrotated, unscaled parent at (100, 0, 0) ends at
    // (-9900, -10000, 5).
    t->SetParent(parent, false);
}

void SceneNodeExtension::GetGameObj(SceneObject& go) {
    // Has to precede EnableAnimators, whose later stages visit only active objects. This sets the
    // object's own flag; under an inactive parent those stages would still pass it over.
    if (!go.activeOwn()) go.SetActive(true);
    SetAllLayer(go, LayerNamed("Map"));
    // Undoes the parking offset relative to the current parent, and clears z as well, which
    // ReturnGameObj had kept.
    go.transform()->SetLocalPosition({0, 0, 0});
    EnableAnimators(go, true);
}

bool SceneNodeExtension::HasRegionFollow(SceneObject& go) { return HasJoined(go, Stage::RegionFollower); }

bool SceneNodeExtension::HasBoneFollow(SceneObject& go) {
    return go.FindComponentBelow<Engine::Skeletal::BoneFollower>(true) != nullptr;
}
