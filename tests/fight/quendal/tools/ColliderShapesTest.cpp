/*
 * Turns box, circle and polygon colliders into solver shapes and checks their size, place and
 * mass, first from C++ and then from Lua. Each fixture test puts colliders on a fresh scene
 * object, converts them through FSHelper and measures the vertices, areas or errors that come
 * back. The shape pools are static and outlive a test, so a pool count is compared with one read
 * earlier in the same test, not with a fixed number. A returned shape is handed out again only
 * after its other holders let go, so tests drop their own pointers before asking for a pooled one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fight/quendal/CircleShape.h"
#include "fight/quendal/PolygonShape.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/QuendalLua.h"
#include "fight/quendal/World.h"
#include "fight/quendal/tools/FSHelper.h"
#include "fight/quendal/tools/QuendalToolsBindings.h"
#include "platform/engine/Loop.h"
#include "platform/engine/SceneObject.h"
#include "platform/lua/LuaEnv.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/Physics2DBindings.h"
#include "platform/physics2d/PolygonCollider.h"
#include "support/LuaScripts.h"

using namespace Quendal;
using Engine::BoxCollider;
using Engine::CircleCollider;
using Engine::PolygonCollider;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

QnVector2 V(float x, float y) { return QnVector2(FP(x), FP(y)); }

// A U-shaped outline: concave, so it splits into several convex pieces.
const std::vector<Engine::Vector2> kU = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
// Half of a unit square, so its area is 0.5. Being convex already, it gives exactly one piece.
const std::vector<Engine::Vector2> kTriangle = {{0, 0}, {1, 0}, {0, 1}};

// The offset is added as float, before the conversion to FP. The result is later compared exactly,
// which works because the tests use whole numbers: 3 + 10 is 13 with no rounding.
std::vector<QnVector2> Moved(const std::vector<Engine::Vector2>& path, Engine::Vector2 by) {
    std::vector<QnVector2> out;
    for (auto& p : path) out.push_back(V(p.x + by.x, p.y + by.y));
    return out;
}

// The vertex lists of the shapes, each sorted, so equal pieces compare equal whatever their start.
std::vector<std::vector<std::pair<float, float>>> Pieces(const std::vector<std::shared_ptr<PolygonShape>>& shapes) {
    // Only the points inside a piece are sorted. The pieces keep the order of the input, so a
    // comparison of two results also checks the order in which the pieces were made.
    std::vector<std::vector<std::pair<float, float>>> out;
    for (auto& s : shapes) {
        std::vector<std::pair<float, float>> piece;
        for (auto& v : s->Vertices) piece.emplace_back(v.x._floatValue, v.y._floatValue);
        std::sort(piece.begin(), piece.end());
        out.push_back(std::move(piece));
    }
    return out;
}

// Signed area by the shoelace sum: positive for counterclockwise vertices, negative for clockwise
// ones. For the triangle (0,0), (1,0), (0,1) the three terms are 0, 1 and 0, which gives 0.5. An
// empty shape gives 0, since the modulo is never reached.
float Area(const PolygonShape& s) {
    float a = 0;
    for (size_t i = 0; i < s.Vertices.size(); ++i) {
        auto& p = s.Vertices[i];
        auto& q = s.Vertices[(i + 1) % s.Vertices.size()];
        a += p.x._floatValue * q.y._floatValue - q.x._floatValue * p.y._floatValue;
    }
    return a / 2;
}

class ColliderShapes : public ::testing::Test {
protected:
    void SetUp() override { go = Engine::SceneObject::New("collider"); }

    std::shared_ptr<Engine::SceneObject> go;
};

}  // namespace

TEST_F(ColliderShapes, BoxIsTheColliderRectangleAtItsOffset) {
    auto box = go->AddComponent<BoxCollider>();
    box->SetSize({2, 1});
    box->SetOffset({3, -1});
    // Read before the conversion, so that a shape drawn from the pool would show as a lower count.
    int pooled = FSHelper::polygonShapePool.Count();
    auto shape = FSHelper::GetBoxShape(box);
    EXPECT_EQ(FSHelper::polygonShapePool.Count(), pooled);  // a new shape, not a pooled one

    ASSERT_EQ(shape->Count(), 4);
    EXPECT_TRUE(shape->Validate());
    // Half the size is 1 by 0.5, so the corners lie at x 2 or 4 and y -1.5 or -0.5. Taking the
    // distance from the centre leaves the starting corner open.
    for (auto& v : shape->Vertices) {
        EXPECT_NEAR(std::fabs(v.x._floatValue - 3), 1.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(v.y._floatValue + 1), 0.5f, 1e-6f);
    }
    // The corner loop alone would accept a repeated corner or crossed sides. An area of +2 needs
    // all four corners, visited counterclockwise.
    EXPECT_NEAR(Area(*shape), 2.0f, 1e-5f);
    EXPECT_EQ(shape->OriginVertices, shape->Vertices);
    EXPECT_NEAR(shape->Centroid.x._floatValue, 3.0f, 1e-6f);
    EXPECT_NEAR(shape->Centroid.y._floatValue, -1.0f, 1e-6f);
    // Angle 0: the edges run along the axes.
    for (auto& n : shape->Normals)
        EXPECT_NEAR(std::fabs(n.x._floatValue) + std::fabs(n.y._floatValue), 1.0f, 1e-6f);
}

TEST_F(ColliderShapes, CircleIsNewOrPooledWithTemplateAndWorkingCentreAtTheOffset) {
    auto circle = go->AddComponent<CircleCollider>();
    circle->SetRadius(0.75f);
    circle->SetOffset({1, 2});

    // Radius 5 and centre (9, 9) differ from the collider's values, so anything left over from the
    // pooled shape's earlier use fails the checks at the end.
    auto spare = std::make_shared<CircleShape>(FP(5), V(9, 9));
    // The raw pointer is kept for an identity check only. It stays valid after the reset below
    // because the pool still owns the shape.
    CircleShape* spareObject = spare.get();
    FSHelper::ReturnShape(spare);
    spare.reset();  // a pooled shape serves again once its last user lets go
    int pooled = FSHelper::circleShapePool.Count();

    auto fresh = FSHelper::GetCircleShape(circle);
    EXPECT_EQ(FSHelper::circleShapePool.Count(), pooled);
    auto fromPool = FSHelper::GetCircleShape(circle, true);
    EXPECT_EQ(FSHelper::circleShapePool.Count(), pooled - 1);
    EXPECT_EQ(fromPool.get(), spareObject);  // the last one returned comes out first
    // Both the working values and the origin values must be set on both shapes. A pooled shape
    // that had only its Position refreshed would still carry (9, 9) in _originPosition.
    for (auto& s : {fresh, fromPool}) {
        EXPECT_EQ(s->Position, V(1, 2));
        EXPECT_EQ(s->_originPosition, V(1, 2));
        EXPECT_EQ(s->Radius(), FP(0.75f));
        EXPECT_EQ(s->_originRadius, FP(0.75f));
    }
}

TEST_F(ColliderShapes, PolygonGivesThePiecesOfEveryPathMovedByTheOffset) {
    auto polygon = go->AddComponent<PolygonCollider>();
    Engine::Vector2 offset(10, -2);
    polygon->SetOffset(offset);
    // The four paths mix usable and unusable ones, so a skipped path must neither stop the
    // conversion nor leave an empty piece behind.
    polygon->SetPathCount(4);
    polygon->SetPath(0, kTriangle);
    polygon->SetPath(1, kU);
    polygon->SetPath(2, {{0, 0}, {1, 1}});  // too few points: no piece
    // path 3 stays empty: no piece

    auto shapes = FSHelper::GetPolygonShape(polygon);
    // The same pieces as the vertex-list helper gives for each moved path, path by path.
    auto triangle = FSHelper::GetPolygonShapesByVerts(Moved(kTriangle, offset));
    auto u = FSHelper::GetPolygonShapesByVerts(Moved(kU, offset));
    ASSERT_EQ(triangle.size(), 1u);
    // The U must really be split, or the test would not show that one path can give several
    // shapes.
    ASSERT_GE(u.size(), 2u);
    ASSERT_EQ(shapes.size(), triangle.size() + u.size());
    // The expected list follows the path order: the triangle's piece first, then those of the U.
    auto expected = Pieces(triangle);
    for (auto& p : Pieces(u)) expected.push_back(p);
    EXPECT_EQ(Pieces(shapes), expected);
    float area = 0;
    for (auto& s : shapes) {
        EXPECT_TRUE(s->Validate());
        area += Area(*s);
    }
    // The triangle covers 0.5. The U is a 3 by 3 square less a notch 1 wide and 2 high, so 9 - 2 =
    // 7. Moving the paths by the offset does not change either area.
    EXPECT_NEAR(area, 0.5f + 7.0f, 1e-4f);

    // The reference shapes number as many as the collider's own, so returning them stocks the pool
    // with enough for one whole conversion.
    for (auto& s : triangle) FSHelper::ReturnShape(s);
    for (auto& s : u) FSHelper::ReturnShape(s);
    // Taken before the clear, because the pool counts below depend on it.
    size_t pieces = shapes.size();
    shapes.clear(), triangle.clear(), u.clear();  // pooled shapes serve again once their users let go
    int pooled = FSHelper::polygonShapePool.Count();
    // With fewer shapes in the pool than pieces, the pooled call could not lower the count by
    // exactly that number.
    ASSERT_GE(pooled, static_cast<int>(pieces));
    auto again = FSHelper::GetPolygonShape(polygon, false);
    EXPECT_EQ(FSHelper::polygonShapePool.Count(), pooled);
    auto fromPool = FSHelper::GetPolygonShape(polygon, true);
    EXPECT_EQ(FSHelper::polygonShapePool.Count(), pooled - static_cast<int>(pieces));
    // The recycled shapes must match the new ones exactly, so no vertices of an earlier use may
    // remain.
    EXPECT_EQ(Pieces(again), expected);
    EXPECT_EQ(Pieces(fromPool), expected);

    // No paths, or only unusable ones: no shapes.
    polygon->SetPathCount(0);
    EXPECT_TRUE(FSHelper::GetPolygonShape(polygon, true).empty());
    polygon->SetPathCount(1);
    polygon->SetPath(0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});  // collinear
    EXPECT_TRUE(FSHelper::GetPolygonShape(polygon).empty());
}

TEST_F(ColliderShapes, ConvertedShapesBecomeFixturesWithTheColliderDensity) {
    auto box = go->AddComponent<BoxCollider>();
    box->SetSize({2, 4});
    box->SetDensity(0.5f);
    auto circle = go->AddComponent<CircleCollider>();
    circle->SetRadius(1);
    circle->SetOffset({5, 0});
    circle->SetDensity(2);
    auto polygon = go->AddComponent<PolygonCollider>();
    polygon->SetPathCount(1);
    polygon->SetPath(0, kU);
    polygon->SetOffset({-5, 0});
    polygon->SetDensity(1);

    auto world = std::make_shared<World>(V(0, -10));
    BodyDef def;
    def.BodyType = BodyType::Dynamic;
    auto body = world->CreateBody(def);
    body->CreateFixture(FSHelper::GetBoxShape(box), FP(box->density()));
    body->CreateFixture(FSHelper::GetCircleShape(circle, true), FP(circle->density()));
    // Each convex piece becomes a fixture of its own with the same density, so the pieces together
    // weigh as much as the whole U.
    for (auto& s : FSHelper::GetPolygonShape(polygon, true)) body->CreateFixture(s, FP(polygon->density()));
    // 8 * 0.5 + pi * 2 + 7 * 1
    EXPECT_NEAR(body->Mass()._floatValue, 4.0f + 3.14159265f * 2.0f + 7.0f, 1e-3f);
    // The body is dynamic and gravity is -10 along y, so a single step of 0.02 must already move
    // it below its start.
    world->Step(FP(0.02f));
    EXPECT_LT(body->Position().y._floatValue, 0.0f);
}

TEST_F(ColliderShapes, NilAndUnusableCollidersAreClearErrors) {
    // Runs the call and looks for the text anywhere in the message, so the wording around it may
    // change. Only std::invalid_argument is caught here; another exception type leaves the helper
    // and fails the test.
    auto expectError = [](auto&& call, const std::string& text) {
        try {
            call();
            ADD_FAILURE() << "no error, expected: " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    };
    expectError([] { FSHelper::GetBoxShape(nullptr); }, "collider is nil");
    expectError([] { FSHelper::GetCircleShape(nullptr, true); }, "collider is nil");
    expectError([] { FSHelper::GetPolygonShape(nullptr); }, "collider is nil");

    auto box = go->AddComponent<BoxCollider>();
    struct BoxCase {
        Engine::Vector2 size, offset;
        const char* error;
    } boxes[] = {
        {{0, 1}, {0, 0}, "size must be greater than 0"},
        {{1, -2}, {0, 0}, "size must be greater than 0"},
        {{kNaN, 1}, {0, 0}, "size must be finite"},
        {{1, kInf}, {0, 0}, "size must be finite"},
        {{1, 1}, {kNaN, 0}, "offset must be finite"},
        {{1e-4f, 1e-4f}, {0, 0}, ""},  // too small for the solver: its geometry check speaks
    };
    // One collider serves all cases, so size and offset are both set each time. Otherwise a bad
    // value from one case would leak into the next and raise the wrong error.
    for (auto& c : boxes) {
        box->SetSize(c.size);
        box->SetOffset(c.offset);
        expectError([&] { FSHelper::GetBoxShape(box); }, c.error);
    }

    auto circle = go->AddComponent<CircleCollider>();
    int pooled = FSHelper::circleShapePool.Count();
    struct CircleCase {
        float radius;
        Engine::Vector2 offset;
        const char* error;
    } circles[] = {
        {0, {0, 0}, "radius must be greater than 0"},
        {-1, {0, 0}, "radius must be greater than 0"},
        {kNaN, {0, 0}, "radius must be finite"},
        {kInf, {0, 0}, "radius must be finite"},
        {1, {0, -kInf}, "offset must be finite"},
    };
    // NaN is neither above nor below 0, and infinity is above it, so a check for a positive radius
    // cannot stand in for the finite check. The messages tell the two apart.
    for (auto& c : circles) {
        circle->SetRadius(c.radius);
        circle->SetOffset(c.offset);
        // Asks for a pooled shape on purpose: the collider must be checked before the pool is
        // touched, or each failed call would lose a shape.
        expectError([&] { FSHelper::GetCircleShape(circle, true); }, c.error);
    }
    EXPECT_EQ(FSHelper::circleShapePool.Count(), pooled);  // nothing taken from the pool

    auto polygon = go->AddComponent<PolygonCollider>();
    polygon->SetPathCount(1);
    // A valid path, so the offset is the only thing that can be refused.
    polygon->SetPath(0, kTriangle);
    polygon->SetOffset({kNaN, 0});
    expectError([&] { FSHelper::GetPolygonShape(polygon); }, "offset must be finite");
    // A point that is not finite spoils only its own path's pieces.
    polygon->SetOffset({0, 0});
    polygon->SetPathCount(2);
    polygon->SetPath(1, {{0, 0}, {kInf, 0}, {1, 1}, {0, 1}});
    // The one shape is the triangle of path 0, which survives the growth to two paths.
    EXPECT_EQ(FSHelper::GetPolygonShape(polygon).size(), 1u);

    // The box still has the tiny size of the last case, so the error below also shows that a
    // destroyed collider is noticed before its size is looked at.
    Engine::Object::DestroyNow(box);
    EXPECT_THROW(FSHelper::GetBoxShape(box), Engine::DestroyedObjectError);
}

// ---- from scripts

namespace {

// Gives each script test a Lua state next to the scene object, so C++ can create the colliders and
// a script can convert them.
class ColliderShapeScripts : public LuaTest::Scripts<ColliderShapes> {
protected:
    void SetUp() override {
        // Creates the scene object that the tests add their colliders to.
        ColliderShapes::SetUp();
        Engine::Lua::Require(env, &RegisterQuendalBindings);
        Engine::Lua::Require(env, &RegisterQuendalToolsBindings);  // brings the engine's collider types with it
    }
};

}  // namespace

TEST_F(ColliderShapeScripts, CollidersBecomeShapesInAScript) {
    SetGlobal("box", go->AddComponent<BoxCollider>());
    SetGlobal("circle", go->AddComponent<CircleCollider>());
    auto polygon = go->AddComponent<PolygonCollider>();
    SetGlobal("polygon", polygon);
    // The box is 4 wide around x = 1, so its vertices run from -1 to 3. For the circle, one shape
    // goes into the pool and one comes out, which leaves the count as it was. Path numbers start
    // at 0 while the returned tables start at 1. The triangle and the U, moved by 5, give at least
    // 1 + 2 shapes with no x below 5. The error texts are Lua patterns, where a dot matches any
    // character.
    Run(R"lua(
        local F, V, E = Quendal.FSHelper, Quendal.QnVector2, Engine.Vector2
        box.size = E(4, 2)
        box.offset = E(1, 1)
        local s = F.GetBoxShape(box)
        assert(s.ShapeType == Quendal.ShapeType.Polygon and s.Count == 4 and s:Validate())
        local minX, maxX = math.huge, -math.huge
        for _, v in ipairs(s.Vertices) do
            minX = math.min(minX, v.x:AsFloat()); maxX = math.max(maxX, v.x:AsFloat())
        end
        assert(minX == -1 and maxX == 3, minX .. " " .. maxX)

        circle.radius = 2
        circle.offset = E(0, -3)
        local before = F.circleShapePool.Count
        F.ReturnShape(Quendal.CircleShape())
        collectgarbage()  -- a kept shape serves again once the script no longer holds it
        local c = F.GetCircleShape(circle, true)
        assert(F.circleShapePool.Count == before)
        assert(c.Position == V(0, -3) and c._originPosition == V(0, -3) and c.Radius == Quendal.FP(2))
        assert(F.GetCircleShape(circle)._originRadius == Quendal.FP(2))

        polygon.pathCount = 2
        polygon:SetPath(0, {E(0, 0), E(1, 0), E(0, 1)})
        polygon:SetPath(1, {E(0, 0), E(3, 0), E(3, 3), E(2, 3), E(2, 1), E(1, 1), E(1, 3), E(0, 3)})
        polygon.offset = E(5, 0)
        local shapes = F.GetPolygonShape(polygon)
        assert(#shapes >= 3, #shapes)
        for _, p in ipairs(shapes) do
            assert(p:Validate())
            for _, v in ipairs(p.Vertices) do assert(v.x >= Quendal.FP(5)) end
        end
        assert(#F.GetPolygonShape(polygon, true) == #shapes)

        local ok, err = pcall(F.GetBoxShape, nil)
        assert(not ok and err:find("collider is nil"), err)
        ok, err = pcall(F.GetPolygonShape, circle)
        assert(not ok and err:find("Engine.PolygonCollider expected, got Engine.CircleCollider"), err)
        circle.radius = 0
        ok, err = pcall(F.GetCircleShape, circle, true)
        assert(not ok and err:find("the circle collider's radius must be greater than 0"), err)
        box.size = E(-1, 1)
        ok, err = pcall(F.GetBoxShape, box)
        assert(not ok and err:find("the box collider's size must be greater than 0"), err)
    )lua");
    // Destroyed from C++ while the script's global still refers to it. Globals last from one Run
    // to the next, so the second script holds a dead collider, which must raise an error and not
    // pass for nil.
    Engine::Object::DestroyNow(polygon);
    Run(R"lua(
        local ok, err = pcall(Quendal.FSHelper.GetPolygonShape, polygon)
        assert(not ok and err:find("has been destroyed"), err)
    )lua");
}

TEST(ColliderShapeStates, MainStateBindsTheCollidersOnce) {
    // The main state binds the engine's colliders before the tools; the tools keep them.
    Engine::Lua::LuaEnv env;
    // The order matters here: in the script fixture the tools bring in the collider types
    // themselves, while here they find them already bound and must accept that.
    Engine::Lua::Require(env, &Engine::Lua::RegisterPhysics2DBindings);
    Engine::Lua::Require(env, &RegisterQuendalBindings);
    Engine::Lua::Require(env, &RegisterQuendalToolsBindings);
    env.DoString(R"lua(
        local box = Engine.BoxCollider
        assert(type(box) == "table" and type(Quendal.FSHelper.GetBoxShape) == "function")
        assert(Engine.BoxCollider == box)
    )lua");
}
