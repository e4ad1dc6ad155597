/*
 * Checks the box, circle and polygon colliders as plain components, first from C++ and then
 * through their Lua bindings. One fixture makes a fresh object for each test, and the script
 * fixture builds on it by adding a Lua environment with the physics bindings. The tests cover
 * default values, setters, polygon path storage and the errors for bad indexes, bad values and
 * destroyed objects. In the script test, values written in Lua are read back in C++, which shows
 * that both sides work on the same component.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/EngineTestSupport.h"
#include "platform/engine/SceneObject.h"
#include "platform/lua/LuaEnv.h"
#include "platform/lua/Stack.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/Physics2DBindings.h"
#include "platform/physics2d/PolygonCollider.h"
#include "support/LuaScripts.h"

using namespace Engine;

namespace {

class Colliders : public EngineTest::EngineFixture {
protected:
    // The base set-up comes first, so the engine is ready before an object is created in it.
    void SetUp() override {
        EngineFixture::SetUp();
        go = SceneObject::New("shapes");
    }
    std::shared_ptr<SceneObject> go;
};

// Wraps the collider fixture in the Lua one, so a script test has the object as well as the
// environment.
class ColliderScripts : public LuaTest::Scripts<Colliders> {
protected:
    // The bindings are registered before a test puts a collider in a global or names a physics
    // member.
    void SetUp() override {
        Colliders::SetUp();
        Engine::Lua::Require(env, &Engine::Lua::RegisterPhysics2DBindings);
    }
};

}  // namespace

TEST_F(Colliders, AddedToAnObjectWithTheEngineDefaults) {
    auto box = go->AddComponent<BoxCollider>();
    auto circle = go->AddComponent<CircleCollider>();
    auto polygon = go->AddComponent<PolygonCollider>();

    // Found as colliders, in the order they were added.
    auto all = go->FindComponents<Collider>();
    // Asserted and not merely expected, because the lines below index into the list.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], box);
    EXPECT_EQ(all[1], circle);
    EXPECT_EQ(all[2], polygon);
    EXPECT_EQ(go->FindComponent<PolygonCollider>(), polygon);
    EXPECT_EQ(box->sceneObject(), go);

    // These defaults come from the shared base, so they are checked on the three shapes through
    // Collider alone.
    for (auto& c : all) {
        EXPECT_EQ(c->offset(), Vector2(0, 0));
        EXPECT_FALSE(c->isTrigger());
        EXPECT_EQ(c->density(), 1.0f);
        EXPECT_TRUE(c->enabled());
    }
    EXPECT_EQ(box->size(), Vector2(1, 1));
    EXPECT_EQ(circle->radius(), 0.5f);
    EXPECT_EQ(polygon->pathCount(), 0);

    // The values are unlike the defaults, so a setter that did nothing would show up below.
    box->SetOffset({2, -3});
    box->SetIsTrigger(true);
    box->SetDensity(2.5f);
    box->SetEnabled(false);
    box->SetSize({4, 0.25f});
    circle->SetRadius(3);
    EXPECT_EQ(box->offset(), Vector2(2, -3));
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->density(), 2.5f);
    EXPECT_FALSE(box->enabled());
    // The object itself is still active; switching off the component alone is enough to make this
    // false.
    EXPECT_FALSE(box->enabledInScene());
    EXPECT_EQ(box->size(), Vector2(4, 0.25f));
    EXPECT_EQ(circle->radius(), 3.0f);
}

// Paths are held by value and counted from zero, and an index must lie in 0 to pathCount - 1.
TEST_F(Colliders, PolygonPathsAreCopiedAndIndexed) {
    auto polygon = go->AddComponent<PolygonCollider>();
    polygon->SetPathCount(2);
    EXPECT_EQ(polygon->pathCount(), 2);
    // Raising the count makes empty paths, so a new index can be read before it is set.
    EXPECT_TRUE(polygon->GetPath(1).empty());

    std::vector<Vector2> triangle = {{0, 0}, {1, 0}, {0, 1}};
    polygon->SetPath(1, triangle);
    auto copy = polygon->GetPath(1);
    // Changes only the returned copy; the stored first point must still be (0, 0).
    copy[0] = {9, 9};
    EXPECT_EQ(polygon->GetPath(1)[0], Vector2(0, 0));
    EXPECT_EQ(polygon->GetPath(1).size(), 3u);

    // Growing keeps the paths there are; shrinking drops the last ones.
    polygon->SetPathCount(3);
    EXPECT_EQ(polygon->GetPath(1).size(), 3u);
    polygon->SetPathCount(1);
    EXPECT_EQ(polygon->pathCount(), 1);

    // With one path left, index 0 is the only valid one. Index 1 held the triangle until the
    // shrink and now fails for reading and writing alike.
    EXPECT_THROW(polygon->GetPath(1), std::out_of_range);
    EXPECT_THROW(polygon->GetPath(-1), std::out_of_range);
    EXPECT_THROW(polygon->SetPath(1, triangle), std::out_of_range);
    EXPECT_THROW(polygon->SetPathCount(-1), std::invalid_argument);
    // The refused calls leave the count as it was.
    EXPECT_EQ(polygon->pathCount(), 1);
}

TEST_F(Colliders, UsingADestroyedColliderIsAnError) {
    auto box = go->AddComponent<BoxCollider>();
    auto polygon = go->AddComponent<PolygonCollider>();
    // Two ways to go: the box is destroyed directly and at once, the polygon along with its object
    // once a frame has run. The shared pointers keep both C++ objects in memory, so the calls
    // below reach the check and throw instead of touching freed memory.
    Object::DestroyNow(box);
    Object::Destroy(go);
    Frames(1);
    EXPECT_THROW(box->size(), DestroyedObjectError);
    EXPECT_THROW(box->SetOffset({1, 1}), DestroyedObjectError);
    EXPECT_THROW(polygon->pathCount(), DestroyedObjectError);
    EXPECT_THROW(polygon->GetPath(0), DestroyedObjectError);
}

// Sets and reads the members from a script, then looks at the same components from C++.
TEST_F(ColliderScripts, MembersReadAndWrittenFromScripts) {
    auto box = go->AddComponent<BoxCollider>();
    auto circle = go->AddComponent<CircleCollider>();
    auto polygon = go->AddComponent<PolygonCollider>();
    SetGlobal("box", box);
    SetGlobal("circle", circle);
    SetGlobal("polygon", polygon);
    // Path indexes count from 0 as in C++, but the points come back as a Lua table counted from 1,
    // so p[2] is the second point. Errors are caught with pcall so the script can go on, and %( in
    // a pattern stands for a plain bracket. The count may be 65536 but no more; going up to that
    // and back to 2 must keep path 0, which is checked below.
    Run(R"lua(
        local V = Engine.Vector2
        assert(box.size == V(1, 1) and box.offset == V(0, 0))
        assert(box.isTrigger == false and box.density == 1 and box.enabled == true)
        box.size = V(2, 3)
        box.offset = V(-1, 0.5)
        box.isTrigger = true
        box.density = 4
        box.enabled = false
        circle.radius = 1.25
        circle.offset = V(0, 2)
        assert(circle.radius == 1.25)

        assert(polygon.pathCount == 0)
        polygon.pathCount = 2
        polygon:SetPath(0, {V(0, 0), V(2, 0), V(1, 1)})
        local p = polygon:GetPath(0)
        assert(#p == 3 and p[2] == V(2, 0))
        assert(#polygon:GetPath(1) == 0)

        local ok, err = pcall(polygon.GetPath, polygon, 2)
        assert(not ok and err:find("path index 2 is out of range %(pathCount 2%)"), err)
        ok, err = pcall(function() polygon.pathCount = -1 end)
        assert(not ok and err:find("must not be negative"), err)
        ok, err = pcall(function() polygon.pathCount = 2147483647 end)
        assert(not ok and err:find("pathCount must be at most 65536 %(got 2147483647%)"), err)
        polygon.pathCount = 65536
        polygon.pathCount = 2
        ok, err = pcall(function() box.radius = 1 end)
        assert(not ok and err:find("cannot set 'radius'"), err)
        ok, err = pcall(function() circle.radius = "big" end)
        assert(not ok and err:find("number expected"), err)
    )lua");
    EXPECT_EQ(box->size(), Vector2(2, 3));
    EXPECT_EQ(box->offset(), Vector2(-1, 0.5f));
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->density(), 4.0f);
    EXPECT_FALSE(box->enabled());
    EXPECT_EQ(circle->offset(), Vector2(0, 2));
    // Asserted first, since reading path 0 would throw if the count were wrong. Point [2] here is
    // the third point the script passed in.
    ASSERT_EQ(polygon->pathCount(), 2);
    EXPECT_EQ(polygon->GetPath(0)[2], Vector2(1, 1));

    // The same object is the same value, and a destroyed one is a clear error.
    SetGlobal("again", box);
    // rawequal skips any equality metamethod, so this holds only if pushing the same collider
    // twice gives the very same Lua value.
    Run("assert(rawequal(box, again))");
    // The script's global still refers to the box after this; reading a member must raise a Lua
    // error, while the circle goes on working.
    Object::DestroyNow(box);
    Run(R"lua(
        local ok, err = pcall(function() return box.size end)
        assert(not ok and err:find("has been destroyed"), err)
        assert(circle.radius == 1.25)
    )lua");
}
