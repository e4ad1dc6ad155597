/*
 * Keeps a character's parts joined by copying joint poses, and swaps single parts at run time.
 * Awake caches the transforms below each root; ChangeParts stores an incoming root, and Change
 * links its joints by name to the parent and child parts, then retires the old root. LateUpdate
 * replays the links. _LinkInfoList, _BoneCache and _BoneCacheNext share the part index and
 * _TargetIdx refers to it, so reordering the parts would mix up caches and parents.
 */
#include "presentation/avatar/KavAvatarController.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Animator.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"

using namespace Engine;

namespace Vantor {
namespace {
// A transform can be destroyed while a shared pointer still holds it, so a null test isn't enough.
bool Alive(const std::shared_ptr<Transform>& t) { return t && t->IsAlive(); }
}  // namespace

KavAvatarController::Bones KavAvatarController::Below(const std::shared_ptr<Transform>& root) {
    if (!Alive(root)) return {};
    return root->sceneObject()->FindComponentsBelow<Transform>(true);
}

std::shared_ptr<Transform> KavAvatarController::FindJoint(const Bones& bones, const std::string& name) {
    for (const auto& b : bones)
        if (Alive(b) && b->name() == name) return b;
    return nullptr;
}

void KavAvatarController::RefreshCaches(size_t p) {
    _BoneCache[p] = Below(_LinkInfoList[p]._Root);
    _BoneCacheNext[p] = Below(_LinkInfoList[p]._RootNext);
}

void KavAvatarController::Awake() {
    _BoneCache.assign(_LinkInfoList.size(), {});
    _BoneCacheNext.assign(_LinkInfoList.size(), {});
    for (size_t i = 0; i < _LinkInfoList.size(); ++i) RefreshCaches(i);
    _Status = Status::Inited;
}

void KavAvatarController::LateUpdate() {
    for (const auto& l : _LinkList) {
        if (!Alive(l._ParentTransform) || !Alive(l._ChildTransform)) continue;
        l._ChildTransform->SetPosition(l._ParentTransform->position());
        l._ChildTransform->SetRotation(l._ParentTransform->rotation());
        // Scale is copied as a local value, unlike position and rotation: a parent joint scale of
        // 2 gives the child 2, whatever scales lie above either.
        l._ChildTransform->SetLocalScale(l._ParentTransform->localScale());
    }
}

void KavAvatarController::ChangeParts(int parts, const std::shared_ptr<Transform>& t) {
    if (parts < 0 || static_cast<size_t>(parts) >= _LinkInfoList.size())
        throw std::invalid_argument("KavAvatarController.ChangeParts: part " + std::to_string(parts) + " outside the " +
                                    std::to_string(_LinkInfoList.size()) + " parts");
    // t must be another hierarchy than the current root, which Change destroys. A null t removes
    // the part without a successor.
    _LinkInfoList[static_cast<size_t>(parts)]._RootNext = t;
    Change(parts);
}

std::shared_ptr<Transform> KavAvatarController::GetParentTransform(int idx) const {
    if (idx < 0 || static_cast<size_t>(idx) >= _LinkInfoList.size()) return nullptr;
    int target = _LinkInfoList[static_cast<size_t>(idx)]._TargetIdx;
    if (target < 0 || static_cast<size_t>(target) >= _LinkInfoList.size()) return nullptr;
    return _LinkInfoList[static_cast<size_t>(target)]._Root;
}

void KavAvatarController::AddLink(const std::shared_ptr<Transform>& parentRoot, const Bones& parentBones,
                                  const std::shared_ptr<Transform>& childRoot, const Bones& childBones,
                                  const std::string& joint) {
    auto parent = FindJoint(parentBones, joint);
    auto child = FindJoint(childBones, joint);
    // A missing joint costs just its own link; the remaining names are still tried.
    if (!parent || !child) {
        PlatformLog::Warning("Could not find Joint " + joint);
        return;
    }
    // The roots are stored so that Change can find a part's links when it is replaced.
    _LinkList.push_back({parentRoot, childRoot, parent, child});
}

void KavAvatarController::Change(int pi) {
    const auto p = static_cast<size_t>(pi);
    if (_BoneCache.size() != _LinkInfoList.size()) {  // parts added after creation
        _BoneCache.resize(_LinkInfoList.size());
        _BoneCacheNext.resize(_LinkInfoList.size());
    }
    _Status = Status::Changing;
    RefreshCaches(p);
    auto& part = _LinkInfoList[p];

    // Links are made in both directions. If part 1 has _TargetIdx 0, changing part 1 ties its new
    // joints to part 0, and changing part 0 ties part 1's current joints to the new part 0.
    for (size_t i = 0; i < _LinkInfoList.size(); ++i) {
        const auto& info = _LinkInfoList[i];
        if (i == p) {
            // The incoming part's joints follow its parent part's current ones; a root part
            // (no parent) has nothing to follow.
            if (info._TargetIdx < 0 || static_cast<size_t>(info._TargetIdx) >= _LinkInfoList.size()) continue;
            const auto t = static_cast<size_t>(info._TargetIdx);
            for (const auto& joint : info._BoneName)
                AddLink(_LinkInfoList[t]._Root, _BoneCache[t], part._RootNext, _BoneCacheNext[p], joint);
        } else if (info._TargetIdx == pi && info._Root) {
            for (const auto& joint : info._BoneName)
                AddLink(part._RootNext, _BoneCacheNext[p], info._Root, _BoneCache[i], joint);
        }
    }

    if (part._AnimController && Alive(part._RootNext)) {
        if (auto machine = part._RootNext->sceneObject()->FindComponent<Animator>())
            machine->SetController(part._AnimController);
        else
            PlatformLog::Warning("KavAvatarController: the incoming " + part._PartsName + " has no state machine");
    }

    // The links added above carry _RootNext for this part, so this removes the old hierarchy's
    // links and leaves the new ones.
    auto old = part._Root;
    if (old)
        _LinkList.erase(std::remove_if(_LinkList.begin(), _LinkList.end(),
                                       [&old](const Link& l) { return l._ParentRoot == old || l._ChildRoot == old; }),
                        _LinkList.end());
    part._Root = part._RootNext;
    part._RootNext.reset();
    // The cache moves along with the root, so a later change of a neighbouring part finds the new
    // joints.
    _BoneCache[p] = std::move(_BoneCacheNext[p]);
    _BoneCacheNext[p].clear();
    // Destroyed after its links and cache are gone; the change is complete when ChangeParts
    // returns.
    if (Alive(old)) Object::Destroy(old->sceneObject());
    _Status = Status::Finished;
}

}  // namespace Vantor
