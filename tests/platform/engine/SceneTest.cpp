// Scene objects: finding, components, hierarchy search order and bad use.
#include <gmock/gmock.h>

#include "EngineTestSupport.h"

using namespace Engine;
using namespace EngineTest;
using ::testing::ElementsAre;

namespace {

class SceneTest : public EngineFixture {};

struct Tagged : MonoBehaviour {
    explicit Tagged(std::string t) : label(std::move(t)) {}
    std::string label;
};
struct SpecialTagged : Tagged {
    using Tagged::Tagged;
};

std::shared_ptr<GameObject> Child(const char* name, const std::shared_ptr<GameObject>& parent) {
    auto g = GameObject::New(name);
    g->transform()->SetParent(parent->transform());
    return g;
}

TEST_F(SceneTest, FindReturnsTheFirstActiveObjectByCreationOrder) {
    auto first = GameObject::New("dup");
    auto second = GameObject::New("dup");
    EXPECT_EQ(GameObject::Find("dup"), first);
    first->SetActive(false);
    EXPECT_EQ(GameObject::Find("dup"), second);
    // Creation order, not sibling order.
    second->transform()->SetAsFirstSibling();
    first->SetActive(true);
    EXPECT_EQ(GameObject::Find("dup"), first);
    EXPECT_EQ(GameObject::Find("missing"), nullptr);

    auto canvas = GameObject::New("Canvas");
    auto button = Child("reset_Btn", canvas);
    auto panel = GameObject::New("Panel");
    auto nested = Child("Canvas", panel);
    auto deepButton = Child("reset_Btn", nested);
    EXPECT_EQ(GameObject::Find("Canvas/reset_Btn"), button);
    EXPECT_EQ(GameObject::Find("Panel/Canvas/reset_Btn"), deepButton);
    EXPECT_EQ(GameObject::Find("/Canvas/reset_Btn"), button);
    button->SetActive(false);
    EXPECT_EQ(GameObject::Find("Canvas/reset_Btn"), deepButton);
    EXPECT_EQ(GameObject::Find("/Canvas/reset_Btn"), nullptr);  // the deep one is not under a root Canvas
    EXPECT_EQ(GameObject::Find("/"), nullptr);
}

TEST_F(SceneTest, ComponentsInChildrenComeInDepthFirstPreOrder) {
    // root(A) -> [x(B) -> [x1(C)], y(inactive, D) -> [y1(E)], z(F, G)]
    auto root = GameObject::New("root");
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

    auto labels = [](const auto& v) {
        std::vector<std::string> out;
        for (auto& t : v) out.push_back(t->label);
        return out;
    };
    EXPECT_THAT(labels(root->GetComponentsInChildren<Tagged>()), ElementsAre("A", "B", "C", "F", "G"));
    EXPECT_THAT(labels(root->GetComponentsInChildren<Tagged>(true)), ElementsAre("A", "B", "C", "D", "E", "F", "G"));
    EXPECT_THAT(labels(root->GetComponentsInChildren<SpecialTagged>()), ElementsAre("B", "G"));
    EXPECT_EQ(root->GetComponentInChildren<SpecialTagged>()->label, "B");
    EXPECT_EQ(y->GetComponentInChildren<Tagged>(), nullptr);  // itself inactive
    EXPECT_EQ(y->GetComponentInChildren<Tagged>(true)->label, "D");
    EXPECT_EQ(z->GetComponents<Tagged>().size(), 2u);
    EXPECT_EQ(z->GetComponent<Tagged>()->label, "F");
    EXPECT_EQ(z->GetComponent<Transform>(), z->transform());
    EXPECT_EQ(root->GetComponentsInChildren<Transform>(true).size(), 6u);
}

TEST_F(SceneTest, ComponentsKnowTheirObjectAndShareItsName) {
    auto go = GameObject::New("owner");
    auto t = go->AddComponent<Tagged>("t");
    EXPECT_EQ(t->gameObject(), go);
    EXPECT_EQ(t->transform(), go->transform());
    EXPECT_EQ(t->name(), "owner");
    t->SetName("renamed");
    EXPECT_EQ(go->name(), "renamed");
    EXPECT_EQ(t->TypeName(), "Tagged");
    EXPECT_EQ(go->TypeName(), "GameObject");
    EXPECT_NE(go->GetInstanceID(), t->GetInstanceID());

    auto loose = std::make_shared<Tagged>("loose");
    EXPECT_THROW(loose->gameObject(), std::logic_error);
    go->AddComponentInstance(loose);
    EXPECT_EQ(loose->gameObject(), go);
    EXPECT_THROW(GameObject::New("other")->AddComponentInstance(loose), std::invalid_argument);
    EXPECT_THROW(go->AddComponentInstance(nullptr), std::invalid_argument);
    EXPECT_THROW(go->AddComponentInstance(std::make_shared<Transform>()), std::invalid_argument);

    // Once the object itself is gone, a component held alone reports that clearly.
    std::weak_ptr<GameObject> weak = go;
    Object::DestroyImmediate(go);
    go.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_THROW(t->gameObject(), MissingReferenceException);
    EXPECT_FALSE(t->IsAlive());
}

TEST_F(SceneTest, LayersTagsAndDefaults) {
    auto go = GameObject::New();
    EXPECT_EQ(go->name(), "New Game Object");
    EXPECT_EQ(go->layer(), 0);
    EXPECT_EQ(go->tag(), "Untagged");
    go->SetLayer(31);
    EXPECT_EQ(go->layer(), 31);
    EXPECT_THROW(go->SetLayer(32), std::invalid_argument);
    EXPECT_THROW(go->SetLayer(-1), std::invalid_argument);
    EXPECT_EQ(go->layer(), 31);
    go->SetTag("MainCamera");
    EXPECT_TRUE(go->CompareTag("MainCamera"));
    EXPECT_TRUE(go->activeSelf());
    EXPECT_TRUE(go->activeInHierarchy());
}

TEST_F(SceneTest, DestroyingFromADestroyMomentIsHandledTheSameFrame) {
    struct Chain : Recorder {
        using Recorder::Recorder;
        std::shared_ptr<GameObject> next;
        void OnDestroy() override {
            Recorder::OnDestroy();
            Object::Destroy(next);
        }
    };
    auto a = GameObject::New("a");
    auto b = GameObject::New("b");
    a->AddComponent<Chain>(j, "a")->next = b;
    b->AddComponent<Recorder>(j, "b");
    Object::Destroy(a);
    j.Clear();
    Frames(1, 0);
    std::vector<std::string> tail(j.lines.end() - 4, j.lines.end());
    EXPECT_THAT(tail, ElementsAre("a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"));
    EXPECT_FALSE(b->IsAlive());
}

TEST_F(SceneTest, DestroyingAnAncestorFromADestroyMomentDeliversEachMomentOnce) {
    // The child's OnDestroy destroys its parent at once, while the child is half torn down.
    struct KillsParent : Recorder {
        using Recorder::Recorder;
        void OnDestroy() override {
            Recorder::OnDestroy();
            Object::DestroyImmediate(transform()->parent()->gameObject());
        }
    };
    auto parent = GameObject::New("parent");
    auto child = Child("child", parent);
    parent->AddComponent<Recorder>(j, "p");
    child->AddComponent<KillsParent>(j, "k");
    child->AddComponent<Recorder>(j, "c");
    j.Clear();
    Object::DestroyImmediate(child);
    EXPECT_THAT(j.lines, ElementsAre("k.OnDisable", "c.OnDisable", "k.OnDestroy", "p.OnDisable", "p.OnDestroy",
                                     "c.OnDestroy"));
    EXPECT_FALSE(parent->IsAlive());
    EXPECT_FALSE(child->IsAlive());
    EXPECT_EQ(GameObject::Find("parent"), nullptr);
}

TEST_F(SceneTest, NonSceneObjectsCanBeDestroyedToo) {
    auto obj = std::make_shared<Object>("plain");
    Object::Destroy(obj);
    EXPECT_TRUE(obj->IsAlive());
    Frames(1);
    EXPECT_FALSE(obj->IsAlive());
    Object stack("stack");  // not owned by a shared_ptr: cannot be queued
    EXPECT_THROW(Object::Destroy(&stack), std::invalid_argument);
    Object::Destroy(nullptr);
    Object::DestroyImmediate(nullptr);
}

}  // namespace
