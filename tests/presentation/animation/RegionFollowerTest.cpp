// The region follower on a known bone: the child branch and the world branch, a mirrored
// skeleton, and the errors for a missing skin or attachment.
#include <gtest/gtest.h>

#include "platform/engine/EngineTestSupport.h"
#include "platform/engine/SceneObject.h"
#include "presentation/animation/RegionFollower.h"

using namespace Engine;
using Engine::Skeletal::SkeletonAnimationComponent;
using Engine::Skeletal::SkeletonData;

namespace {

// Checks that a follower keeps its object on an attachment of a skeleton, once as a child of the
// skeleton's object and once standing free in the world. The fixture loads the JSON below, and
// each test picks a skin, makes a follower and steps it by hand or through frames. The two skins
// give "gun" different offsets, x = 1 in the default skin and x = 3 in "red", so the resulting
// position tells which skin answered.
const char* kData = R"({
  "name": "hero",
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 2, "rotation": 90}],
  "slots": [{"name": "weapon", "bone": "arm"}],
  "skins": [{"name": "default", "attachments": {"weapon": {"gun": {"x": 1, "rotation": 30, "scaleX": 2}}}},
            {"name": "red", "attachments": {"weapon": {"gun": {"x": 3}}}}]
})";

class RegionFollowerTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        skeletonObject = SceneObject::New("hero");
        sk = skeletonObject->AddComponent<SkeletonAnimationComponent>();
        sk->SetSkeletonData(SkeletonData::FromJson(kData));
    }
    // The fields are filled in after AddComponent, so a test either calls Initialize and
    // FollowStep itself or lets the frame loop drive them. Passing false to SetParent keeps the
    // local values, so the object starts at the skeleton's own origin.
    std::shared_ptr<Vantor::RegionFollower> Follower(bool child) {
        auto go = SceneObject::New("gun");
        if (child) go->transform()->SetParent(skeletonObject->transform(), false);
        auto f = go->AddComponent<Vantor::RegionFollower>();
        f->skeletonRenderer = sk;
        f->slotName = "weapon";
        f->attachmentName = "gun";
        return f;
    }
    std::shared_ptr<SceneObject> skeletonObject;
    std::shared_ptr<SkeletonAnimationComponent> sk;
};

TEST_F(RegionFollowerTest, ChildBranchTakesTheAttachmentsScaleAndRotation) {
    sk->skeleton().SetSkin("red");
    auto f = Follower(true);
    f->Initialize();
    ASSERT_NE(f->point, nullptr);
    EXPECT_EQ(f->point->x, 3);  // the current skin's
    sk->skeleton().SetSkin("");
    // With the point cleared, a non-null point below can only come from the lookup inside
    // FollowStep.
    f->point = nullptr;
    f->FollowStep();  // no skin: logged, and the default skin answers
    EXPECT_TRUE(log.Contains(LogKind::Error, "skin  is  null hero"));
    ASSERT_NE(f->point, nullptr);
    auto t = f->transform();
    // the arm at (2, 0) turned 90 degrees: the offset (1, 0) lands at (2, 1)
    EXPECT_NEAR(t->localPosition().x, 2, 1e-5);
    EXPECT_NEAR(t->localPosition().y, 1, 1e-5);
    // at 30 degrees: the attachment's scale and rotation on top of the bone's
    sk->skeleton().FindBone("arm")->rotation = 30;
    // The changed bone rotation reaches the follower only through the recomputed world values, so
    // this comes before the step.
    sk->skeleton().ComputeWorld();
    f->FollowStep();
    EXPECT_NEAR(t->localScale().x, 2, 1e-5);
    // The bone's 30 degrees plus the attachment's 30 make 60; the scale of 2 above comes from
    // scaleX in the default skin.
    EXPECT_NEAR(t->localEulerAngles().z, 60, 1e-3);
    sk->skeleton().FindBone("arm")->rotation = 90;

    sk->skeleton().scaleX = -1;  // mirrored
    sk->skeleton().ComputeWorld();
    f->FollowStep();
    // Mirroring negates x alone: the earlier (2, 1) becomes (-2, 1).
    EXPECT_NEAR(t->localPosition().x, -2, 1e-5);
    EXPECT_NEAR(t->localPosition().y, 1, 1e-5);
}

TEST_F(RegionFollowerTest, WorldBranchFollowsTheSkeletonsTransform) {
    // An offset parent position shows that the free object gets world coordinates: the arm's (2,
    // 0) becomes (12, 5), and the turned offset adds (0, 3).
    skeletonObject->transform()->SetPosition({10, 5, 0});
    auto f = Follower(false);
    sk->skeleton().SetSkin("red");
    f->Initialize();
    f->FollowStep();
    auto t = f->transform();
    EXPECT_NEAR(t->position().x, 12, 1e-4);  // the offset (3, 0) turned 90 degrees, from (2, 0)
    EXPECT_NEAR(t->position().y, 8, 1e-4);
    EXPECT_NEAR(f->GetSlotToBoneWorldRotation(), 90, 1e-3);
}

TEST_F(RegionFollowerTest, MissingAttachmentLogsOnceAndStaysPut) {
    sk->skeleton().SetSkin("red");
    auto f = Follower(true);
    f->attachmentName = "bow";
    f->transform()->SetLocalPosition({7, 7, 0});
    // Three frames with the same missing attachment must add up to one error, so a lasting mistake
    // does not flood the log.
    for (int i = 0; i < 3; ++i) Loop::RunFrame(0.02f);
    EXPECT_EQ(log.Count(LogKind::Error), 1u);
    EXPECT_TRUE(log.Contains(LogKind::Error, "hero not find slot, slot = weapon, attachmentName=bow"));
    EXPECT_EQ(f->transform()->localPosition(), Vector3(7, 7, 0));
}

}  // namespace
