// Transform helpers: resets, setters that keep what they do not name, hierarchy moves, the
// searches and the walks.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "core/scene/TransformExtension.h"

using namespace Engine;
using TE = TransformExtension;

namespace {

// Each axis is a non-fatal check, so one failing call reports all the axes that differ, with both
// vectors printed. The default tolerance suits positions and scales; the Euler angle checks pass
// 1e-3f, because those angles are computed from a quaternion and carry more rounding error.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tol) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tol) << a << " vs " << b;
}

// The parent is moved, turned a quarter about Z and doubled, so a helper that mixes up local and
// world space gives a visibly different result. A child's local (x, y, z) lands at world (5 - 2y,
// -2 + 2x, 1 + 2z); local (1, 0, 0) is therefore world (5, 0, 1).
class Transforms : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        parent = Make("parent");
        parent->transform()->SetPosition({5, -2, 1});
        parent->transform()->SetLocalEulerAngles({0, 0, 90});
        parent->transform()->SetLocalScale({2, 2, 2});
        child = Make("child", parent);
    }
    // Goes through child on each call and hands out a plain reference, so child has to stay alive
    // for as long as the reference is used.
    Transform& t() { return *child->transform(); }
    std::shared_ptr<SceneObject> parent, child;
};

TEST_F(Transforms, ResetsWorkInTheSpaceTheirNameSays) {
    t().SetLocalPosition({1, 2, 3});
    t().SetLocalEulerAngles({0, 0, 30});
    t().SetLocalScale({3, 3, 3});
    // Identity clears the world position and world rotation but the local scale. That is why the
    // local scale reads 1 while the world scale is still the parent's 2.
    TE::Identity(t());
    ExpectNear(t().position(), {0, 0, 0});
    EXPECT_EQ(t().rotation(), Quaternion::identity());
    ExpectNear(t().localScale(), {1, 1, 1});
    ExpectNear(t().worldScale(), {2, 2, 2});

    // LocalIdentity works against the parent instead: a local position of zero puts the child
    // exactly on the parent's world position.
    TE::LocalIdentity(t());
    ExpectNear(t().localPosition(), {0, 0, 0});
    ExpectNear(t().position(), {5, -2, 1});
    EXPECT_EQ(t().localRotation(), Quaternion::identity());

    // Moved away first, so that the reset has something to undo; the same reason puts a scale of 4
    // before LocalScaleIdentity below.
    TE::Position(t(), Vector3(9, 9, 9));
    TE::PositionIdentity(t());
    ExpectNear(t().position(), {0, 0, 0});
    TE::LocalPositionIdentity(t());
    ExpectNear(t().localPosition(), {0, 0, 0});
    TE::RotationIdentity(t());
    EXPECT_EQ(t().rotation(), Quaternion::identity());
    TE::LocalRotationIdentity(t());
    EXPECT_EQ(t().localRotation(), Quaternion::identity());
    TE::LocalScale(t(), 4.0f);
    TE::LocalScaleIdentity(t());
    ExpectNear(t().localScale(), {1, 1, 1});
}

TEST_F(Transforms, SettersKeepWhatTheyDoNotName) {
    TE::Position(t(), 1, 2, 3);
    ExpectNear(t().position(), {1, 2, 3});
    TE::Position(t(), 7, 8);  // z kept
    ExpectNear(t().position(), {7, 8, 3});
    TE::LocalPosition(t(), Vector3(1, 1, 4));
    TE::LocalPosition(t(), 2, 3);
    ExpectNear(t().localPosition(), {2, 3, 4});
    // Under a turned parent one world axis maps to another local axis, so these setters must keep
    // the other two world components, not the local ones. Local (2, 3, 4) is world (-1, 2, 9); the
    // three calls make it (10, 3, -1), and doubling x then gives (20, 3, -1).
    TE::PositionX(t(), 10);
    TE::PositionY(t(), [](float y) { return y + 1; });
    TE::PositionZ(t(), -1);
    Vector3 world = t().position();
    TE::PositionX(t(), [](float x) { return x * 2; });
    ExpectNear(t().position(), {world.x * 2, world.y, -1});
    TE::LocalPositionX(t(), 0);
    TE::LocalPositionY(t(), 0);
    TE::LocalPositionZ(t(), 5);
    ExpectNear(t().localPosition(), {0, 0, 5});

    TE::LocalScale(t(), Vector3(1, 2, 3));
    TE::LocalScale(t(), 5, 6);
    ExpectNear(t().localScale(), {5, 6, 3});
    TE::LocalScale(t(), 2.0f);
    ExpectNear(t().localScale(), {2, 2, 2});
    TE::LocalScaleX(t(), 1);
    // A negative factor is stored as given, which mirrors the object; it is neither clamped nor
    // made positive.
    TE::LocalScaleY(t(), -1);
    TE::LocalScaleZ(t(), 3);
    ExpectNear(t().localScale(), {1, -1, 3});
}

TEST_F(Transforms, RotationsAboutZ) {
    TE::Rotation(t(), 0, 0, 45);
    ExpectNear(t().eulerAngles(), {0, 0, 45}, 1e-3f);
    TE::RotationZ(t(), 30);  // world
    ExpectNear(t().eulerAngles(), {0, 0, 30}, 1e-3f);
    // The local angle is the world angle less the parent's, 30 - 90 = -60, and Euler angles are
    // reported from 0 up to 360, hence 300.
    ExpectNear(t().localEulerAngles(), {0, 0, 300}, 1e-3f);  // under the parent's 90
    // X and Y start at values other than zero, so the Z setter would be caught if it rebuilt the
    // rotation from Z alone.
    TE::LocalRotation(t(), Quaternion::Euler(20, 10, 5));
    TE::LocalRotationZ(t(), 70);  // local, x and y kept
    ExpectNear(t().localEulerAngles(), {20, 10, 70}, 1e-3f);
    TE::Rotation(t(), Quaternion::Euler(0, 0, 10));
    ExpectNear(TE::GetEulerAngles(t()), {0, 0, 10}, 1e-3f);
}

TEST_F(Transforms, GettersGiveTheValueOrWriteIt) {
    t().SetLocalPosition({1, 0, 0});
    t().SetLocalScale({3, 1, 1});
    ExpectNear(TE::GetPosition(t()), {5, 0, 1});  // turned a quarter and doubled by the parent
    Vector3 out;
    TE::GetLocalPosition(t(), out);
    ExpectNear(out, {1, 0, 0});
    ExpectNear(TE::GetLocalScale(t()), {3, 1, 1});
    using OutGetter = void (*)(const Transform&, Vector3&);
    // The element type fixes the signature that writes to an out parameter, which also settles the
    // choice where a getter has overloads. The four names must agree on the world scale: local (3,
    // 1, 1) times the parent's 2 is (6, 2, 2).
    for (OutGetter get : std::initializer_list<OutGetter>{&TE::GetScale, &TE::GetGlobalScale, &TE::GetWorldScale,
                                                          &TE::GetLossyScale}) {
        Vector3 s;
        get(t(), s);
        ExpectNear(s, {6, 2, 2});
    }
    Quaternion q;
    TE::GetRotation(t(), q);
    // The child has no local rotation here, so its world rotation is the parent's own and can be
    // compared exactly.
    EXPECT_EQ(q, parent->transform()->rotation());
    EXPECT_EQ(TE::GetLocalRotation(t()), Quaternion::identity());
}

TEST_F(Transforms, ParentKeepsTheWorldPoseAndCopyTakesTheOthersLocalPose) {
    auto other = Make("other");
    other->transform()->SetPosition({1, 1, 0});
    other->transform()->SetLocalEulerAngles({0, 0, 30});
    // Keeping the world pose means rewriting the local one. World (1, 1, 0) under this parent
    // becomes local (1.5, 2, -0.5), the rotation becomes 30 - 90 = -60 degrees about Z and the
    // scale 0.5, which undoes the parent's 2.
    TE::Parent(*other->transform(), parent->transform().get());
    EXPECT_EQ(other->transform()->parent(), parent->transform());
    ExpectNear(other->transform()->position(), {1, 1, 0});
    ExpectNear(other->transform()->eulerAngles(), {0, 0, 30}, 1e-3f);
    ExpectNear(other->transform()->worldScale(), {1, 1, 1});
    TE::AsRootTransform(*other->transform());
    EXPECT_EQ(other->transform()->parent(), nullptr);
    ExpectNear(other->transform()->position(), {1, 1, 0});

    auto copy = Make("copy");
    child->transform()->SetLocalPosition({1, 2, 3});
    child->transform()->SetLocalScale({4, 5, 6});
    // The destination comes first and the source second. The copy takes over the source's parent
    // along with its local values, and the equal world positions checked below follow from that.
    TE::CopyDataFromTrans(*copy->transform(), *child->transform());
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    ExpectNear(copy->transform()->localPosition(), {1, 2, 3});
    ExpectNear(copy->transform()->localScale(), {4, 5, 6});
    ExpectNear(copy->transform()->position(), child->transform()->position());
}

TEST_F(Transforms, SiblingOrder) {
    auto second = Make("second", parent);
    auto third = Make("third", parent);
    // The order starts as child, second, third. The calls turn it into third, child, second, then
    // back to child, second, third, and finally child, third, second.
    TE::AsFirstSibling(*third->transform());
    EXPECT_EQ(parent->transform()->GetChild(0), third->transform());
    TE::AsLastSibling(*third->transform());
    EXPECT_EQ(parent->transform()->GetChild(2), third->transform());
    TE::SiblingIndex(*third->transform(), 1);
    EXPECT_EQ(parent->transform()->GetChild(1), third->transform());
}

TEST_F(Transforms, DestroyAllChildTakesTheChildrenPresentAtTheStart) {
    auto second = Make("second", parent);
    auto grand = Make("grand", second);
    // Liveness is read after one frame has run, not straight after the call. The grandchild is not
    // a direct child of parent; it goes because second goes.
    TE::DestroyAllChild(*parent->transform());
    Frames(1);
    EXPECT_FALSE(child->IsAlive());
    EXPECT_FALSE(second->IsAlive());
    EXPECT_FALSE(grand->IsAlive());
    EXPECT_TRUE(parent->IsAlive());
    EXPECT_EQ(parent->transform()->childCount(), 0);
}

class Searches : public SceneFixture {
protected:
    // A -> B -> C, A -> D -> E(named "C"), A -> C2 (named "Deep" under B too)
    void SetUp() override {
        // The tree built here is A with the children B and D, B with the child C, and one object
        // named Target under C and another under D. Child order matters to the depth-first tests,
        // so B must be made before D. B is switched off to show that searches and walks still
        // enter an inactive branch.
        SceneFixture::SetUp();
        A = Make("A");
        B = Make("B", A);
        C = Make("C", B);
        D = Make("D", A);
        deepUnderB = Make("Target", C);
        directTarget = Make("Target", D);
        B->SetActive(false);
    }
    std::shared_ptr<SceneObject> A, B, C, D, deepUnderB, directTarget;
};

TEST_F(Searches, FindByPathReadsDotsAsSlashes) {
    EXPECT_EQ(TE::FindByPath(*A->transform(), "B.C"), C->transform());
    EXPECT_EQ(TE::FindByPath(*A->transform(), "B.C"), A->transform()->Find("B/C"));
    EXPECT_EQ(TE::FindByPath(*A->transform(), "B.C.Target"), deepUnderB->transform());
    // A path that leads nowhere gives null here, whereas ShowChildTransByPath throws for one.
    EXPECT_EQ(TE::FindByPath(*A->transform(), "B.X"), nullptr);
}

TEST_F(Searches, SeekTransPrefersADirectChildThenSearchesEachChildInTurn) {
    // "Target" is deep under B (the first child) and direct under D: D's is not direct to A,
    // so the depth-first search of B comes first.
    EXPECT_EQ(TE::SeekTrans(*A->transform(), "Target"), deepUnderB->transform());
    // This object becomes the last child of A, yet it wins over the deeper match in the first
    // child, because direct children are compared before any descent.
    auto direct = Make("Target", A);
    EXPECT_EQ(TE::SeekTrans(*A->transform(), "Target"), direct->transform());
    EXPECT_EQ(TE::SeekTrans(*A->transform(), "A"), nullptr);  // not itself
    EXPECT_EQ(TE::SeekTrans(*A->transform(), "nothing"), nullptr);
}

TEST_F(Searches, FindChildRecursionTriesItselfFirst) {
    EXPECT_EQ(TE::FindChildRecursion(*A->transform(), "A", TextCompare::Ordinal), A->transform());
    EXPECT_EQ(TE::FindChildRecursion(*A->transform(), "target", TextCompare::Ordinal), nullptr);
    // With case ignored both Target objects match; the one under B is reached first in depth-first
    // order.
    EXPECT_EQ(TE::FindChildRecursion(*A->transform(), "target", TextCompare::OrdinalIgnoreCase),
              deepUnderB->transform());
    // The capture has to exist before the search, since the line is logged during the call when
    // the predicate accepts an object.
    LogCapture capture;
    auto found = TE::FindChildRecursion(*A->transform(), [&](Transform& t) { return t.name() == "D"; });
    EXPECT_EQ(found, D->transform());
    EXPECT_TRUE(capture.Contains(LogKind::Info, "Hit D"));
    EXPECT_EQ(TE::FindChildRecursion(*A->transform(), [](Transform&) { return false; }), nullptr);
}

TEST_F(Searches, GetPathListsTheNamesBelowRoot) {
    // The root's own name is left out and each listed name is followed by a slash. Starting at the
    // root itself therefore lists nothing and gives an empty string.
    EXPECT_EQ(TE::GetPath(*C->transform(), B->transform().get()), "C/");
    EXPECT_EQ(TE::GetPath(*C->transform(), nullptr), "A/B/C/");
    EXPECT_EQ(TE::GetPath(*C->transform(), D->transform().get()), "A/B/C/");  // not an ancestor
    EXPECT_EQ(TE::GetPath(*C->transform(), C->transform().get()), "");
}

TEST_F(Searches, WalksVisitInactiveObjectsSelfFirst) {
    std::vector<std::string> names;
    TE::ActionRecursion(*A->transform(), [&](Transform& t) { names.push_back(t.name()); });
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "Target", "D", "Target"}));

    // The prefix matches both Target objects and nothing else. The checks read each object's own
    // flag, which an inactive ancestor such as B does not change.
    TE::HideByPrefix(*A->transform(), "Tar");
    EXPECT_FALSE(deepUnderB->activeOwn());
    EXPECT_FALSE(directTarget->activeOwn());
    EXPECT_TRUE(D->activeOwn());
    TE::HideByPrefix(*A->transform(), "A");  // itself too
    EXPECT_FALSE(A->activeOwn());

    // B has been off since SetUp and A was hidden just above; the path is still resolved from A
    // and sets only B's own flag.
    TE::ShowChildTransByPath(*A->transform(), "B");
    EXPECT_TRUE(B->activeOwn());
    TE::HideChildTransByPath(*A->transform(), "B/C");
    EXPECT_FALSE(C->activeOwn());
    EXPECT_THROW(TE::ShowChildTransByPath(*A->transform(), "B/nothing"), std::invalid_argument);
}

}  // namespace
