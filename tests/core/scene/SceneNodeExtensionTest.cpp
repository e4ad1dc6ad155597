// Scene-object helpers: layers, names, sorting, switching parts of an object tree off, and the
// component forms of destruction.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "core/scene/SceneNodeExtension.h"
#include "core/scene/SceneNodeNameHelper.h"
#include "core/scene/TransformExtension.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Renderer.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/Body2D.h"

using namespace Engine;
using SNE = SceneNodeExtension;

namespace {

// Builds a small tree with one inactive branch and runs the scene-node helpers over it, which
// separates the helpers that reach inactive objects (layers, sorting, animator culling) from those
// that stop at active ones (trails, rigidbodies, colliders). Chained helpers return a reference to
// their argument, so those results are compared by address. Destruction takes effect as Frames
// runs, and checks before and after it tell a request from its result. The walks borrow static
// scratch lists, and the last tests check that these are reused, kept apart when nested and
// released after an exception.
class SceneNodes : public SceneFixture {
protected:
    // root -> a (inactive) -> a1, root -> b
    void SetUp() override {
        SceneFixture::SetUp();
        root = Make("root");
        a = Make("a", root);
        a1 = Make("a1", a);
        b = Make("b", root);
        a->SetActive(false);
    }
    std::shared_ptr<SceneObject> root, a, a1, b;
};

TEST_F(SceneNodes, ResetSortingNumbersEveryRendererInGatherOrder) {
    auto r0 = root->AddComponent<SpriteRenderer>();
    auto r1 = a1->AddComponent<SpriteRenderer>();  // under an inactive object
    auto r2 = b->AddComponent<LineRenderer>();
    // Starting at 40 shows that the 0 below is written by the helper and isn't just the default.
    r0->SetSortingOrder(40);
    SNE::ResetSorting(*root);
    EXPECT_EQ(r0->sortingOrder(), 0);
    // The walk goes down a branch before it moves to the next sibling, so a1 under a comes before
    // b.
    EXPECT_EQ(r1->sortingOrder(), 1);
    EXPECT_EQ(r2->sortingOrder(), 2);
    // The casts give the braced list a single element type, which a range-for over it needs.
    for (auto& r : {std::static_pointer_cast<Renderer>(r0), std::static_pointer_cast<Renderer>(r1),
                    std::static_pointer_cast<Renderer>(r2)})
        EXPECT_EQ(r->sortingLayerName(), "Map");
}

TEST_F(SceneNodes, LayersOnTheObjectAloneOrOnTheWholeTree) {
    EXPECT_EQ(&SNE::Layer(*root, "Map"), root.get());
    EXPECT_EQ(root->layer(), kMapLayer);
    EXPECT_EQ(b->layer(), 0);  // children keep theirs
    SNE::SetAllLayer(*root, 10);
    for (auto& go : {root, a, a1, b}) EXPECT_EQ(go->layer(), 10);
    SNE::ChangeObjLayer(*root, 3);
    for (auto& go : {root, a, a1, b}) EXPECT_EQ(go->layer(), 3);
    SNE::SetMapLayer(*a1);
    EXPECT_EQ(a1->layer(), kMapLayer);

    auto box = b->AddComponent<BoxCollider>();
    // Called on a component, Layer sets the layer of the object that carries it and returns the
    // component, so the chain keeps its type.
    EXPECT_EQ(&SNE::Layer(*box, "Land"), box.get());
    EXPECT_EQ(b->layer(), 10);
    try {
        SNE::Layer(*root, "Lnad");
        FAIL() << "an unknown layer name must fail";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "no layer is named 'Lnad'");
    }
    // The failed lookup must leave the layer that ChangeObjLayer set before.
    EXPECT_EQ(root->layer(), 3);
}

TEST_F(SceneNodes, ShowHideNameChainAndGetOrAddComponentAddsOnce) {
    SNE::Name(SNE::Hide(*b), "renamed");
    EXPECT_FALSE(b->activeOwn());
    EXPECT_EQ(b->name(), "renamed");
    SNE::Show(*b);
    EXPECT_TRUE(b->activeOwn());
    auto first = SNE::GetOrAddComponent<Animator>(*b);
    EXPECT_EQ(SNE::GetOrAddComponent<Animator>(*b), first);
    // Counting also rules out a second Animator that was added but not returned.
    EXPECT_EQ(b->FindComponents<Animator>().size(), 1u);
}

TEST_F(SceneNodes, InactiveObjectsAreVisitedOnlyWhereTheHelperSaysSo) {
    auto rootAnim = root->AddComponent<Animator>();
    auto hiddenAnim = a1->AddComponent<Animator>();
    SNE::SetAnimatorCulling(*root, AnimatorCulling::SkipAllOffscreen);
    EXPECT_EQ(rootAnim->culling(), AnimatorCulling::SkipAllOffscreen);
    EXPECT_EQ(hiddenAnim->culling(), AnimatorCulling::SkipAllOffscreen);

    // Both trails get a point first, so that a count of 0 proves clearing and a count of 1 proves
    // the trail was passed over.
    auto shown = b->AddComponent<TrailRenderer>();
    auto hidden = a1->AddComponent<TrailRenderer>();
    shown->AddPosition({1, 0, 0});
    hidden->AddPosition({1, 0, 0});
    SNE::ClearTrails(*root);
    EXPECT_EQ(shown->positionCount(), 0);
    EXPECT_EQ(hidden->positionCount(), 1);
}

TEST_F(SceneNodes, RigidbodiesAndCollidersOfActiveObjectsGo) {
    auto body = b->AddComponent<Body2D>();
    auto hiddenBody = a1->AddComponent<Body2D>();
    SNE::UnSimulateRigidbodies(*root);
    EXPECT_FALSE(body->simulated());
    EXPECT_TRUE(hiddenBody->simulated());

    auto other = b->AddComponent<Body2D>();
    SNE::DestroyRigidbodies(*root);
    // DestroyRigidbodies ends the simulation at once, although the component itself lives on until
    // the frame is over.
    EXPECT_FALSE(other->simulated());
    EXPECT_TRUE(other->IsAlive());  // destroyed at the end of the frame
    Frames(1);
    // This body was already out of the simulation, and DestroyRigidbodies still has to find it.
    EXPECT_FALSE(body->IsAlive());
    EXPECT_FALSE(other->IsAlive());
    EXPECT_TRUE(hiddenBody->IsAlive());

    auto box = b->AddComponent<BoxCollider>();
    auto hiddenBox = a1->AddComponent<BoxCollider>();
    box->SetEnabled(false);  // a disabled collider on an active object still counts
    SNE::DestroyColliders(*root);
    Frames(1);
    EXPECT_FALSE(box->IsAlive());
    EXPECT_TRUE(hiddenBox->IsAlive());
    EXPECT_TRUE(b->IsAlive());
}

TEST_F(SceneNodes, ComponentFormsDestroyTheirObject) {
    auto anim = b->AddComponent<Animator>();
    EXPECT_EQ(&SNE::DestroyGameObj(*anim), anim.get());
    Frames(1);
    EXPECT_FALSE(b->IsAlive());
    // Gone already: the graceful forms do nothing, the plain one is an error.
    EXPECT_EQ(&SNE::DestroyGameObjGracefully(*anim), anim.get());
    // The delayed graceful form must accept the dead component too and schedule nothing for it.
    SNE::DestroyGameObjAfterDelayGracefully(*anim, 1);
    EXPECT_THROW(SNE::DestroyGameObj(*anim), DestroyedObjectError);

    auto later = a1->AddComponent<Animator>();
    // With a delay of 0.1 the object survives three frames and is gone after six. The countdown
    // also runs for an object under an inactive parent.
    SNE::DestroyGameObjAfterDelay(*later, 0.1f);
    Frames(3);
    EXPECT_TRUE(a1->IsAlive());
    Frames(3);
    EXPECT_FALSE(a1->IsAlive());

    // A component destroyed on its own: its object stays.
    auto gone = root->AddComponent<Animator>();
    // DestroyNow takes effect without a frame, so the graceful call on the next line already sees
    // a dead component and must not touch root.
    Object::DestroyNow(gone);
    SNE::DestroyGameObjGracefully(*gone);
    Frames(1);
    EXPECT_TRUE(root->IsAlive());
}

TEST_F(SceneNodes, NamesCarryTheTemplateAndEntityIds) {
    SceneNodeNameHelper::SetBombName(*b, 12, 7);
    EXPECT_EQ(b->name(), "bomb_12_7");
    // Given a transform, the helper renames the object it belongs to. A negative id keeps its
    // sign, and the largest 32-bit value is written in full.
    SceneNodeNameHelper::SetNpcName(*b->transform(), -3, 2147483647);
    EXPECT_EQ(b->name(), "npc_-3_2147483647");
    SceneNodeNameHelper::SetEffectName(*b, 0, 1);
    EXPECT_EQ(b->name(), "effect_0_1");
}

TEST_F(SceneNodes, WalksReuseTheirScratchListAndNestedWalksGetTheirOwn) {
    root->AddComponent<SpriteRenderer>();
    b->AddComponent<SpriteRenderer>();
    SNE::ResetSorting(*root);
    // The first walk has grown the list to hold at least the two renderers of root and b. An
    // unchanged capacity after the second walk shows that the storage was kept.
    size_t warm = SNE::renderers.capacity();
    EXPECT_GE(warm, 2u);
    SNE::ResetSorting(*root);
    EXPECT_EQ(SNE::renderers.capacity(), warm);
    EXPECT_FALSE(SNE::renderers.held());

    // An action of a walk runs other walks over the same kind: each sees its whole list.
    std::vector<std::string> visited;
    TransformExtension::ActionRecursion(*root->transform(), [&](Transform& t) {
        visited.push_back(t.name());
        // The outer walk still holds its list here, so the three inner walks need lists of their
        // own; sharing one would overwrite the entries still to be visited.
        if (t.name() == "root") {
            SNE::SetAllLayer(*root, 10);
            TransformExtension::HideByPrefix(*b->transform(), "b");
            TransformExtension::ActionRecursion(*a->transform(), [&](Transform& inner) { visited.push_back("+" + inner.name()); });
        }
    });
    // The inner walk over a finishes during the visit to root, hence +a and +a1 come before a. b
    // is visited last although it was hidden in the meantime.
    EXPECT_EQ(visited, (std::vector<std::string>{"root", "+a", "+a1", "a", "a1", "b"}));
    EXPECT_EQ(a1->layer(), 10);
    // HideByPrefix also matches the transform it starts from, not just those below it.
    EXPECT_FALSE(b->activeOwn());
    EXPECT_FALSE(SNE::transforms.held());
}

TEST_F(SceneNodes, AnActionThatThrowsLeavesTheListFree) {
    EXPECT_THROW(TransformExtension::ActionRecursion(*root->transform(),
                                                     [](Transform&) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    EXPECT_FALSE(SNE::transforms.held());
    // A walk after the failure must see b alone, with nothing left over from the aborted walk over
    // root.
    std::vector<std::string> visited;
    TransformExtension::ActionRecursion(*b->transform(), [&](Transform& t) { visited.push_back(t.name()); });
    EXPECT_EQ(visited, std::vector<std::string>{"b"});
}

}  // namespace
