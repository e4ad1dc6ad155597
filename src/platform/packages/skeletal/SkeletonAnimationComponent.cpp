/*
 * Drives a skeleton with its animation state, and through it the child skeletons attached to its
 * slots. Each frame Update advances the times, applies the animations, computes the bones and then
 * lets the children compute theirs; LateUpdate follows with the render step. Children, slot nodes
 * and the separator are held by weak pointers, so each use checks that they still live. A changed
 * draw order is noted in a flag on the skeleton and turned into sorting orders during Update.
 */
#include "platform/packages/skeletal/SkeletonAnimationComponent.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/packages/skeletal/BoneUpdate.h"

namespace Engine::Skeletal {

// Null data is allowed and leaves the component without a skeleton, so valid-guarded updates do
// nothing. OnRebuild fires in that case too.
void SkeletonAnimationComponent::SetSkeletonData(std::shared_ptr<const SkeletonData> data) {
    CheckAlive();
    if (_skeleton) _skeleton->CheckNotBusy();
    _data = std::move(data);
    _skeleton = _data ? std::make_unique<Skeleton>(_data) : nullptr;
    _state = _data ? std::make_unique<AnimationState>() : nullptr;
    // These pointers led into the slots of the skeleton just replaced.
    _separatorSlots.clear();
    if (_skeleton) {
        // Gives the bones usable world transforms before the first Update. The flag below makes
        // that Update sort slot nodes registered before the data arrived.
        _skeleton->ComputeWorld();
        _skeleton->drawOrderChanged = !_slotNodeList.empty();
    }
    OnRebuild.Invoke();
}

Skeleton& SkeletonAnimationComponent::skeleton() const {
    if (!_skeleton) throw std::logic_error("the skeleton component '" + name() + "' has no skeleton data");
    return *_skeleton;
}

AnimationState& SkeletonAnimationComponent::state() const {
    if (!_state) throw std::logic_error("the skeleton component '" + name() + "' has no skeleton data");
    return *_state;
}

// A slot animation is advanced by its parent, so its own frame update must not advance it a second
// time.
void SkeletonAnimationComponent::Update() {
    if (!isSlotAnim) Update(Time::deltaTime());
}

void SkeletonAnimationComponent::Update(float delta) {
    if (!valid()) return;
    float d = delta * timeScale;
    // The snapshot holds strong pointers, so a hook that removes or releases a child cannot
    // disturb the two loops below.
    auto children = slotAnims();
    // Children get the already scaled delta and apply their own timeScale on top: with delta 0.1,
    // 0.5 here and 2 on the child, the child advances by 0.1.
    for (const auto& c : children) c->UpdateState(d);
    _skeleton->Update(d);
    _state->Update(d);
    _state->Apply(*_skeleton);
    auto me = self();
    ComputeWorldWithHooks(*_skeleton, UpdateLocal, UpdateWorld, me);
    // Runs after this skeleton's bones are computed, so hooks on the children can read this
    // frame's positions.
    for (const auto& c : children) c->UpdateSkeletonTransform();
    // Without slot nodes the flag stays set, so the change is not lost if a node is registered
    // later.
    if (_skeleton->drawOrderChanged && !_slotNodeList.empty()) {
        _skeleton->drawOrderChanged = false;
        UpdateSlotNodeOrder();
    }
    if (UpdateComplete) UpdateComplete.Invoke(me);
}

// Attached children are disabled, so their late update is called from here. The recursion ends
// because AddSlotAnim refuses cycles.
void SkeletonAnimationComponent::LateUpdate() {
    RendererLateUpdate();
    for (const auto& c : slotAnims()) c->LateUpdate();
}

// Expired and destroyed children are skipped but not removed from the stored list.
std::vector<std::shared_ptr<SkeletonAnimationComponent>> SkeletonAnimationComponent::slotAnims() const {
    std::vector<std::shared_ptr<SkeletonAnimationComponent>> out;
    for (const auto& w : _slotAnimList)
        if (auto c = w.lock(); c && c->IsAlive()) out.push_back(c);
    return out;
}

void SkeletonAnimationComponent::AddSlotAnim(const std::shared_ptr<SkeletonAnimationComponent>& child) {
    CheckAlive();
    if (!child) throw std::invalid_argument("AddSlotAnim: no skeleton component given");
    // Refuse a child that reaches this one through its own slot animations.
    std::vector<std::shared_ptr<SkeletonAnimationComponent>> walk{child};
    // Walks everything the child drives, breadth first. If A already drives B, then
    // B.AddSlotAnim(A) starts at A, reaches B and throws before anything is changed; adding a
    // component to itself fails on the first step. The size limit bounds the walk.
    for (size_t i = 0; i < walk.size() && walk.size() < 100000; ++i) {
        if (walk[i].get() == this)
            throw std::invalid_argument("AddSlotAnim: '" + child->name() + "' would drive '" + name() + "' in a cycle");
        for (const auto& c : walk[i]->slotAnims()) walk.push_back(c);
    }
    child->isSlotAnim = true;
    child->SetEnabled(false);
    _slotAnimList.push_back(child);
}

void SkeletonAnimationComponent::RemoveSlotAnim(const std::shared_ptr<SkeletonAnimationComponent>& child) {
    CheckAlive();
    if (!child) return;
    auto before = _slotAnimList.size();
    std::erase_if(_slotAnimList, [&](const auto& w) { return w.lock() == child; });
    // If the child was not in this list, its flag and enabled state are left alone, as another
    // component may be driving it.
    if (_slotAnimList.size() == before) return;
    child->isSlotAnim = false;
    if (child->IsAlive()) child->SetEnabled(true);
}

// First half of an update driven from outside: it changes the pose but computes no world
// transforms. UpdateSkeletonTransform is the second half.
void SkeletonAnimationComponent::UpdateState(float delta) {
    if (!valid()) return;
    float d = delta * timeScale;
    _skeleton->Update(d);
    _state->Update(d);
    _state->Apply(*_skeleton);
}

void SkeletonAnimationComponent::UpdateSkeletonTransform() {
    if (!valid()) return;
    UpdateBonesWithHooks(*_skeleton, UpdateLocal, UpdateWorld, UpdateComplete, self());
}

void SkeletonAnimationComponent::RendererLateUpdate() {
    if (!valid()) return;
    // Building from bones that a worker is still writing would mix old and new values, so this
    // throws while busy.
    _skeleton->CheckNotBusy();
    ++_meshBuilds;
}

// Only a weak pointer is stored, so the caller has to keep the group alive. Setting the flag makes
// the next Update give the new node its sorting order.
void SkeletonAnimationComponent::RegisterSlotNode(const std::string& slotName, const std::shared_ptr<SortingGroup>& group) {
    CheckAlive();
    if (!group) throw std::invalid_argument("AddSlotNode: no sorting group for slot '" + slotName + "'");
    if (HasSlotNode(slotName))
        throw std::invalid_argument("AddSlotNode: slot '" + slotName + "' of '" + name() + "' already has a node");
    if (_skeleton) _skeleton->drawOrderChanged = true;
    _slotNodeList.emplace(slotName, group);
}

std::map<std::string, std::shared_ptr<SortingGroup>> SkeletonAnimationComponent::slotNodes() const {
    std::map<std::string, std::shared_ptr<SortingGroup>> out;
    for (const auto& [slot, w] : _slotNodeList)
        if (auto g = w.lock(); g && g->IsAlive()) out.emplace(slot, g);
    return out;
}

std::vector<std::shared_ptr<Behaviour>> SkeletonAnimationComponent::slotNodeFollowers() const {
    std::vector<std::shared_ptr<Behaviour>> out;
    for (const auto& w : _followerList)
        if (auto f = w.lock(); f && f->IsAlive()) out.push_back(f);
    return out;
}

// Caches the component found on the same object. While there is none, each call searches again, so
// a separator added later is picked up.
std::shared_ptr<RenderSeparator> SkeletonAnimationComponent::separator() {
    auto s = _separator.lock();
    if (s && s->IsAlive()) return s;
    s = sceneObject()->FindComponent<RenderSeparator>();
    _separator = s;
    return s;
}

// Returns a member that the next call overwrites, so copy it to keep it. It is empty without a
// separator or skeleton data.
const std::vector<Slot*>& SkeletonAnimationComponent::GetSeparatorSlotOrder() {
    auto sep = separator();
    _separatorSlots.clear();
    if (!sep || !valid()) return _separatorSlots;
    _separatorSlots = sep->SlotsOf(*_skeleton);
    // Has to precede the sort, which compares the indices recorded here. The result follows the
    // draw order, not the order in which the separator lists its names.
    _skeleton->RecordRenderIndices();
    std::stable_sort(_separatorSlots.begin(), _separatorSlots.end(),
                     [](const Slot* a, const Slot* b) { return a->RenderIndex < b->RenderIndex; });
    return _separatorSlots;
}

// Interleaves parts and slot nodes by sorting order. With separators at draw positions 1 and 3,
// part 0 gets 0, the first node 1, part 1 gets 2, the second node 3 and part 2 gets 4.
void SkeletonAnimationComponent::UpdateSlotNodeOrder() {
    auto sep = separator();
    if (!sep) return;
    const auto order = GetSeparatorSlotOrder();
    if (order.empty()) return;
    int r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        r = order[i]->RenderIndex;
        if (auto it = _slotNodeList.find(order[i]->data->name); it != _slotNodeList.end())
            if (auto g = it->second.lock(); g && g->IsAlive()) g->SetSortingOrder(r);
        if (auto part = sep->PartRenderer(i)) part->SetSortingOrder(r - 1);
    }
    // r still holds the last separator's index, so the closing part is drawn just after it.
    if (auto last = sep->PartRenderer(order.size())) last->SetSortingOrder(r + 1);
}

}  // namespace Engine::Skeletal
