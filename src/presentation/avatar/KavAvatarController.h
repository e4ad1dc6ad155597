#pragma once
// A character assembled from separately loaded parts (each a transform hierarchy): a part is
// glued to its parent part by copying the pose of named joints every late update, and a part
// can be swapped for a new one. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/StateMachine.h"
#include "platform/engine/Transform.h"

namespace Vantor {

struct LinkInfo {
    std::string _PartsName;
    int _TargetIdx = -1;  // the parent part; negative for none
    std::shared_ptr<Engine::Transform> _Root, _RootNext;
    std::vector<std::string> _BoneName;  // joints shared with the parent part
    std::shared_ptr<const Engine::StateMachineController> _AnimController;
};

struct Link {
    std::shared_ptr<Engine::Transform> _ParentRoot, _ChildRoot, _ParentTransform, _ChildTransform;
};

class KavAvatarController final : public Engine::Behaviour {
public:
    enum class Status { None = 0, Inited = 1, Changing = 2, Finished = 3 };
    using Bones = std::vector<std::shared_ptr<Engine::Transform>>;

    std::vector<LinkInfo> _LinkInfoList;
    std::vector<Link> _LinkList;
    std::vector<Bones> _BoneCache, _BoneCacheNext;
    Status _Status = Status::None;

    void Awake() override;
    void LateUpdate() override;
    // The incoming root of part `parts` is t; then the part is changed over to it. A part
    // index outside the list is invalid_argument.
    void ChangeParts(int parts, const std::shared_ptr<Engine::Transform>& t);
    bool IsChangeFinished() const { return _Status == Status::Finished; }
    // The current root of the part's parent part; null without one.
    std::shared_ptr<Engine::Transform> GetParentTransform(int idx) const;

private:
    void Change(int p);
    void RefreshCaches(size_t p);
    static Bones Below(const std::shared_ptr<Engine::Transform>& root);
    static std::shared_ptr<Engine::Transform> FindJoint(const Bones& bones, const std::string& name);
    void AddLink(const std::shared_ptr<Engine::Transform>& parentRoot, const Bones& parentBones,
                 const std::shared_ptr<Engine::Transform>& childRoot, const Bones& childBones, const std::string& joint);
};

}  // namespace Vantor
