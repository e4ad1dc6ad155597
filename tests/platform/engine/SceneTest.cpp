// Scene objects: finding, components, hierarchy search order and bad use.
#include <gmock/gmock.h>

#include "EngineTestSupport.h"

using namespace Engine;
using namespace EngineTest;
using ::testing::ElementsAre;

namespace {

// Covers how scene objects are found by name or path, how component searches walk the hierarchy,
// who owns a component, and how destruction proceeds. Trees are built with SceneObject::New and
// Child, then marked with labelled components or with Recorder behaviours that write to the
// fixture's journal j, so that order can be compared as lists of strings. Object::Destroy only
// queues its target, and a call to Frames carries it out, while Object::DestroyNow acts before it
// returns.
class SceneTest : public EngineFixture {};

// The label tells instances apart, so a search result can be checked for order as well as for
// size. SpecialTagged adds nothing but a type: a search for Tagged must find it too, and a search
// for SpecialTagged must leave plain ones out.
struct Tagged : Behaviour {
    explicit Tagged(std::string t) : label(std::move(t)) {}
    std::string label;
};
struct SpecialTagged : Tagged {
    using Tagged::Tagged;
};

// The parent link is made between transforms, not objects. Children made one after another keep
// that order as siblings, which the depth-first test relies on.
std::shared_ptr<SceneObject> Child(const char* name, const std::shared_ptr<SceneObject>& parent) {
    auto g = SceneObject::New(name);
    g->transform()->SetParent(parent->transform());
    return g;
}

TEST_F(SceneTest, FindReturnsTheFirstActiveObjectByCreationOrder) {
    auto first = SceneObject::New("dup");
    auto second = SceneObject::New("dup");
    EXPECT_EQ(SceneObject::Find("dup"), first);
    // An inactive object is passed over, so the next one of the same name in creation order is
    // returned.
    first->SetActive(false);
    EXPECT_EQ(SceneObject::Find("dup"), second);
    // Creation order, not sibling order.
    second->transform()->SetAsFirstSibling();
    // Reactivating does not move the object to the end of the order: first wins again although
    // second is now the first sibling.
    first->SetActive(true);
    EXPECT_EQ(SceneObject::Find("dup"), first);
    EXPECT_EQ(SceneObject::Find("missing"), nullptr);

    auto canvas = SceneObject::New("Canvas");
    auto button = Child("reset_Btn", canvas);
    auto panel = SceneObject::New("Panel");
    // A second Canvas with its own reset_Btn makes the path "Canvas/reset_Btn" ambiguous, since it
    // now ends at two objects.
    auto nested = Child("Canvas", panel);
    auto deepButton = Child("reset_Btn", nested);
    // Without a leading slash a path may start at an object of any depth. Both buttons match here,
    // and the one created earlier is returned.
    EXPECT_EQ(SceneObject::Find("Canvas/reset_Btn"), button);
    EXPECT_EQ(SceneObject::Find("Panel/Canvas/reset_Btn"), deepButton);
    EXPECT_EQ(SceneObject::Find("/Canvas/reset_Btn"), button);
    button->SetActive(false);
    EXPECT_EQ(SceneObject::Find("Canvas/reset_Btn"), deepButton);
    EXPECT_EQ(SceneObject::Find("/Canvas/reset_Btn"), nullptr);  // the deep one is not under a root Canvas
    EXPECT_EQ(SceneObject::Find("/"), nullptr);
}

TEST_F(SceneTest, ComponentsInChildrenComeInDepthFirstPreOrder) {
    // root(A) -> [x(B) -> [x1(C)], y(inactive, D) -> [y1(E)], z(F, G)]
    auto root = SceneObject::New("root");
    auto x = Child("x", root);
    auto x1 = Child("x1", x);
    auto y = Child("y", root);
    auto y1 = Child("y1", y);
    auto z = Child("z", root);
    root->AddComponent<Tagged>("A");
    x->AddComponent<SpecialTagged>("B");
    x1->AddComponent<Tagged>("C");
    y->AddComponent<Tagged>("D");
    y1->AddComponent<Tagged>("E");
    z->AddComponent<Tagged>("F");
    z->AddComponent<SpecialTagged>("G")->SetEnabled(false);  // disabled ones are found
    y->SetActive(false);

    // Generic, so that it takes the results of both component types.
    auto labels = [](const auto& v) {
        std::vector<std::string> out;
        for (auto& t : v) out.push_back(t->label);
        return out;
    };
    // An inactive object hides its whole subtree: y1 was never switched off itself, yet E is
    // missing along with D. Passing true brings both back at their usual place in the order.
    EXPECT_THAT(labels(root->FindComponentsBelow<Tagged>()), ElementsAre("A", "B", "C", "F", "G"));
    EXPECT_THAT(labels(root->FindComponentsBelow<Tagged>(true)), ElementsAre("A", "B", "C", "D", "E", "F", "G"));
    EXPECT_THAT(labels(root->FindComponentsBelow<SpecialTagged>()), ElementsAre("B", "G"));
    // The search starts at root itself, but root carries only a plain Tagged, so the first match
    // is the one on x.
    EXPECT_EQ(root->FindComponentBelow<SpecialTagged>()->label, "B");
    EXPECT_EQ(y->FindComponentBelow<Tagged>(), nullptr);  // itself inactive
    EXPECT_EQ(y->FindComponentBelow<Tagged>(true)->label, "D");
    EXPECT_EQ(z->FindComponents<Tagged>().size(), 2u);
    EXPECT_EQ(z->FindComponent<Tagged>()->label, "F");
    EXPECT_EQ(z->FindComponent<Transform>(), z->transform());
    // Each of the six objects has a transform from creation. The true is needed to count those of
    // y and y1.
    EXPECT_EQ(root->FindComponentsBelow<Transform>(true).size(), 6u);
}

TEST_F(SceneTest, ComponentsKnowTheirObjectAndShareItsName) {
    auto go = SceneObject::New("owner");
    auto t = go->AddComponent<Tagged>("t");
    EXPECT_EQ(t->sceneObject(), go);
    EXPECT_EQ(t->transform(), go->transform());
    EXPECT_EQ(t->name(), "owner");
    // A component has no name of its own; setting it renames the object.
    t->SetName("renamed");
    EXPECT_EQ(go->name(), "renamed");
    EXPECT_EQ(t->TypeName(), "Tagged");
    EXPECT_EQ(go->TypeName(), "SceneObject");
    EXPECT_NE(go->GetObjectId(), t->GetObjectId());

    // A component may be built before it has an object. Until it is attached, asking for its
    // object throws.
    auto loose = std::make_shared<Tagged>("loose");
    EXPECT_THROW(loose->sceneObject(), std::logic_error);
    go->AddComponentInstance(loose);
    EXPECT_EQ(loose->sceneObject(), go);
    // Attaching is refused for a component that already has an owner, for null, and for a second
    // Transform.
    EXPECT_THROW(SceneObject::New("other")->AddComponentInstance(loose), std::invalid_argument);
    EXPECT_THROW(go->AddComponentInstance(nullptr), std::invalid_argument);
    EXPECT_THROW(go->AddComponentInstance(std::make_shared<Transform>()), std::invalid_argument);

    // Once the object itself is gone, a component held alone reports that clearly.
    std::weak_ptr<SceneObject> weak = go;
    // The component t is still held here, yet the object expires once go is reset: a component
    // does not keep its object alive.
    Object::DestroyNow(go);
    go.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_THROW(t->sceneObject(), DestroyedObjectError);
    EXPECT_FALSE(t->IsAlive());
}

TEST_F(SceneTest, LayersTagsAndDefaults) {
    auto go = SceneObject::New();
    EXPECT_EQ(go->name(), "scene object");
    EXPECT_EQ(go->layer(), 0);
    EXPECT_EQ(go->tag(), "Untagged");
    go->SetLayer(31);
    EXPECT_EQ(go->layer(), 31);
    // Layers run from 0 to 31. A refused value leaves the earlier one in place, as the check for
    // 31 below shows.
    EXPECT_THROW(go->SetLayer(32), std::invalid_argument);
    EXPECT_THROW(go->SetLayer(-1), std::invalid_argument);
    EXPECT_EQ(go->layer(), 31);
    go->SetTag("MainCamera");
    EXPECT_TRUE(go->CompareTag("MainCamera"));
    EXPECT_TRUE(go->activeOwn());
    EXPECT_TRUE(go->activeInScene());
}

TEST_F(SceneTest, DestroyingFromADestroyMomentIsHandledTheSameFrame) {
    // Queues another object while the queue is already being worked through.
    struct Chain : Recorder {
        using Recorder::Recorder;
        std::shared_ptr<SceneObject> next;
        void OnDestroy() override {
            Recorder::OnDestroy();
            Object::Destroy(next);
        }
    };
    auto a = SceneObject::New("a");
    auto b = SceneObject::New("b");
    a->AddComponent<Chain>(j, "a")->next = b;
    b->AddComponent<Recorder>(j, "b");
    Object::Destroy(a);
    // Drops the lines written during setup, so that the journal holds only what the frame adds.
    j.Clear();
    Frames(1, 0);
    // The frame may write other moments before the destruction, so only the last four lines are
    // compared. All four must come from one frame: b, queued during a's OnDestroy, is not left for
    // the next.
    std::vector<std::string> tail(j.lines.end() - 4, j.lines.end());
    EXPECT_THAT(tail, ElementsAre("a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"));
    EXPECT_FALSE(b->IsAlive());
}

TEST_F(SceneTest, DestroyingAnAncestorFromADestroyMomentDeliversEachMomentOnce) {
    // The child's OnDestroy destroys its parent at once, while the child is half torn down.
    struct KillsParent : Recorder {
        using Recorder::Recorder;
        // Records first, so that k.OnDestroy stands before the lines the parent's destruction
        // adds. The parent link must still be usable at this point.
        void OnDestroy() override {
            Recorder::OnDestroy();
            Object::DestroyNow(transform()->parent()->sceneObject());
        }
    };
    auto parent = SceneObject::New("parent");
    auto child = Child("child", parent);
    parent->AddComponent<Recorder>(j, "p");
    // The order of adding matters: k gets its OnDestroy before c, so the parent is destroyed while
    // c is still waiting for its own.
    child->AddComponent<KillsParent>(j, "k");
    child->AddComponent<Recorder>(j, "c");
    j.Clear();
    Object::DestroyNow(child);
    // Both components are disabled before either is destroyed. Destroying the parent reaches the
    // child again, but neither k nor c gets a moment twice, and c.OnDestroy follows once the
    // nested call returns.
    EXPECT_THAT(j.lines, ElementsAre("k.OnDisable", "c.OnDisable", "k.OnDestroy", "p.OnDisable", "p.OnDestroy",
                                     "c.OnDestroy"));
    EXPECT_FALSE(parent->IsAlive());
    EXPECT_FALSE(child->IsAlive());
    EXPECT_EQ(SceneObject::Find("parent"), nullptr);
}

TEST_F(SceneTest, NonSceneObjectsCanBeDestroyedToo) {
    auto obj = std::make_shared<Object>("plain");
    Object::Destroy(obj);
    // Destroy leaves the object alive until the frame runs, outside a scene as well.
    EXPECT_TRUE(obj->IsAlive());
    Frames(1);
    EXPECT_FALSE(obj->IsAlive());
    Object stack("stack");  // not owned by a shared_ptr: cannot be queued
    EXPECT_THROW(Object::Destroy(&stack), std::invalid_argument);
    // Null is accepted by both calls and does nothing.
    Object::Destroy(nullptr);
    Object::DestroyNow(nullptr);
}

}  // namespace
