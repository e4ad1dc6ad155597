// Transform hierarchy maths and the value types it rests on.
#include <gmock/gmock.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "platform/engine/MathTypes.h"

using namespace Engine;
using namespace EngineTest;

namespace {

// Ties the hierarchy tests to the engine fixture. The maths and colour tests use plain TEST
// instead, as they create no scene objects.
class TransformTest : public EngineFixture {};

// Compares each component with an absolute tolerance and prints both whole vectors on a mismatch.
// The checks are non-fatal, so one failing call can report x, y and z together. Callers that
// compare angles in degrees pass a wider tolerance than the default.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, tol) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, tol) << a << " vs " << b;
}

TEST(QuaternionTest, EulerRotatesAboutZThenXThenY) {
    // These three single-axis turns fix the handedness: a positive quarter turn takes forward to
    // right about y, right to up about z, and up to forward about x.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::up(), Vector3::forward());
    // z first, then x, then y: the order shows when two axes turn.
    ExpectNear(Quaternion::Euler(90, 90, 0) * Vector3::forward(), -Vector3::up());
    // The x turn leaves right where it is, then the y turn takes it to -forward. With y first,
    // right would become -forward and the x turn would then tip it to up.
    ExpectNear(Quaternion::Euler(90, 90, 0) * Vector3::right(), -Vector3::forward());
    // The z turn takes right to up, and the y turn cannot move up. The other order would end at
    // -forward.
    ExpectNear(Quaternion::Euler(0, 90, 90) * Vector3::right(), Vector3::up());
    // The axis has length 2, so this holds only if AngleAxis normalises it before building the
    // quaternion.
    ExpectNear(Quaternion::AngleAxis(90, {0, 0, 2}) * Vector3::right(), Vector3::up());
}

TEST(QuaternionTest, EulerAnglesComeBackInZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    // Inputs outside the range come back wrapped: -10 as 350, 370 as 10, -90 as 270. At x = 90 the
    // y and z turns share one axis, so many y and z pairs describe the same rotation; the {90, 30,
    // 0} case fixes the convention that y carries the whole turn and z reads 0.
    for (auto c : {Case{{30, 45, 60}, {30, 45, 60}}, Case{{-10, 0, 0}, {350, 0, 0}}, Case{{0, 0, 370}, {0, 0, 10}},
                   Case{{0, -90, 0}, {0, 270, 0}}, Case{{10, 200, 300}, {10, 200, 300}},
                   Case{{90, 30, 0}, {90, 30, 0}}, Case{{0, 0, 0}, {0, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.in);
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        // The tolerance is in degrees and wide, because the angles go through a float quaternion
        // and inverse trigonometry.
        ExpectNear(e, c.out, 2e-3f);
        // The same rotation (q and -q both describe it).
        EXPECT_GT(std::abs(Quaternion::Dot(Quaternion::Euler(e), Quaternion::Euler(c.in))), 0.99999f);
        // The range is half open: an angle that rounds up to a full turn has to come back as 0,
        // not 360.
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
    }
}

TEST(MatrixTest, TrsInverseAndPointMaths) {
    // Translation, rotation and a different scale on each axis are all present, so a part applied
    // in the wrong order shows up in the checks below.
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    Matrix4x4 id = m * m.inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(id(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    Vector3 p{0.5f, -1, 2};
    ExpectNear(m.inverse().MultiplyPointAffine(m.MultiplyPointAffine(p)), p);
    // A TRS matrix has no perspective part, so the general and the affine point routines must
    // agree on it.
    ExpectNear(m.MultiplyPoint(p), m.MultiplyPointAffine(p));
    // MultiplyVector leaves out the translation, so adding (1, 2, 3) back by hand must give the
    // transformed point.
    ExpectNear(m.MultiplyVector(p) + Vector3(1, 2, 3), m.MultiplyPointAffine(p));
    // Rotation and translation leave the determinant alone, so it is the product of the scales: 2
    // * 3 * 4 = 24.
    EXPECT_NEAR(m.determinant(), 24.0f, 1e-4f);
    EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).inverse() == Matrix4x4::zero());  // singular
    EXPECT_TRUE(m.transpose().transpose() == m);
}

TEST(ColorTest, ConversionsRoundAndClamp) {
    // Channels are clamped to 0..1 and then rounded: 1.2 gives 255, 0.5 * 255 = 127.5 gives 128,
    // -0.1 gives 0 and 0.2 * 255 gives 51.
    Color32 c = Color(1.2f, 0.5f, -0.1f, 0.2f);
    EXPECT_EQ(c, Color32(255, 128, 0, 51));
    Color back = Color32(255, 0, 51, 255);
    EXPECT_TRUE(back == Color(1, 0, 0.2f, 1));
    // A rectangle owns its minimum edge but not its maximum one: (0, 0) is inside, while x = 2 is
    // already outside. Overlaps follows the same rule, so two rectangles that merely touch at x =
    // 2 do not overlap.
    EXPECT_TRUE(Rect(0, 0, 2, 2).Contains({0, 0}));
    EXPECT_FALSE(Rect(0, 0, 2, 2).Contains({2, 1}));
    EXPECT_TRUE(Rect(0, 0, 2, 2).Overlaps(Rect(1, 1, 2, 2)));
    EXPECT_FALSE(Rect(0, 0, 2, 2).Overlaps(Rect(2, 0, 1, 1)));
}

// Owns both objects, so they stay reachable for as long as the test keeps the rig.
struct Rig {
    std::shared_ptr<SceneObject> parent, child;
};
// Builds the pose the tests below calculate with: the parent sits at (1, 2, 0), turned 90 degrees
// about z and scaled by 2, and the child sits at local (1, 0, 0). Parenting with false keeps the
// child's own rotation and unit scale.
Rig MakeRig() {
    Rig r{SceneObject::New("parent"), SceneObject::New("child")};
    auto p = r.parent->transform();
    p->SetLocalPosition({1, 2, 0});
    p->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    p->SetLocalScale({2, 2, 2});
    r.child->transform()->SetParent(p, false);
    r.child->transform()->SetLocalPosition({1, 0, 0});
    return r;
}

TEST_F(TransformTest, WorldPoseComposesDownTheHierarchy) {
    auto rig = MakeRig();
    auto c = rig.child->transform();
    // Scale comes first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), then (0, 2,
    // 0), then (1, 4, 0).
    ExpectNear(c->position(), {1, 4, 0});
    ExpectNear(c->eulerAngles(), {0, 0, 90}, 1e-3f);
    ExpectNear(c->worldScale(), {2, 2, 2});
    ExpectNear(c->right(), Vector3::up());
    // The same path from the child's space: (0, 1, 0) scales to (0, 2, 0), turns to (-2, 0, 0) and
    // lands at (-1, 4, 0) once the child's position is added.
    ExpectNear(c->TransformPoint({0, 1, 0}), {-1, 4, 0});
    ExpectNear(c->InverseTransformPoint({-1, 4, 0}), {0, 1, 0});
    ExpectNear(c->localToWorldMatrix().MultiplyPointAffine({0, 1, 0}), {-1, 4, 0});
    ExpectNear(c->worldToLocalMatrix().MultiplyPointAffine({-1, 4, 0}), {0, 1, 0});
    // Directions take the rotation but not the scale, so the result has length 1, not 2.
    ExpectNear(c->TransformDirection(Vector3::right()), Vector3::up());
    ExpectNear(c->InverseTransformDirection(Vector3::up()), Vector3::right());

    c->SetPosition({1, 2, 0});  // the parent's origin
    ExpectNear(c->localPosition(), {0, 0, 0});
    // An upright world rotation under a parent turned by 90 needs a local turn of -90, which reads
    // back as 270.
    c->SetRotation(Quaternion::identity());
    ExpectNear(c->localEulerAngles(), {0, 0, 270}, 1e-3f);

    // Non-uniform scales multiply along aligned axes.
    rig.parent->transform()->SetLocalRotation(Quaternion::identity());
    rig.parent->transform()->SetLocalScale({2, 3, 1});
    c->SetLocalRotation(Quaternion::identity());
    c->SetLocalScale({0.5f, 2, 1});
    ExpectNear(c->worldScale(), {1, 6, 1});

    // A zero scale maps that axis to 0 on the way back instead of dividing by zero.
    rig.parent->transform()->SetLocalScale({0, 1, 1});
    // The child now sits at (1, 2, 0) with world scale (0, 2, 1). The offset is (4, 3, 0), so y
    // gives 3 / 2 = 1.5 and x, whose scale is 0, gives 0.
    ExpectNear(c->InverseTransformPoint({5, 5, 0}), {0, 1.5f, 0});
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalValues) {
    auto rig = MakeRig();
    auto other = SceneObject::New("other");
    auto c = rig.child->transform();
    // The world pose has to be read before the parent changes, as it is the reference for the
    // checks after it.
    Vector3 worldPos = c->position();
    Quaternion worldRot = c->rotation();
    Vector3 lossy = c->worldScale();

    c->SetParent(other->transform());  // keeps the world pose by default
    ExpectNear(c->position(), worldPos);
    EXPECT_TRUE(c->rotation() == worldRot);
    ExpectNear(c->worldScale(), lossy);
    // The new parent adds no scale, so the factor of 2 that came from the old parent has to move
    // into the local scale.
    ExpectNear(c->localScale(), {2, 2, 2});

    c->SetParent(rig.parent->transform(), true);
    // Going back under the first parent while keeping the world pose must restore the original
    // local values.
    ExpectNear(c->localPosition(), {1, 0, 0});
    ExpectNear(c->localScale(), {1, 1, 1});

    // A null parent is allowed and makes the child a root object. As the local values stay, the
    // world position jumps to (1, 0, 0).
    c->SetParent(nullptr, false);  // keeps the local values
    ExpectNear(c->position(), {1, 0, 0});
    EXPECT_EQ(c->parent(), nullptr);
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndSiblingIndexIsClamped) {
    auto root = SceneObject::New("root");
    std::vector<std::shared_ptr<SceneObject>> kids;
    for (const char* n : {"a", "b", "c"}) {
        kids.push_back(SceneObject::New(n));
        kids.back()->transform()->SetParent(root->transform());
    }
    // Reads the children anew on every call, so the string shows the sibling order at that moment.
    auto names = [&] {
        std::string s;
        for (int i = 0; i < root->transform()->childCount(); ++i) s += root->transform()->GetChild(i)->name();
        return s;
    };
    EXPECT_EQ(names(), "abc");
    kids[2]->transform()->SetAsFirstSibling();
    EXPECT_EQ(names(), "cab");
    kids[2]->transform()->SetSiblingIndex(99);
    EXPECT_EQ(names(), "abc");
    // The negative index is clamped to 0, where "a" already stands, so the order does not change.
    kids[0]->transform()->SetSiblingIndex(-5);
    EXPECT_EQ(names(), "abc");
    kids[0]->transform()->SetAsLastSibling();
    EXPECT_EQ(names(), "bca");
    EXPECT_EQ(kids[0]->transform()->GetSiblingIndex(), 2);
    // Setting a sibling index clamps, but reading a child is strict: with three children the valid
    // indices are 0 to 2.
    EXPECT_THROW(root->transform()->GetChild(3), std::out_of_range);
    EXPECT_THROW(root->transform()->GetChild(-1), std::out_of_range);
    EXPECT_EQ(kids[1]->transform()->root(), root->transform());

    // Root objects are siblings too.
    auto second = SceneObject::New("second");
    // Compares with the first root's index instead of a fixed number, so other root objects in the
    // scene do not matter.
    EXPECT_EQ(second->transform()->GetSiblingIndex(), root->transform()->GetSiblingIndex() + 1);

    // The child leaves its parent's list at once, without a frame having to run: "bca" loses "c".
    Object::DestroyNow(kids[2]);
    EXPECT_EQ(names(), "ba");
}

TEST_F(TransformTest, RejectsCyclesAndChangesWhileDestroying) {
    auto a = SceneObject::New("a");
    auto b = SceneObject::New("b");
    b->transform()->SetParent(a->transform());
    EXPECT_THROW(a->transform()->SetParent(b->transform()), std::invalid_argument);
    EXPECT_THROW(a->transform()->SetParent(a->transform()), std::invalid_argument);
    // The rejected calls must leave the hierarchy as it was.
    EXPECT_EQ(b->transform()->parent(), a->transform());
    EXPECT_TRUE(b->transform()->IsChildOf(*a->transform()));
    EXPECT_FALSE(a->transform()->IsChildOf(*b->transform()));

    // A destroy moment cannot move its dying object or hang another one under it.
    struct Mover : Behaviour {
        std::shared_ptr<SceneObject> outsider;
        std::string error;
        void OnDestroy() override {
            // The exception is caught inside OnDestroy and its text kept, so the test can check it
            // after the destruction is over.
            try {
                outsider->transform()->SetParent(transform());
            } catch (const std::logic_error& e) {
                error = e.what();
            }
        }
    };
    auto m = b->AddComponent<Mover>();
    m->outsider = SceneObject::New("outsider");
    // Destroying the parent takes the child along, which is what runs the Mover's OnDestroy while
    // "b" is dying.
    Object::DestroyNow(a);
    EXPECT_EQ(m->error, "The scene object 'b' is being destroyed.");
    EXPECT_TRUE(m->outsider->IsAlive());
    EXPECT_EQ(m->outsider->transform()->parent(), nullptr);
    // After the destruction the same kind of call fails with a different error type. The shared
    // pointers still keep the dead objects reachable, so this can be tested.
    EXPECT_THROW(b->transform()->SetParent(nullptr), DestroyedObjectError);
}

TEST_F(TransformTest, FindFollowsAPathOfNamesIncludingInactiveObjects) {
    auto root = SceneObject::New("root");
    auto make = [](const char* name, const std::shared_ptr<SceneObject>& parent) {
        auto g = SceneObject::New(name);
        g->transform()->SetParent(parent->transform());
        return g;
    };
    auto a1 = make("a", root);  // a dead end: has no "b"
    auto a2 = make("a", root);
    auto b = make("b", a2);
    auto c = make("c", b);
    b->SetActive(false);
    // Find must not settle on the first "a": that one has no "b", so the search goes back and
    // tries the second. It also passes through the inactive "b".
    EXPECT_EQ(root->transform()->Find("a/b/c"), c->transform());
    // Empty parts between or after slashes are skipped.
    EXPECT_EQ(root->transform()->Find("a//b/"), b->transform());
    // With two children of the same name, the first in sibling order wins.
    EXPECT_EQ(root->transform()->Find("a"), a1->transform());
    EXPECT_EQ(root->transform()->Find(""), root->transform());
    EXPECT_EQ(root->transform()->Find("b"), nullptr);  // not a direct child
    EXPECT_EQ(root->transform()->Find("a/x"), nullptr);
}

}  // namespace
