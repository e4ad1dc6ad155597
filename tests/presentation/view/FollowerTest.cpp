// Followers: their registries, the follow steps and the walk the motion driver makes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "ViewFixture.h"
#include "presentation/view/EffectFollower.h"

using namespace Engine;
using Vantor::EffectFollower;
using Vantor::PositionFollower;
using Vantor::UIFollower;

namespace {

// The motion driver's late-update walk: by index over the live lists.
void DriverWalk() {
    // Bound by reference, with the size read again on each pass, so a change to the list during
    // the walk is seen. Entries are weak and are locked before use, so a dead follower is passed
    // over.
    auto& all = PositionFollower::AllObjects();
    for (size_t i = 0; i < all.size(); ++i)
        if (auto f = all[i].lock()) f->Execute();
    // UI followers step after the position followers, so a UI follower whose target was moved by
    // the first loop sees the new position in the same walk.
    auto& ui = UIFollower::All();
    for (size_t i = 0; i < ui.size(); ++i)
        if (auto f = ui[i].lock()) f->DoFollower();
}

// The same rotation, whichever sign the quaternion has.
::testing::AssertionResult SameRotation(Quaternion a, Quaternion b) {
    // q and -q turn a vector the same way, so the dot product of two equal rotations may be 1 or
    // -1. For unit quaternions the limit allows a difference of about half a degree.
    if (std::fabs(Quaternion::Dot(a, b)) > 0.99999f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " is not " << b;
}

// Returns bare pointers in registry order, for comparing identity and order; they own nothing, so
// the tests keep their own shared pointers.
std::vector<PositionFollower*> Registry() {
    std::vector<PositionFollower*> out;
    for (auto& f : PositionFollower::LiveObjects()) out.push_back(f.get());
    return out;
}

class Followers : public ViewFixture {
protected:
    static std::shared_ptr<Transform> Node(const char* name, Vector3 pos = {}) {
        auto go = SceneObject::New(name);
        go->transform()->SetPosition(pos);
        return go->transform();
    }
    // The component goes onto a new, active object, so it is enabled and registered by the time
    // this returns.
    template <class T>
    static std::shared_ptr<T> Follower(const char* name = "follower") {
        return SceneObject::New(name)->AddComponent<T>();
    }
};

TEST_F(Followers, RegistryHoldsEnabledFollowersInOrderOfEnabling) {
    auto a = Follower<PositionFollower>("a");
    auto b = Follower<EffectFollower>("b");
    auto c = Follower<PositionFollower>("c");
    // The effect follower stands in the same list as the plain ones, in its place by time of
    // enabling.
    EXPECT_EQ(Registry(), (std::vector<PositionFollower*>{a.get(), b.get(), c.get()}));
    // Enabling also caches the follower's own transform and scene object.
    EXPECT_EQ(a->mTransform.lock(), a->transform());
    EXPECT_EQ(a->mSceneNode.lock(), a->sceneObject());

    a->visible = false;
    a->SetEnabled(false);
    EXPECT_EQ(Registry(), (std::vector<PositionFollower*>{b.get(), c.get()}));
    a->SetEnabled(true);  // re-enabled: now last, and visible again
    EXPECT_TRUE(a->visible);
    EXPECT_EQ(Registry(), (std::vector<PositionFollower*>{b.get(), c.get(), a.get()}));

    // Deactivating the scene object takes its follower out of the list, just as disabling the
    // component does.
    b->sceneObject()->SetActive(false);
    EXPECT_EQ(Registry(), (std::vector<PositionFollower*>{c.get(), a.get()}));
    // Destroy takes effect later, so a frame must run before the list is checked; DestroyNow below
    // needs none.
    Object::Destroy(c->sceneObject());
    Frames(1);
    EXPECT_EQ(Registry(), (std::vector<PositionFollower*>{a.get()}));
    Object::DestroyNow(a->sceneObject());
    EXPECT_TRUE(PositionFollower::AllObjects().empty());

    // UI followers have a registry of their own with the same rule: enabling again moves a
    // follower to the end.
    auto u1 = Follower<UIFollower>("u1");
    auto u2 = Follower<UIFollower>("u2");
    u1->SetEnabled(false);
    u1->SetEnabled(true);
    auto ui = UIFollower::LiveObjects();
    ASSERT_EQ(ui.size(), 2u);
    EXPECT_EQ(ui[0], u2);
    EXPECT_EQ(ui[1], u1);
    EXPECT_EQ(u1->_transform.lock(), u1->transform());
}

TEST_F(Followers, PositionFollowerCopiesScaleRotationAndOffsetPoint) {
    auto source = Node("source", {10, 5, 0});
    source->SetRotation(Quaternion::Euler(0, 0, 90));
    source->SetLocalScale({2, 3, 1});
    // The parent's scale of 2 tells local from world scale: the follower ends with the source's
    // (2, 3, 1) as its local scale, not divided by the parent's.
    auto parent = Node("parent", {1, 1, 0});
    parent->SetLocalScale({2, 2, 2});
    auto f = Follower<PositionFollower>();
    f->transform()->SetParent(parent, true);

    f->PositionTransform = source;
    f->ScaleTransform = source;
    f->RotationTransform = source;
    f->offsetX = 1;
    f->offsetY = 0;
    DriverWalk();
    EXPECT_EQ(f->transform()->localScale(), Vector3(2, 3, 1));  // the world scale, as local
    EXPECT_TRUE(SameRotation(f->transform()->rotation(), Quaternion::Euler(0, 0, 90)));
    // The offset is taken in the source's space: (1, 0) becomes (2, 0) by scale, (0, 2) by the
    // quarter turn, and added to (10, 5) gives (10, 7).
    EXPECT_EQ(f->transform()->position(), Vector3(10, 7, 0));  // (1, 0) scaled by 2, turned 90

    // Frozen or disabled: nothing moves. Execute tests the enabled flag.
    source->SetPosition({0, 0, 0});
    // Each flag is tried alone: first enabled but not visible, then visible but disabled. Either
    // one stops the base follower.
    f->visible = false;
    f->Execute();
    EXPECT_EQ(f->transform()->position(), Vector3(10, 7, 0));
    f->SetEnabled(false);
    f->visible = true;
    f->Execute();
    EXPECT_EQ(f->transform()->position(), Vector3(10, 7, 0));
    f->SetEnabled(true);

    // A destroyed source is skipped; the others still apply.
    auto mover = Node("mover", {4, 4, 0});
    f->PositionTransform = mover;
    Object::DestroyNow(source->sceneObject());
    // The scale and rotation sources are now gone, so a scale of 1 set by hand must survive the
    // step.
    f->transform()->SetLocalScale({1, 1, 1});
    f->Execute();
    EXPECT_EQ(f->transform()->localScale(), Vector3(1, 1, 1));
    // The mover has neither turn nor scale, so the offset adds plainly: (4 + 1, 4). The follower
    // is still turned by 90 degrees, which shows that its own rotation plays no part.
    EXPECT_EQ(f->transform()->position(), Vector3(5, 4, 0));
}

TEST_F(Followers, EffectFollowerWithCountOneCopiesOnceThenStays) {
    auto source = Node("source", {3, 2, 0});
    auto f = Follower<EffectFollower>();
    f->PositionTransform = source;
    // A count is the number of steps an aspect still follows. One step copies the position and
    // lowers it to 0; from then on the source may move freely and the count stays at 0 instead of
    // going negative.
    f->PositionFollowerCount = 1;
    EXPECT_EQ(f->ScaleFollowerCount, INT_MAX);
    DriverWalk();
    EXPECT_EQ(f->transform()->position(), Vector3(3, 2, 0));
    EXPECT_EQ(f->PositionFollowerCount, 0);
    source->SetPosition({9, 9, 0});
    DriverWalk();
    EXPECT_EQ(f->transform()->position(), Vector3(3, 2, 0));
    EXPECT_EQ(f->PositionFollowerCount, 0);
}

TEST_F(Followers, EffectFollowerStepsWithoutBeingEnabledAndFromScriptsBeforeAnyEnable) {
    auto source = Node("source", {1, 2, 0});
    auto f = Follower<EffectFollower>();
    f->PositionTransform = source;
    f->SetEnabled(false);
    // Unlike the base follower, this one looks at visible alone, so disabling removes it from the
    // registry but does not stop a direct Execute.
    f->Execute();  // runs while visible, enabled or not
    EXPECT_EQ(f->transform()->position(), Vector3(1, 2, 0));
    f->visible = false;
    source->SetPosition({5, 5, 0});
    f->Execute();
    EXPECT_EQ(f->transform()->position(), Vector3(1, 2, 0));

    // Added to an inactive object: never enabled, nothing cached; Follow still works.
    auto holder = SceneObject::New("inactive");
    holder->SetActive(false);
    auto g = holder->AddComponent<EffectFollower>();
    // The cache is filled on enabling, which has not happened here, so Follow must find its own
    // transform without it.
    EXPECT_EQ(g->mTransform.lock(), nullptr);
    g->PositionTransform = source;
    g->Follow();
    EXPECT_EQ(holder->transform()->position(), Vector3(5, 5, 0));
}

TEST_F(Followers, EffectFollowerScaleTakesMagnitudesAndTheDirectionSourcesSigns) {
    auto scale = Node("scale");
    scale->SetLocalScale({-1, 1, 1});
    auto dir = Node("dir");
    dir->SetLocalScale({-2, 3, 1});
    auto f = Follower<EffectFollower>();
    f->ScaleTransform = scale;
    f->DirectionTransform = dir;
    f->Follow();
    // The scale source gives the sizes (1, 1, 1) with its own minus sign dropped, and the
    // direction source gives the signs (-, +, +). The direction's sizes 2 and 3 are ignored.
    EXPECT_EQ(f->transform()->localScale(), Vector3(-1, 1, 1));

    // Zero counts as positive; without a scale source the own scale is signed.
    dir->SetLocalScale({0, -1, 1});
    f->ScaleTransform.reset();
    f->transform()->SetLocalScale({2, 2, 2});
    f->Follow();
    // The signs are (+, -, +), applied to the follower's own (2, 2, 2).
    EXPECT_EQ(f->transform()->localScale(), Vector3(2, -2, 2));

    // Counts run out one aspect at a time.
    f->DirectionFollowerCount = 0;
    f->Follow();
    EXPECT_EQ(f->transform()->localScale(), Vector3(2, -2, 2));
}

TEST_F(Followers, EffectFollowerRotationMirrorsWithTheScale) {
    auto rot = Node("rot");
    rot->SetRotation(Quaternion::Euler(0, 0, 30));
    rot->SetLocalScale({2, 2, 1});
    auto f = Follower<EffectFollower>();
    f->RotationTransform = rot;
    f->Follow();
    // The source's scale of 2 is removed before the rotation is read, leaving the plain 30
    // degrees.
    EXPECT_TRUE(SameRotation(f->transform()->rotation(), Quaternion::Euler(0, 0, 30)));

    auto dir = Node("dir");
    dir->SetLocalScale({-1, 1, 1});
    f->DirectionTransform = dir;
    f->Follow();
    EXPECT_EQ(f->transform()->localScale(), Vector3(-1, 1, 1));
    // A flip in x reverses the sense of a turn about z, so 30 degrees becomes -30 while the scale
    // carries the minus sign.
    EXPECT_TRUE(SameRotation(f->transform()->rotation(), Quaternion::Euler(0, 0, -30)));
    // The follower is the source's mirror image: its right axis is the source's, mirrored in x.
    Vector3 srcRight = rot->right();
    // TransformPoint is used so that the negative scale counts. Local (1, 0) flips to (-1, 0), and
    // turning it by -30 degrees gives about (-0.866, 0.5), against the source's (0.866, 0.5).
    Vector3 ownRight = f->transform()->TransformPoint({1, 0, 0}) - f->transform()->position();
    EXPECT_NEAR(ownRight.x, -srcRight.x, 1e-5);
    EXPECT_NEAR(ownRight.y, srcRight.y, 1e-5);
}

TEST(EffectFollowerRotation, RotationOfDegenerateMatricesIsStillARotation) {
    // The cases are an all-zero matrix, one with a flattened axis, one with a single axis left,
    // and a mirrored one with uneven scale. Dividing by a zero column length would give NaN, which
    // the unit-length check below would catch.
    Matrix4x4 cases[] = {
        Matrix4x4::zero(),
        Matrix4x4::TRS({}, Quaternion::Euler(0, 0, 45), {1, 1, 0}),
        Matrix4x4::TRS({}, Quaternion::Euler(10, 20, 30), {0, 0, 3}),
        Matrix4x4::TRS({}, Quaternion::Euler(10, 20, 30), {-2, 5, 0.5f}),
    };
    for (auto& m : cases) {
        Quaternion q = EffectFollower::RotationOf(m);
        EXPECT_NEAR(Quaternion::Dot(q, q), 1, 1e-5);
    }
    // Losing z leaves the x and y axes, enough to recover the turn exactly.
    EXPECT_TRUE(SameRotation(EffectFollower::RotationOf(cases[1]), Quaternion::Euler(0, 0, 45)));
    EXPECT_TRUE(SameRotation(EffectFollower::RotationOf(Matrix4x4::TRS({}, Quaternion::Euler(10, 20, 30), {2, 3, 4})),
                             Quaternion::Euler(10, 20, 30)));
}

TEST_F(Followers, EffectFollowerCopiesTheLayerEveryStep) {
    auto layerSource = SceneObject::New("layer");
    layerSource->SetLayer(7);
    auto f = Follower<EffectFollower>();
    f->LayerSceneNode = layerSource;
    // Layer copying has no count here: a later change of the source's layer is picked up by the
    // next step.
    f->Follow();
    EXPECT_EQ(f->sceneObject()->layer(), 7);
    layerSource->SetLayer(8);
    f->Follow();
    EXPECT_EQ(f->sceneObject()->layer(), 8);
}

TEST_F(Followers, UiFollowerKeepsItsSizeWithTheViewScaleHeldBetweenOneAndTwo) {
    auto target = Node("target", {4, 5, 6});
    auto ui = Follower<UIFollower>();
    ui->_positionTarget = target;
    ui->transform()->SetRotation(Quaternion::Euler(0, 0, 20));

    // No framework camera: position only, scale untouched.
    ui->DoFollower();
    EXPECT_EQ(ui->transform()->position(), Vector3(4, 5, 6));
    EXPECT_EQ(ui->transform()->localScale(), Vector3(1, 1, 1));

    // The camera starts at size 4, which is view scale 1. The scale written is 0.01 times the view
    // scale: size 6 gives 1.5 and 0.015. Size 2 would give 0.5 and is held at 1, and size 12 would
    // give 3 and is held at 2.
    auto core = MakeCamera2D(4);
    struct Case {
        float size, scale;
    };
    for (auto c : {Case{2, 0.01f}, Case{4, 0.01f}, Case{6, 0.015f}, Case{8, 0.02f}, Case{12, 0.02f}}) {
        core->GameCamera()->SetOrthographicSize(c.size);
        DriverWalk();
        Vector3 s = ui->transform()->localScale();
        EXPECT_FLOAT_EQ(s.x, c.scale) << c.size;
        EXPECT_FLOAT_EQ(s.z, c.scale) << c.size;
    }
    EXPECT_TRUE(SameRotation(ui->transform()->rotation(), Quaternion::Euler(0, 0, 20)));
    // With fixRotation the follower is turned upright. With keepScale off its scale is left alone,
    // so it is first set back to 1 from the 0.02 of the last case.
    ui->fixRotation = true;
    ui->keepScale = false;
    ui->transform()->SetLocalScale({1, 1, 1});
    ui->DoFollower();
    EXPECT_TRUE(SameRotation(ui->transform()->rotation(), Quaternion::identity()));
    EXPECT_EQ(ui->transform()->localScale(), Vector3(1, 1, 1));
}

}  // namespace
