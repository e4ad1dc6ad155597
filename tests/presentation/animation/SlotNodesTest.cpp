// Slot nodes of the skeleton component: the sorting orders of nodes and separator parts, the
// reorder after a draw-order change, the duplicate slot, a node placed on its attachment, and
// the members from scripts; SceneObjAnimComponent's trigger.
#include <gtest/gtest.h>

#include "core/scene/SceneFixture.h"
#include "platform/engine/Loop.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SortingGroup.h"
#include "platform/packages/skeletal/ControllerJson.h"
#include "platform/physics2d/Body2D.h"
#include "platform/physics2d/BoxCollider.h"
#include "presentation/animation/AnimationBindings.h"
#include "presentation/animation/RegionFollower.h"
#include "presentation/animation/SceneObjAnimComponent.h"
#include "presentation/animation/SlotNodes.h"

using namespace Engine;
using Engine::Skeletal::RenderSeparator;
using Engine::Skeletal::SkeletonAnimationComponent;
using Engine::Skeletal::SkeletonData;

namespace {

// Nine slots s0..s8 in draw order; s3 shows the region "gun" on the bone "arm".
const char* kData = R"({
  "name": "hero",
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 2, "rotation": 90}],
  "slots": [{"name": "s0", "bone": "root"}, {"name": "s1", "bone": "root"}, {"name": "s2", "bone": "root"},
            {"name": "s3", "bone": "arm", "attachment": "gun"}, {"name": "s4", "bone": "root"},
            {"name": "s5", "bone": "root"}, {"name": "s6", "bone": "root"}, {"name": "s7", "bone": "root"},
            {"name": "s8", "bone": "root"}],
  "skins": [{"name": "default", "attachments": {"s3": {"gun": {"x": 1}}}}]
})";

// Gives each test a hero with nine slots and a separator that cuts the drawing at s3 and s7. Two
// cuts make three parts, numbered 0 to 2 in the tests. The tests attach nodes to slots, call
// Update, and read back the sorting orders of nodes and parts, which must interleave so that a
// node is drawn between the parts around its slot.
class SlotNodesTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        hero = Make("hero");
        sk = hero->AddComponent<SkeletonAnimationComponent>();
        sk->SetSkeletonData(SkeletonData::FromJson(kData));
        sep = hero->AddComponent<RenderSeparator>();
        // The names are given in reverse on purpose: part 0 must still end at s3, the first of the
        // two in draw order.
        sep->Configure({"s7", "s3"});  // listed out of draw order
    }
    int PartOrder(size_t k) { return sep->PartRenderer(k)->sortingOrder(); }
    // Valid only for an object that has a sorting group, such as one already passed to
    // AddSlotNode; the result of the search is used unchecked.
    static int NodeOrder(const std::shared_ptr<SceneObject>& node) {
        return node->FindComponent<SortingGroup>()->sortingOrder();
    }
    std::shared_ptr<SceneObject> hero;
    std::shared_ptr<SkeletonAnimationComponent> sk;
    std::shared_ptr<RenderSeparator> sep;
};

TEST_F(SlotNodesTest, NodesAndPartsAreOrderedByTheDrawOrderAndAgainAfterAChange) {
    auto gun = Make("gun", hero), cape = Make("cape", hero);
    // Adding a node assigns no order yet. It raises drawOrderChanged, and the next Update does the
    // sorting for all nodes at once and lowers the flag.
    Vantor::AddSlotNode(*sk, "s3", gun);
    Vantor::AddSlotNode(*sk, "s7", cape);
    EXPECT_TRUE(sk->skeleton().drawOrderChanged);
    sk->Update(0);
    EXPECT_FALSE(sk->skeleton().drawOrderChanged);
    // A node takes its slot's index in the draw order, counted from 0: s3 gets 3 and s7 gets 7.
    EXPECT_EQ(NodeOrder(gun), 3);
    EXPECT_EQ(NodeOrder(cape), 7);
    // The part before a separator slot sits one below that slot, so 3 - 1 = 2 and 7 - 1 = 6. The
    // last part sits one above the last separator slot, 7 + 1 = 8.
    EXPECT_EQ(PartOrder(0), 2);
    EXPECT_EQ(PartOrder(1), 6);
    EXPECT_EQ(PartOrder(2), 8);

    // s3 moves behind s7: the separator's order follows the draw order.
    sk->skeleton().SetDrawOrder({"s0", "s1", "s2", "s4", "s5", "s6", "s7", "s8", "s3"});
    sk->Update(0);
    // Without s3 in front of it, s7 moves up to index 6, and s3 is now last at index 8. The parts
    // follow as 6 - 1 = 5, 8 - 1 = 7 and 8 + 1 = 9.
    EXPECT_EQ(NodeOrder(cape), 6);
    EXPECT_EQ(NodeOrder(gun), 8);
    EXPECT_EQ(PartOrder(0), 5);
    EXPECT_EQ(PartOrder(1), 7);
    EXPECT_EQ(PartOrder(2), 9);

    // No change: a script's order stays.
    gun->FindComponent<SortingGroup>()->SetSortingOrder(100);
    // The flag is down here, so Update must skip the sorting; otherwise it would put the node back
    // to 8.
    sk->Update(0);
    EXPECT_EQ(NodeOrder(gun), 100);

    // Nine names match the slot count, but s0 appears twice and s8 not at all, so the length alone
    // is not enough to accept an order. The next call fails for being too short.
    EXPECT_THROW(sk->skeleton().SetDrawOrder({"s0", "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7"}), std::invalid_argument);
    EXPECT_THROW(sk->skeleton().SetDrawOrder({"s0"}), std::invalid_argument);
}

TEST_F(SlotNodesTest, SeparatorSlotsWithoutANodeAndSeparatorsWithoutSlotsAreSkipped) {
    auto gun = Make("gun", hero);
    Vantor::AddSlotNode(*sk, "s3", gun);  // s7 has no node
    sk->Update(0);
    EXPECT_EQ(NodeOrder(gun), 3);
    EXPECT_EQ(PartOrder(0), 2);
    // The parts on both sides of s7 get 6 and 8 although no node hangs there: they depend on the
    // slot's index, not on a node.
    EXPECT_EQ(PartOrder(1), 6);
    EXPECT_EQ(PartOrder(2), 8);

    sep->Configure({});
    // Raised by hand so that Update has to enter the sorting with an empty separator list; it must
    // still lower the flag afterwards.
    sk->skeleton().drawOrderChanged = true;
    sk->Update(0);  // nothing to order, and the one part is left alone
    EXPECT_EQ(PartOrder(0), 0);
    EXPECT_FALSE(sk->skeleton().drawOrderChanged);
}

TEST_F(SlotNodesTest, ADuplicateSlotFailsBeforeAnythingChanges) {
    auto gun = Make("gun", hero), other = Make("other", hero);
    Vantor::AddSlotNode(*sk, "s3", gun);
    // Lowers the flag raised by the first node, so that the check after the refused call can tell
    // whether that call raised it again.
    sk->Update(0);
    // A try block instead of EXPECT_THROW, because the message has to name both the slot and the
    // skeleton.
    try {
        Vantor::AddSlotNode(*sk, "s3", other);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "AddSlotNode: slot 's3' of 'hero' already has a node");
    }
    EXPECT_FALSE(sk->skeleton().drawOrderChanged);
    // The refused object has gained neither a sorting group nor a follower, which shows that the
    // slot is checked before the components are added.
    EXPECT_EQ(other->FindComponent<SortingGroup>(), nullptr);
    EXPECT_EQ(other->FindComponent<Vantor::RegionFollower>(), nullptr);
    EXPECT_EQ(sk->slotNodeFollowers().size(), 1u);
    EXPECT_EQ(sk->slotNodes().at("s3"), gun->FindComponent<SortingGroup>());

    // A node's own sorting group and follower are kept, not doubled.
    auto g = other->AddComponent<SortingGroup>();
    Vantor::AddSlotNode(*sk, "s7", other);
    EXPECT_EQ(other->FindComponents<SortingGroup>().size(), 1u);
    EXPECT_EQ(sk->slotNodes().at("s7"), g);

    // The fixture's shared pointer keeps the C++ object readable after its destruction, so the
    // emptied maps can still be checked.
    Object::DestroyNow(sk);
    EXPECT_TRUE(sk->slotNodes().empty());
    EXPECT_TRUE(sk->slotAnims().empty());
}

TEST_F(SlotNodesTest, ANodeFollowsItsSlotsAttachmentInTheLateUpdate) {
    auto gun = Make("gun", hero);
    Vantor::AddSlotNode(*sk, "s3", gun);
    // AddSlotNode has put the follower on the node; the test tells it which skeleton, slot and
    // attachment to follow before the first frame.
    auto f = gun->FindComponent<Vantor::RegionFollower>();
    f->skeletonRenderer = sk;
    f->slotName = "s3";
    f->attachmentName = "gun";
    // One frame covers both halves: the update gives the node its sorting order, and the late
    // update then places it.
    Loop::RunFrame(0.02f);
    // the arm at (2, 0) turned 90 degrees: the offset (1, 0) lands at (2, 1)
    EXPECT_NEAR(gun->transform()->localPosition().x, 2, 1e-5);
    EXPECT_NEAR(gun->transform()->localPosition().y, 1, 1e-5);
    EXPECT_EQ(NodeOrder(gun), 3);
}

// Two machines know the trigger "die" and a third has no parameters. One of the two is asleep when
// the component starts, so it is missing from the list and stays "live" to the end, even though it
// is woken before the trigger fires.
TEST_F(SlotNodesTest, AnimationComponentTriggersDieOnThePlayersTrigger) {
    const char* controller = R"({"parameters": [{"name": "die", "kind": "trigger"}],
      "layers": [{"name": "Base", "states": [{"name": "live"}, {"name": "dead"}],
        "transitions": [{"from": "live", "to": "dead", "conditions": [{"parameter": "die"}]}]}]})";
    auto root = Make("prop");
    auto awake = Make("awake", root), sleeping = Make("sleeping", root), plain = Make("plain", root);
    auto a1 = awake->AddComponent<Animator>(), a2 = sleeping->AddComponent<Animator>(), a3 = plain->AddComponent<Animator>();
    a1->SetController(Skeletal::ControllerFromJson(controller));
    a2->SetController(Skeletal::ControllerFromJson(controller));
    a3->SetController(Skeletal::ControllerFromJson(R"({"layers": [{"name": "Base", "states": [{"name": "still"}]}]})"));
    sleeping->SetActive(false);
    auto c = root->AddComponent<SceneObjAnimComponent>();
    Loop::RunFrame(0.02f);  // starts: the active machines are gathered
    sleeping->SetActive(true);
    // The two are "awake" and "plain"; activating "sleeping" after the start does not add it.
    EXPECT_EQ(c->machines().size(), 2u);

    // An object with another name touches the prop and must leave the machines alone.
    c->TriggerTouched(Make("Bystander"));
    Loop::RunFrame(0.02f);
    EXPECT_EQ(a1->currentState(0).name, "live");
    // The player's trigger enters the prop's 2D trigger in the engine's physics step; the
    // machine without "die" is skipped.
    root->AddComponent<BoxCollider>()->SetIsTrigger(true);
    auto player = Make("PlayerSceneTrigger");
    player->AddComponent<BoxCollider>();
    // Without gravity the player's body does not fall away from the prop's box before the contact
    // is seen.
    player->AddComponent<Body2D>()->SetGravityScale(0);
    Loop::RunFrame(0.02f);
    Loop::RunFrame(0.02f);
    EXPECT_EQ(a1->currentState(0).name, "dead");
    EXPECT_EQ(a2->currentState(0).name, "live");
}

class SlotNodeScripts : public SceneScripts {
protected:
    // The bindings are registered before the lock is taken, and the lock then covers both the push
    // and the reference taken from the top of the stack.
    void SetUp() override {
        SceneScripts::SetUp();
        RegisterAnimationBindings(env);
        Engine::Lua::StateLock lock(env.core().get());
        lua_pushstring(env.L(), kData);
        env.SetGlobal("DATA", Engine::Lua::LuaRef::FromTop(env.L()));
    }
};

TEST_F(SlotNodeScripts, SlotNodesFromScripts) {
    // Repeats the C++ checks through the Lua names, where rawequal shows that scripts get the same
    // objects and not new wrappers. GetSeparatorSlotOrder follows SetDrawOrder at once, while the
    // sorting orders wait for UpdateBy. Lua counts from 1, so s3 is entry 9 of the draw order but
    // gets sorting order 8.
    Run(R"(
        hero = Engine.SceneObject("hero")
        sk = hero:AddComponent(Engine.Skeletal.SkeletonAnimationComponent)
        sk:LoadSkeletonData(DATA)
        sep = hero:AddComponent(Engine.Skeletal.RenderSeparator)
        sep:Configure({"s7", "s3"})
        gun = Engine.SceneObject("gun")
        gun.transform:SetParent(hero.transform, false)
        sk:AddSlotNode("s3", gun)
        assert(sk.drawOrderChanged and rawequal(sk._separator, sep))
        assert(rawequal(sk._slotNodeList.s3, gun:FindComponent(Engine.SortingGroup)))
        assert(#sk._followerList == 1 and rawequal(sk._followerList[1], gun:FindComponent(Vantor.RegionFollower)))
        sk:UpdateBy(0)
        assert(not sk.drawOrderChanged and sk._slotNodeList.s3.sortingOrder == 3)
        assert(table.concat(sk:GetSeparatorSlotOrder(), " ") == "s3 s7")
        sk:SetDrawOrder({"s0", "s1", "s2", "s4", "s5", "s6", "s7", "s8", "s3"})
        assert(table.concat(sk:GetSeparatorSlotOrder(), " ") == "s7 s3")
        assert(sk:GetDrawOrder()[9] == "s3")
        sk:UpdateBy(0)
        assert(sk._slotNodeList.s3.sortingOrder == 8)

        a = hero:AddComponent(Engine.Animator)
        a:LoadController('{"parameters": [{"name": "Hit", "kind": "trigger"}], "layers": [{"name": "L", "states": [{"name": "s"}]}]}')
        local p = a.parameters[1]
        assert(#a.parameters == 1 and p.type == 9 and p:GetName() == "Hit" and AnimatorControllerParameterExtension.GetName(p) == "Hit")
        assert(p.nameHash == Vantor.SkeletalAnimationController.StringToHash("Hit"))
        assert(hero:AddComponent(SceneObjAnimComponent))
    )");
    EXPECT_EQ(ErrorOf("sk:AddSlotNode('s3', Engine.SceneObject('x'))"), "AddSlotNode: slot 's3' of 'hero' already has a node");
    // The list has the right length, so the error comes from the unknown name and reports it.
    EXPECT_EQ(ErrorOf("sk:SetDrawOrder({'s0', 'nope', 's1', 's2', 's3', 's4', 's5', 's6', 's7'})"),
              "skeleton 'hero' has no slot 'nope'");
}

}  // namespace
