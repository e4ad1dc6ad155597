// The part-based avatar: joint links, part changes and the pose copy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/EngineTestSupport.h"
#include "presentation/avatar/KavAvatarController.h"

using namespace Engine;
using Vantor::KavAvatarController;

namespace {

// Builds an avatar from small part hierarchies and swaps its head and body while it is in use.
// Each link entry names a part, the entry it hangs on and the bones to join; a change pairs the
// equally named bones of both parts, and later frames copy the parent bone's pose to the child
// bone. The old part dies in the frame after the change, so the tests run a frame before they look
// at poses or lifetimes.
class AvatarTest : public EngineTest::EngineFixture {
protected:
    // root/Chest/Neck (the neck at `neck`), or root/Neck.
    static std::shared_ptr<SceneObject> Part(const std::string& root, bool chest, Vector3 neck) {
        auto r = SceneObject::New(root);
        auto parent = r->transform();
        if (chest) {
            auto s = SceneObject::New("Chest");
            s->transform()->SetParent(parent);
            parent = s->transform();
        }
        auto n = SceneObject::New("Neck");
        n->transform()->SetParent(parent);
        // Set after the parenting and in world space, so the neck lies at the given point whatever
        // stands above it.
        n->transform()->SetPosition(neck);
        return r;
    }
    // Looks for the chest first, because the path to the neck differs between the two shapes that
    // Part builds.
    static std::shared_ptr<Transform> Neck(const std::shared_ptr<SceneObject>& part) {
        return part->transform()->Find(part->transform()->Find("Chest") ? "Chest/Neck" : "Neck");
    }
};

TEST_F(AvatarTest, ChangingPartsRelinksTheirJointsAndDestroysTheOldPart) {
    auto body = Part("body", true, {0, 2, 0});
    auto headA = Part("headA", false, {5, 5, 5});
    auto avatarObj = SceneObject::New("avatar");
    // Created loose so that its link list can be filled first: attaching it to the object
    // initialises it at once, as the status check shows.
    auto avatar = std::make_shared<KavAvatarController>();
    avatar->_LinkInfoList.resize(2);
    avatar->_LinkInfoList[0]._PartsName = "body";
    avatar->_LinkInfoList[0]._Root = body->transform();
    avatar->_LinkInfoList[0]._BoneName = {"Neck"};  // a root part: nothing to follow
    avatar->_LinkInfoList[1]._PartsName = "head";
    avatar->_LinkInfoList[1]._TargetIdx = 0;
    avatar->_LinkInfoList[1]._Root = headA->transform();
    // Neither part has an "Ear", so that name must lead to a warning and no link, while "Neck"
    // still joins.
    avatar->_LinkInfoList[1]._BoneName = {"Neck", "Ear"};
    avatarObj->AddComponentInstance(avatar);
    EXPECT_EQ(avatar->_Status, KavAvatarController::Status::Inited);
    // The cache holds the whole body: its root, the chest and the neck.
    EXPECT_EQ(avatar->_BoneCache[0].size(), 3u);
    EXPECT_TRUE(avatar->_LinkList.empty());
    // Entry 1 targets entry 0 and so hangs on the body; entry 0 has no target and gets no parent.
    EXPECT_EQ(avatar->GetParentTransform(1), body->transform());
    EXPECT_FALSE(avatar->GetParentTransform(0));

    auto headB = Part("headB", false, {9, 9, 9});
    auto machine = headB->AddComponent<Animator>();
    auto ctrl = std::make_shared<StateMachineController>();
    MachineLayer layer;
    layer.name = "Base";
    layer.states.emplace_back();
    layer.states[0].name = "idle";
    ctrl->layers.push_back(layer);
    avatar->_LinkInfoList[1]._AnimController = ctrl;
    // The swap is complete when the call returns: the new root has moved from _RootNext to _Root,
    // and the controller stored in the entry has been given to the new head's machine.
    avatar->ChangeParts(1, headB->transform());
    EXPECT_TRUE(avatar->IsChangeFinished());
    EXPECT_TRUE(log.Contains(LogKind::Warning, "Could not find Joint Ear"));
    EXPECT_EQ(machine->controller(), ctrl);
    EXPECT_EQ(avatar->_LinkInfoList[1]._Root, headB->transform());
    EXPECT_FALSE(avatar->_LinkInfoList[1]._RootNext);
    ASSERT_EQ(avatar->_LinkList.size(), 1u);
    EXPECT_EQ(avatar->_LinkList[0]._ParentTransform, Neck(body));
    EXPECT_EQ(avatar->_LinkList[0]._ChildTransform, Neck(headB));

    auto bodyNeck = Neck(body);
    // An unusual scale and rotation on the body's neck show that the whole pose is copied, not
    // just the position.
    bodyNeck->SetLocalScale({2, 2, 2});
    bodyNeck->SetEulerAngles({0, 0, 30});
    Frames(1);
    EXPECT_FALSE(headA->IsAlive());
    EXPECT_TRUE(Neck(headB)->position() == Vector3(0, 2, 0));
    EXPECT_TRUE(Neck(headB)->localScale() == Vector3(2, 2, 2));
    // A quaternion and its negative mean the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(Quaternion::Dot(Neck(headB)->rotation(), bodyNeck->rotation())), 1, 1e-5f);

    // A new body: the head now follows the new body's neck, and the old body's link is gone.
    auto bodyB = Part("bodyB", true, {1, 3, 0});
    avatar->ChangeParts(0, bodyB->transform());
    // Still one link: the one to the old body was replaced, not joined by a second.
    ASSERT_EQ(avatar->_LinkList.size(), 1u);
    EXPECT_EQ(avatar->_LinkList[0]._ParentRoot, bodyB->transform());
    EXPECT_EQ(avatar->_LinkList[0]._ParentTransform, Neck(bodyB));
    Frames(1);
    EXPECT_FALSE(body->IsAlive());
    EXPECT_TRUE(Neck(headB)->position() == Vector3(1, 3, 0));
    // The list has two entries, so index 2 is the first one out of range.
    EXPECT_THROW(avatar->ChangeParts(2, bodyB->transform()), std::invalid_argument);

    // A controller for an incoming part without a state machine is not handed over.
    auto headC = Part("headC", false, {});
    // The entry still holds the controller from the earlier change, but this head has no Animator
    // to take it. The change goes through with a warning.
    avatar->ChangeParts(1, headC->transform());
    EXPECT_TRUE(log.Contains(LogKind::Warning, "KavAvatarController: the incoming head has no state machine"));
    EXPECT_TRUE(avatar->IsChangeFinished());
}

}  // namespace
