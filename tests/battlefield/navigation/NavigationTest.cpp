/*
 * Checks the 2D navigation layer on small test meshes. A manager component loads mesh data and
 * answers path, sample, edge and ray queries in map coordinates, and movers walk the corner lists
 * it calculates. The fixture loads a U-shaped mesh into one manager per test; movers take their
 * paths from that shared instance, so FindRoute gives nothing once it is destroyed. Hand-made
 * corner lists test single Execute steps without a path search. The last test drives the same
 * calls from Lua.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../../platform/packages/navmesh/NavMeshFixtures.h"
#include "battlefield/navigation/NavAgentData.h"
#include "battlefield/navigation/NavDataManager.h"
#include "battlefield/navigation/NavigationBindings.h"
#include "fight/channels/ChannelFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Random.h"
#include "platform/lua/LuaEnv.h"

using namespace Engine;
using Vantor::NavAgentData;
using Vantor::NavAgentData2;
using Vantor::NavDataManager;

namespace {

void ExpectNear(Vector2 a, Vector2 b, float tol = 0.02f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the engine's random draws repeat from run to run.
        Random::InitState(7);
        go = SceneObject::New("NavRoot");
        mgr = go->AddComponent<NavDataManager>();
        mgr->SetNavData(NavFixtures::UShape());
    }
    void TearDown() override {
        // A test may already have destroyed go, and other is null in most of them, so both are
        // checked first.
        for (auto& o : {go, other})
            if (o && o->IsAlive()) Object::DestroyNow(o);
        // mgr is a shared pointer, so its fields can still be read after go is destroyed. The
        // agent's object is found through it and has to go separately.
        if (mgr->agent && mgr->agent->IsAlive()) Object::DestroyNow(mgr->agent->sceneObject());
        NavMesh::RemoveAllData();
        // The instance is static and outlives the fixture. It is cleared so that the next test's
        // manager counts as the first one and does not destroy itself.
        NavDataManager::_instance.reset();
    }
    // A mover on the last corner of a hand-made path, `d` short of it along x.
    NavAgentData Mover(float d, float stopDistance) {
        NavAgentData a;
        // The arguments are position x and y, speed, stop distance, corner index, target x and y,
        // edge mode and pathDir. With d = 0.4 the mover starts at (0.6, 0), aiming at corner 1,
        // which is also the target (1, 0).
        a.Init(1 - d, 0, 1, stopDistance, 1, 1, 0, 0, 0);
        a.path2D = {{0, 0}, {1, 0}};
        return a;
    }

    LogCapture log;
    std::shared_ptr<SceneObject> go, other;
    std::shared_ptr<NavDataManager> mgr;
};

TEST_F(Navigation, ASecondManagerDestroysItsOwnObjectAndDestroyingTheFirstClearsTheInstance) {
    EXPECT_EQ(NavDataManager::Instance(), mgr);
    EXPECT_TRUE(NavDataManager::IsInitialized());
    other = SceneObject::New("Second");
    other->AddComponent<NavDataManager>();
    // The second manager's object is checked only after a frame, which gives a deferred destroy
    // time to take effect.
    Loop::RunFrame(0.02f);
    EXPECT_FALSE(other->IsAlive());
    EXPECT_EQ(NavDataManager::Instance(), mgr);
    Object::DestroyNow(go);
    EXPECT_FALSE(NavDataManager::IsInitialized());
    // The count covers the whole test, because log is a fixture member made before SetUp adds the
    // first manager.
    EXPECT_EQ(log.Count(LogKind::Info), 2u);
    EXPECT_TRUE(log.Contains(LogKind::Info, "OnDestroy"));
    // Its mesh data went with it.
    EXPECT_FALSE(mgr->IsInNavMesh({0.5f, 0.5f}, 0.1f));
}

TEST_F(Navigation, SetNavDataSwapsTheLoadedMesh) {
    // This copy of the handle still refers to the old data after the swap. Its valid() turning
    // false shows that the old mesh was removed, not left loaded beside the new one.
    auto first = mgr->_navMeshDataInstance;
    mgr->SetNavData(NavFixtures::Rect(10, 1));
    EXPECT_FALSE(first.valid());
    EXPECT_TRUE(mgr->_navMeshDataInstance.valid());
    // (8, 0.5) lies inside the 10 by 1 rectangle. (0.5, 2.5) was on the U but is above the
    // rectangle's upper edge at y = 1, so it would still be found if the old mesh had stayed.
    EXPECT_TRUE(mgr->IsInNavMesh({8, 0.5f}, 0.01f));
    EXPECT_FALSE(mgr->IsInNavMesh({0.5f, 2.5f}, 0.01f));
    // Null is accepted and unloads the mesh, after which queries find nothing.
    mgr->SetNavData(nullptr);
    EXPECT_FALSE(mgr->IsInNavMesh({8, 0.5f}, 0.01f));
    EXPECT_EQ(mgr->NavMeshData, nullptr);
}

TEST_F(Navigation, PathsAreCalculatedIn2DOverTheMesh) {
    EXPECT_EQ(mgr->GetPathStatus(), NavMeshRouteStatus::RouteInvalid);
    EXPECT_TRUE(mgr->pathCorners().empty());
    // The notch between x = 1 and x = 3 reaches up to y = 2 and blocks the straight line. The path
    // bends round both inner corners, which gives four points: start, (1, 2), (3, 2), goal.
    mgr->SetFindRoute({0.5f, 0.5f}, {3.5f, 0.5f});
    ASSERT_NE(mgr->GetPath(), nullptr);
    EXPECT_EQ(mgr->GetPathStatus(), NavMeshRouteStatus::RouteComplete);
    auto c = mgr->pathCorners();
    ASSERT_EQ(c.size(), 4u);
    ExpectNear(NavDataManager::ProjectTo2D(c[1]), {1, 2});
    ExpectNear(NavDataManager::ProjectTo2D(c[2]), {3, 2});
    // Corners are 3D points whose y is the height; the map's y is kept in z.
    EXPECT_EQ(c[1].y, 0.0f);

    // A start just off the mesh: without an agent the path stays as the engine left it;
    // with one, the agent is warped onto the mesh and calculates it from there.
    mgr->SetFindRoute({-1, 0.5f}, {3.5f, 0.5f});
    EXPECT_TRUE(mgr->pathCorners().empty());
    mgr->CreateNavAgent();
    mgr->SetFindRoute({-1, 0.5f}, {3.5f, 0.5f});
    c = mgr->pathCorners();
    ASSERT_EQ(c.size(), 4u);
    // The path begins where the agent was put, (0, 0.5), one unit from the requested start (-1,
    // 0.5).
    ExpectNear(NavDataManager::ProjectTo2D(c[0]), {0, 0.5f});
    // Too far for the agent too.
    mgr->SetFindRoute({-9, 0.5f}, {3.5f, 0.5f});
    // The four corners of the previous search are gone too, so a failed search does not leave an
    // old path to be followed.
    EXPECT_TRUE(mgr->pathCorners().empty());
    EXPECT_EQ(mgr->GetPathStatus(), NavMeshRouteStatus::RouteInvalid);
}

TEST_F(Navigation, TheAgentIsCreatedOnTheMeshMovedAndDestroyedWithItsObjectKept) {
    // Without an agent the call only logs, and the getters below fall back to false and 0.
    mgr->DestroyNavAgent();
    EXPECT_TRUE(log.Contains(LogKind::Info, "导航网格代理组件不存在！！！"));
    EXPECT_FALSE(mgr->IsOnNavMesh());
    EXPECT_EQ(mgr->GetStopDistance(), 0.0f);

    mgr->CreateNavAgent();
    auto agent = mgr->GetAgent();
    ASSERT_NE(agent, nullptr);
    // With speed 0 the agent does not walk by itself.
    EXPECT_EQ(agent->speed, 0.0f);
    EXPECT_TRUE(mgr->IsOnNavMesh());
    auto obj = agent->sceneObject();
    EXPECT_TRUE(mgr->IsInNavMesh(NavDataManager::ProjectTo2D(obj->transform()->position()), 0.01f));
    mgr->SetStopDistance(0.25f);
    EXPECT_EQ(mgr->GetStopDistance(), 0.25f);

    // A changed speed shows what a second CreateNavAgent does: it keeps the same agent but sets
    // its speed back from 3 to 0.
    agent->speed = 3;
    mgr->CreateNavAgent();
    EXPECT_EQ(mgr->GetAgent(), agent);
    EXPECT_EQ(agent->speed, 0.0f);
    EXPECT_TRUE(log.Contains(LogKind::Info, "导航网格代理已存在！！！当前挂载导航网格代理对象为：" + obj->name()));

    mgr->SetAgentPos();
    EXPECT_TRUE(mgr->IsOnNavMesh());
    mgr->DestroyNavAgent();
    Loop::RunFrame(0.02f);
    EXPECT_FALSE(agent->IsAlive());
    EXPECT_TRUE(obj->IsAlive());
    EXPECT_EQ(mgr->GetAgent(), nullptr);
    // TearDown finds an agent's object only through a live mgr->agent. The agent is gone while its
    // object was kept, so the object is destroyed here.
    Object::DestroyNow(obj);
}

TEST_F(Navigation, RandomLocationsLieOnTheMesh) {
    for (int i = 0; i < 200; ++i) {
        Vector3 p = mgr->GetRandomLoaction();
        // The tiny radius of 0.001 keeps a point beside the mesh from passing as one on it. The
        // assertion ends the test at the first bad draw and prints its map coordinates.
        ASSERT_TRUE(mgr->IsInNavMesh(NavDataManager::ProjectTo2D(p), 0.001f)) << p.x << "," << p.z;
    }
    mgr->SetNavData(nullptr);
    // With no mesh there is no valid point to return, so both calls throw instead of giving a
    // default position.
    EXPECT_THROW(mgr->GetRandomLoaction(), std::logic_error);
    EXPECT_THROW(mgr->CreateNavAgent(), std::logic_error);
}

TEST_F(Navigation, SamplesEdgesAndRaysIn2D) {
    // (2, 1) is in the notch, exactly 1 from the walls at x = 1 and x = 3 and from the edge at y =
    // 2. Radius 1.5 therefore reaches the mesh and 0.5 does not. The expected (1, 1) also fixes
    // which of the three equally near points is taken.
    ExpectNear(mgr->getRangePostionInNavMesh({2, 1}, 1.5f), {1, 1});
    // A failed sample is reported by an infinite coordinate, not by a flag, so callers must test
    // for it before using the point.
    EXPECT_TRUE(std::isinf(mgr->getRangePostionInNavMesh({2, 1}, 0.5f).x));
    EXPECT_FALSE(mgr->IsInNavMesh({2, 1}, 0.5f));

    bool found = false;
    Vector2 point;
    // (0.3, 1) is in the left arm, 0.3 from the edge at x = 0 and 0.7 from the one at x = 1, so
    // the outer edge wins.
    mgr->FindCloseEdgeToPoint({0.3f, 1}, found, point);
    EXPECT_TRUE(found);
    ExpectNear(point, {0, 1});
    // A point off the mesh has no closest edge, even with walls all around it.
    mgr->FindCloseEdgeToPoint({2, 1}, found, point);
    EXPECT_FALSE(found);

    // Ray ends are 3D, with the map's y in z. At z = 1 the ray leaves the left arm at x = 1 and
    // hits; at z = 2.5 it runs above the notch and stays on the mesh all the way.
    EXPECT_TRUE(mgr->NavRayCastHasHit({0.5f, 0, 1}, {2.5f, 0, 1}));
    EXPECT_NEAR(mgr->NavRayCast({0.5f, 0, 1}, {2.5f, 0, 1}).position.x, 1.0f, 0.02f);
    EXPECT_FALSE(mgr->NavRayCastHasHit({0.5f, 0, 2.5f}, {3.5f, 0, 2.5f}));
}

TEST_F(Navigation, ConversionsMapTheMapPlaneToXZ) {
    EXPECT_EQ(NavDataManager::ProjectTo3D({1, 2}), Vector3(1, 0, 2));
    EXPECT_EQ(NavDataManager::ProjectTo2D({1, 5, 2}), Vector2(1, 2));
    // Only the turn about z survives. It becomes a turn about the vertical axis with its sign
    // reversed, 30 to -30.
    EXPECT_EQ(NavDataManager::RotationTo3D({10, 20, 30}), Vector3(0, -30, 0));
    // The map's y scale moves to z, height gets 1, and the incoming z of 4 is dropped.
    EXPECT_EQ(NavDataManager::ScaleTo3D({2, 3, 4}), Vector3(2, 1, 3));
    // 1.5 and -2 have exact binary forms, so the conversions can be compared for equality.
    Quendal::QnVector2 q(Quendal::FP(1.5f), Quendal::FP(-2));
    EXPECT_EQ(NavDataManager::QnVector2ToVector3(q), Vector3(1.5f, 0, -2));
    EXPECT_EQ(NavDataManager::Vector3ToQnVector2({1.5f, 9, -2}), q);
    EXPECT_EQ(NavAgentData::ConvertToXY({1, 5, 2}), Vector2(1, 2));
    EXPECT_EQ(NavAgentData::ConvertToXZ({1, 2}), Vector3(1, 0, 2));
}

// ---------------------------------------------------------------- movers

TEST_F(Navigation, ThePathStepArrivesStopsOrMovesOn) {
    // Last corner 0.05 away, step 0.2: ends exactly on it.
    auto a = Mover(0.05f, 0);
    EXPECT_TRUE(a.Execute(1, 0.2f, 0));
    EXPECT_EQ(a.position.x, 1.0f);
    EXPECT_TRUE(a.isStopped);
    // The arriving call itself returns true and only the next one returns false, so a loop on
    // Execute still sees the final position.
    EXPECT_FALSE(a.Execute(1, 0.2f, 0));

    // stopDistance 0.5, 0.4 left, step 0.1: stops where it is.
    a = Mover(0.4f, 0.5f);
    EXPECT_TRUE(a.Execute(1, 0.1f, 0));
    EXPECT_FLOAT_EQ(a.position.x, 0.6f);
    EXPECT_TRUE(a.isStopped);

    // Far from the goal: moves by one step.
    a = Mover(0.5f, 0);
    EXPECT_TRUE(a.Execute(2, 0.1f, 0));  // speed 1 x rate 2 x 0.1 s
    EXPECT_FLOAT_EQ(a.position.x, 0.7f);
    EXPECT_FALSE(a.isStopped);

    // Already on the goal with stopDistance 0: arrives rather than standing for ever.
    a = Mover(0, 0);
    EXPECT_TRUE(a.Execute(1, 0.1f, 0));
    EXPECT_TRUE(a.isStopped);

    // An intermediate corner 0.09 away: jumps to it and aims at the next, dropping the rest.
    NavAgentData b;
    // Speed 10 for 0.1 s allows a step of 1, while the corner is 0.09 away. The mover lands on (1,
    // 0) and the other 0.91 is not spent towards (1, 3). The target (5, 0) is not what it walks
    // to; path2D is.
    b.Init(0.91f, 0, 10, 0, 1, 5, 0, 0, 0);
    b.path2D = {{0, 0}, {1, 0}, {1, 3}};
    EXPECT_TRUE(b.Execute(1, 0.1f, 0));
    EXPECT_EQ(b.position, Vector2(1, 0));
    EXPECT_EQ(b.currentPathCorners, 2);
    EXPECT_FALSE(b.isStopped);

    // An index past the path aims at the last corner.
    b.Init(0, 0, 1, 0, 9, 5, 0, 0, 0);
    // The index 9 is brought down to 2, the last of three corners, and stored back in the mover.
    EXPECT_TRUE(b.Execute(1, 0.1f, 0));
    EXPECT_EQ(b.currentPathCorners, 2);

    // Fewer than two corners: no move, still true while a target is set.
    b.path2D = {{1, 0}};
    Vector2 before = b.position;
    // The result therefore tells that a target is set, not that the position changed.
    EXPECT_TRUE(b.Execute(1, 0.1f, 0));
    EXPECT_EQ(b.position, before);
}

TEST_F(Navigation, NoTargetOrStoppedMeansNoStep) {
    NavAgentData a;
    a.path2D = {{0, 0}, {1, 0}};
    EXPECT_FALSE(a.Execute(1, 0.1f, 0));  // target (0, 0)
    // A target within a tiny distance of (0, 0) counts as no target as well, so the test for it is
    // not an exact comparison.
    a.Init(0, 0, 1, 0, 1, 0.000001f, 0, 0, 0);
    EXPECT_FALSE(a.Execute(1, 0.1f, 0));
    a.Init(0, 0, 1, 0, 1, 1, 0, 0, 0);
    a.isStopped = true;
    EXPECT_FALSE(a.Execute(1, 0.1f, 0));
    EXPECT_EQ(a.position, Vector2(0, 0));
    // Init clears isStopped, so a stopped mover can be sent off again without Reset.
    a.Init(0, 0, 1, 0, 1, 1, 0, 0, 0);
    EXPECT_FALSE(a.isStopped);
    EXPECT_EQ(a.path2D.size(), 2u);  // Init keeps the lists
    // Unlike Init, Reset empties the lists too and puts speed and corner index back to 2.
    a.Reset();
    EXPECT_TRUE(a.path2D.empty());
    EXPECT_EQ(a.speed, 2.0f);
    EXPECT_EQ(a.currentPathCorners, 2);
}

TEST_F(Navigation, FacingAndMessages) {
    struct Case {
        float dx;
        // Facing is the sign of target x minus position x, with a dead zone around zero: 0.005
        // gives 0 and 0.02 gives 1. It keeps a mover almost level with its target from flipping.
        int facing;
    } cases[] = {{0.005f, 0}, {-0.005f, 0}, {0.02f, 1}, {-0.02f, -1}, {0, 0}};
    for (auto c : cases) {
        NavAgentData a;
        a.Init(3, 4, 1, 0, 1, 3 + c.dx, 5, 0, 0);
        // The start values differ from the expected results, so an output that GetMsg fails to
        // write is noticed.
        int dir = 9;
        float x = 0, y = 0;
        bool stoped = true;
        a.GetMsg(dir, x, y, stoped);
        EXPECT_EQ(dir, c.facing) << c.dx;
        EXPECT_EQ(x, 3.0f);
        EXPECT_EQ(y, 4.0f);
        EXPECT_FALSE(stoped);
    }
}

TEST_F(Navigation, AMoverWalksItsCalculatedPathToTheGoal) {
    NavAgentData a;
    a.Init(0.5f, 0.5f, 2, 0, 1, 3.5f, 0.5f, 0, 0);
    a.FindRoute();
    ASSERT_EQ(a.path2D.size(), 4u);
    EXPECT_TRUE(a.edgePath2D.empty());
    // The path measures about 1.58 + 2 + 1.58 = 5.16 units, so the bound of 50 steps below is
    // close to the real count. The limit of 1000 keeps a mover that does not stop from hanging the
    // test.
    int steps = 0;
    while (a.Execute(1, 0.05f, 0) && steps < 1000) ++steps;
    EXPECT_TRUE(a.isStopped);
    ExpectNear(a.position, {3.5f, 0.5f}, 1e-4f);
    EXPECT_GT(steps, 50);  // about 7 units at 0.1 a step

    // Without the manager the path stays empty.
    Object::DestroyNow(go);
    a.FindRoute();
    EXPECT_TRUE(a.path2D.empty());
    NavAgentData2 b;
    EXPECT_FALSE(b.FindRoute(0.5f, 0.5f, 3.5f, 0.5f));
}

TEST_F(Navigation, EdgeModeFollowsTheEdgePointsAndTurnsOffAWall) {
    mgr->SetNavData(NavFixtures::Rect(10, 1));
    NavAgentData a;
    // The target is taken up to the mesh's upper edge.
    a.Init(1, 0.5f, 2, 0, 1, 9, 0.5f, 1, 0);
    // Edge mode is 1 and pathDir 0 here, so the goal (9, 0.5) is replaced by (9, 1) before the
    // path is searched.
    a.FindRoute();
    ASSERT_EQ(a.path2D.size(), 2u);
    ExpectNear(a.path2D.back(), {9, 1});
    ASSERT_EQ(a.edgePath2D.size(), 2u);
    ExpectNear(a.edgePath2D.back(), {9, 1});
    int steps = 0;
    while (a.Execute(1, 0.05f, -1) && steps < 1000) ++steps;
    EXPECT_TRUE(a.isStopped);
    ExpectNear(a.position, {9, 1}, 1e-4f);

    // With pathDir set the target is taken down to the lower edge; no edge points.
    a.Init(1, 0.5f, 2, 0, 1, 9, 0.5f, 1, 1);
    a.FindRoute();
    ASSERT_FALSE(a.path2D.empty());
    ExpectNear(a.path2D.back(), {9, 0});
    // Init keeps the lists, so the two edge points from the first search would still be here if
    // FindRoute did not clear them.
    EXPECT_TRUE(a.edgePath2D.empty());

    // A side probe into the right wall turns the mover away along the wall's normal.
    a.Init(9.95f, 0.5f, 1, 0, 1, 9, 1, 2, 0);
    a.edgePath2D = {{1, 0.5f}, {9, 1}};
    // The mover is 0.05 from the wall at x = 10, whose normal points towards lower x. One step of
    // 0.1 along it leads from 9.95 to 9.85; y stays 0.5 although the edge points lead up to (9,
    // 1).
    EXPECT_TRUE(a.Execute(1, 0.1f, 1));
    ExpectNear(a.position, {9.85f, 0.5f}, 1e-3f);
}

TEST_F(Navigation, TheCornerFollowerClampsItsIndex) {
    NavAgentData2 b;
    EXPECT_EQ(b.currentPathCornerIndex, 0);
    Quendal::QnVector2 corner(Quendal::FP(5), Quendal::FP(5));
    // With an empty path the result is false and the output is not written, so callers cannot take
    // it for a corner.
    EXPECT_FALSE(b.GetCorner(corner));
    EXPECT_EQ(corner.xNumber(), 5.0f);  // untouched

    b.path2D = {{0, 0}, {1, 0}, {2, 0}};
    b.currentPathCornerIndex = 7;
    // True means that the corner handed out is the last one. Index 7 is first clamped to 2 and
    // stored.
    EXPECT_TRUE(b.GetCorner(corner));
    EXPECT_EQ(b.currentPathCornerIndex, 2);
    EXPECT_EQ(corner.xNumber(), 2.0f);
    // A negative index also goes to the last corner, not to the first.
    b.currentPathCornerIndex = -1;
    EXPECT_TRUE(b.GetCorner(corner));
    EXPECT_EQ(b.currentPathCornerIndex, 2);
    b.currentPathCornerIndex = 1;
    EXPECT_FALSE(b.GetCorner(corner));
    EXPECT_EQ(corner.xNumber(), 1.0f);

    ASSERT_TRUE(b.FindRoute(0.5f, 0.5f, 3.5f, 0.5f));
    EXPECT_EQ(b.path2D.size(), 4u);
    // Corner 0 is the start itself, so following begins at 1. Reset gives 1 as well, while a new
    // object starts at 0.
    EXPECT_EQ(b.currentPathCornerIndex, 1);
    b.Reset();
    EXPECT_TRUE(b.path2D.empty());
    EXPECT_EQ(b.currentPathCornerIndex, 1);
}

TEST_F(Navigation, ScriptsDriveTheManagerAndTheMovers) {
    Lua::LuaEnv env;
    Engine::Lua::Require(env, &RegisterNavigationBindings);
    // C++ output parameters come back as extra Lua results, as in found, p or the four values of
    // GetMsg. IsInitialized, Instance and pathCorners are read as properties, without a call.
    // Index 7 is clamped to 3 here because the path has four corners.
    std::string r = LuaTest::EvalBlock(env, R"(
        local M = Vantor.NavDataManager
        assert(M.IsInitialized)
        local mgr = M.Instance
        mgr:SetFindRoute(Engine.Vector2(0.5, 0.5), Engine.Vector2(3.5, 0.5))
        assert(mgr:GetPathStatus() == Engine.NavMeshRouteStatus.RouteComplete)
        assert(#mgr.pathCorners == 4 and mgr.path ~= nil)
        local found, p = mgr:FindCloseEdgeToPoint(Engine.Vector2(0.3, 1))
        assert(found and math.abs(p.x) < 0.02)
        local hit = mgr:NavRayCast(Engine.Vector3(0.5, 0, 1), Engine.Vector3(2.5, 0, 1))
        assert(hit.hit and math.abs(hit.position.x - 1) < 0.02)
        assert(mgr:ProjectTo3D(Engine.Vector2(1, 2)).z == 2)
        assert(mgr:ScaleTo3D(Engine.Vector2(2, 3)).y == 1)

        local a = Vantor.NavAgentData()
        a:Init(0.5, 0.5, 2, 0, 1, 3.5, 0.5, 0, 0)
        a:FindRoute()
        assert(#a.path2D == 4)
        local n = 0
        while a:Execute(1, 0.05, 0) do n = n + 1 end
        local dir, x, y, stoped = a:GetMsg()
        assert(stoped and dir == 0 and math.abs(x - 3.5) < 1e-4 and math.abs(y - 0.5) < 1e-4)

        local b = Vantor.NavAgentData2()
        assert(b:GetCorner() == false)
        assert(b:FindRoute(0.5, 0.5, 3.5, 0.5))
        b.currentPathCornerIndex = 7
        local last, c = b:GetCorner()
        assert(last and b.currentPathCornerIndex == 3 and math.abs(c.x:AsFloat() - 3.5) < 0.02)
        return n
    )");
    EXPECT_GT(std::stoi(r), 50);
}

}  // namespace
