/*
 * Checks the navigation mesh: routes, nearest points, edges, rays, triangulation, building from
 * polygons or triangles, and the walker component. Mesh data is registered globally through
 * NavMesh::AddData, which returns a handle, and the static queries then search what is registered.
 * A query returns a bool and fills a record passed by reference, so tests reuse one record to see
 * that a failure overwrites an earlier result. Raycast returns true when the ray is blocked, not
 * when it arrives. Because the registered data outlives a test body, it must be removed at the end
 * of a test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NavMeshFixtures.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/packages/navmesh/NavMesh.h"

using namespace Engine;

namespace {

// Compares by component, so a failure shows which axis is off.
void ExpectNear(Vector3 a, Vector3 b, float tol = 0.02f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override { u = NavMesh::AddData(NavFixtures::UShape()); }
    // Removes everything rather than just u, since some tests add other data or have already
    // removed u.
    void TearDown() override { NavMesh::RemoveAllData(); }
    NavMeshDataHandle u;
};

TEST_F(NavMeshTest, APathAroundTheUTurnsAtTheInnerCorners) {
    NavMeshRoute path;
    ASSERT_TRUE(NavMesh::FindRoute({0.5f, 0, 0.5f}, {3.5f, 0, 0.5f}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshRouteStatus::RouteComplete);
    // The start, the two inner corners where the columns meet the bar, and the end. Crossing from
    // one quad to the next adds no corner while the way stays straight.
    ASSERT_EQ(path.corners().size(), 4u);
    ExpectNear(path.corners()[0], {0.5f, 0, 0.5f});
    ExpectNear(path.corners()[1], {1, 0, 2});
    ExpectNear(path.corners()[2], {3, 0, 2});
    ExpectNear(path.corners()[3], {3.5f, 0, 0.5f});
}

TEST_F(NavMeshTest, EndsOffTheMeshGiveNoPathAndEmptyTheOldOne) {
    NavMeshRoute path;
    // A route that works comes first, so that path holds corners for the failing call to clear.
    ASSERT_TRUE(NavMesh::FindRoute({0.5f, 0, 0.5f}, {0.5f, 0, 2.5f}, NavMesh::AllAreas, path));
    // This start lies in the gap between the columns; the end is on the mesh, so one bad end is
    // enough to fail.
    EXPECT_FALSE(NavMesh::FindRoute({2, 0, 0.5f}, {3.5f, 0, 0.5f}, NavMesh::AllAreas, path));
    EXPECT_TRUE(path.corners().empty());
    EXPECT_EQ(path.status(), NavMeshRouteStatus::RouteInvalid);
    EXPECT_FALSE(NavMesh::FindRoute({0.5f, 0, 0.5f}, {9, 0, 9}, NavMesh::AllAreas, path));
    EXPECT_FALSE(NavMesh::FindRoute({0.5f, 0, 0.5f}, {NAN, 0, 0}, NavMesh::AllAreas, path));
    // No area selected.
    EXPECT_FALSE(NavMesh::FindRoute({0.5f, 0, 0.5f}, {0.5f, 0, 2.5f}, 0, path));
}

TEST_F(NavMeshTest, AnUnreachableTargetGivesAPartialPathToTheNearestReachablePoint) {
    // The U has to go first: its bar would join the two islands laid over it.
    NavMesh::RemoveData(u);
    using V = Vector3;
    // Two islands of one data asset: x 0..2 and x 3..5.
    NavMesh::AddData(NavMeshData::FromPolygons(
        {V(0, 0, 0), V(2, 0, 0), V(2, 0, 2), V(0, 0, 2), V(3, 0, 0), V(5, 0, 0), V(5, 0, 2), V(3, 0, 2)},
        {{0, 1, 2, 3}, {4, 5, 6, 7}}));
    NavMeshRoute path;
    // A partial route still returns true, so callers must read the status to know whether the
    // target was reached.
    ASSERT_TRUE(NavMesh::FindRoute({0.5f, 0, 1}, {4, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshRouteStatus::RoutePartial);
    ASSERT_GE(path.corners().size(), 2u);
    // The target is at x = 4, across the gap from 2 to 3. The point of the first island nearest to
    // it is on its right edge, straight across at z = 1.
    ExpectNear(path.corners().back(), {2, 0, 1});
}

TEST_F(NavMeshTest, SamplingFindsTheNearestPointWithinTheDistanceOnly) {
    NavMeshPoint hit;
    // The point is in the gap, one unit from the mesh: a search distance of 1.5 reaches it, the
    // 0.5 tried below does not.
    ASSERT_TRUE(NavMesh::NearestPoint({2, 0, 1}, hit, 1.5f, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.distance, 1.0f, 0.02f);
    EXPECT_NEAR(std::fabs(hit.position.x - 2), 1.0f, 0.02f);
    // Failures leave the record at infinity.
    for (float d : {0.5f, -1.0f, float(NAN)}) {
        // The record still holds the hit from above, so these checks show that a failed search
        // resets it. A negative or NaN distance counts as a failure, not as an error.
        EXPECT_FALSE(NavMesh::NearestPoint({2, 0, 1}, hit, d, NavMesh::AllAreas)) << d;
        EXPECT_FALSE(hit.hit);
        EXPECT_TRUE(std::isinf(hit.position.x));
    }
    // An unbounded distance is searched over a bounded box.
    EXPECT_TRUE(NavMesh::NearestPoint({2, 0, 1}, hit, INFINITY, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, TheClosestEdgeAndRaysSeeTheBoundary) {
    NavMeshPoint hit;
    ASSERT_TRUE(NavMesh::NearestEdge({0.3f, 0, 1}, hit, NavMesh::AllAreas));
    // In the left column, x = 0.3 is 0.3 from the outer wall and 0.7 from the inner one. The
    // normal points from the wall into the mesh.
    ExpectNear(hit.position, {0, 0, 1});
    ExpectNear(hit.normal, {1, 0, 0});
    EXPECT_NEAR(hit.distance, 0.3f, 0.02f);
    EXPECT_FALSE(NavMesh::NearestEdge({2, 0, 1}, hit, NavMesh::AllAreas));

    // Blocked by the inner wall of the left column.
    ASSERT_TRUE(NavMesh::Raycast({0.5f, 0, 1}, {2.5f, 0, 1}, hit, NavMesh::AllAreas));
    ExpectNear(hit.position, {1, 0, 1});
    // The ray runs towards +x, and the normal of the wall at x = 1 faces back to the start.
    ExpectNear(hit.normal, {-1, 0, 0});
    // Along the bar the ray gets through: the record is the target.
    EXPECT_FALSE(NavMesh::Raycast({0.5f, 0, 2.5f}, {3.5f, 0, 2.5f}, hit, NavMesh::AllAreas));
    // The tight tolerance asks for the given target itself, not a point projected near it.
    ExpectNear(hit.position, {3.5f, 0, 2.5f}, 1e-5f);
    EXPECT_FALSE(hit.hit);
    // A start off the mesh is blocked where it stands.
    EXPECT_TRUE(NavMesh::Raycast({2, 0, 1}, {2, 0, 2.5f}, hit, NavMesh::AllAreas));
    ExpectNear(hit.position, {2, 0, 1}, 1e-5f);
}

TEST_F(NavMeshTest, TheTriangulationFansEveryPolygonOverSharedVertices) {
    auto t = NavMesh::MeshTriangles();
    // The five quads share 12 vertices. A quad fans into two triangles, which gives 10 triangles,
    // 30 indices and one area per triangle.
    EXPECT_EQ(t.vertices.size(), 12u);
    ASSERT_EQ(t.indices.size(), 3u * 10);
    EXPECT_EQ(t.areas.size(), 10u);
    for (int i : t.indices) EXPECT_LT(size_t(i), t.vertices.size());
}

TEST_F(NavMeshTest, RemovedDataIsGoneFromEveryQuery) {
    EXPECT_TRUE(u.valid());
    // The call also invalidates the handle it is given, so the second one works on an empty
    // handle.
    NavMesh::RemoveData(u);
    NavMesh::RemoveData(u);  // again: ignored
    EXPECT_FALSE(u.valid());
    NavMeshPoint hit;
    EXPECT_FALSE(NavMesh::NearestPoint({0.5f, 0, 0.5f}, hit, 1, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::MeshTriangles().indices.empty());
    EXPECT_FALSE(NavMesh::AddData(nullptr).valid());
}

TEST(NavMeshData, BadPolygonsAreRejected) {
    using V = Vector3;
    std::vector<V> quad{V(0, 0, 0), V(1, 0, 0), V(1, 0, 1), V(0, 0, 1)};
    // In order: no polygon at all, two corners, an index past the four vertices, a negative index,
    // a repeated corner, seven corners, and a NaN coordinate.
    struct Case {
        std::vector<V> verts;
        std::vector<std::vector<int>> polys;
    } cases[] = {
        {quad, {}},
        {quad, {{0, 1}}},
        {quad, {{0, 1, 4}}},
        {quad, {{0, 1, -1}}},
        {quad, {{0, 1, 1, 2}}},
        {quad, {{0, 1, 2, 3, 0, 1, 2}}},
        {{V(0, 0, 0), V(1, 0, 0), V(NAN, 0, 1)}, {{0, 1, 2}}},
    };
    for (auto& c : cases) EXPECT_THROW(NavMeshData::FromPolygons(c.verts, c.polys), std::invalid_argument);
    // Either winding is accepted.
    auto cw = NavMeshData::FromPolygons(quad, {{3, 2, 1, 0}});
    auto inst = NavMesh::AddData(cw);
    NavMeshPoint hit;
    // The quad ends at x = 1 and the ray aims for x = 2, so it must be blocked at the edge. This
    // shows that the reversed polygon answers queries as well as loading.
    EXPECT_TRUE(NavMesh::Raycast({0.5f, 0, 0.5f}, {2, 0, 0.5f}, hit, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 1.0f, 0.02f);
    // These tests run without the fixture's TearDown, so they remove their own data; left in place
    // it would answer queries in later tests.
    NavMesh::RemoveData(inst);
}

TEST(NavMeshData, RecastBuildsAWalkableFloorAroundAnObstacle) {
    using V = Vector3;
    // A 10 x 10 floor with a 2 x 2 x 2 block standing on it in the middle.
    std::vector<V> verts{V(0, 0, 0), V(10, 0, 0), V(10, 0, 10), V(0, 0, 10)};
    // Both triangles are wound so that their normals point up, towards +y.
    std::vector<int> tris{0, 2, 1, 0, 3, 2};
    auto box = [&](float x0, float z0, float x1, float z1, float h) {
        // Taken before the vertices are added, so b is the index of the box's first one. Corners 0
        // to 3 are then the bottom ring and 4 to 7 the top ring in the same order.
        int b = int(verts.size());
        for (float y : {0.0f, h})
            for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}) verts.push_back(V(x, y, z));
        // The top and the four sides; the bottom rests on the floor and is left out.
        int faces[][4] = {{4, 7, 6, 5}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        // Splits a quad along its 0-2 diagonal into two triangles and shifts the local corners by
        // b.
        for (auto& f : faces)
            for (int t : {f[0], f[1], f[2], f[0], f[2], f[3]}) tris.push_back(b + t);
    };
    box(4, 4, 6, 6, 2);
    auto inst = NavMesh::AddData(NavMeshData::FromTriangles(verts, tris));
    NavMeshPoint hit;
    EXPECT_TRUE(NavMesh::NearestPoint({1, 0, 1}, hit, 0.3f, NavMesh::AllAreas));
    // Recast works on voxels, so its surface lies near the authored one, not exactly on it; hence
    // the wider tolerance here and for the end of the route.
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);

    NavMeshRoute path;
    ASSERT_TRUE(NavMesh::FindRoute({2, 0, 5}, {8, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshRouteStatus::RouteComplete);
    // The straight line at z = 5 would cross the block between x = 4 and 6, so at least one turn
    // must lie between the two ends.
    ASSERT_GE(path.corners().size(), 3u);  // it goes round the block
    // The block is shrunk by 0.05 here, so a corner that touches its wall passes and one inside it
    // fails.
    for (auto& c : path.corners()) EXPECT_FALSE(c.x > 4.05f && c.x < 5.95f && c.z > 4.05f && c.z < 5.95f);
    ExpectNear(path.corners().back(), {8, 0, 5}, 0.15f);
    NavMesh::RemoveData(inst);

    // Two indices are no whole triangle, which is a bad argument. The slope below is well formed
    // but rises 5 over 1, about 79 degrees, and leaves nothing to walk on: a runtime error.
    EXPECT_THROW(NavMeshData::FromTriangles(verts, {0, 1}), std::invalid_argument);
    // A steep slope alone is not walkable.
    EXPECT_THROW(NavMeshData::FromTriangles({V(0, 0, 0), V(1, 0, 0), V(0.5f, 5, 1)}, {0, 2, 1}), std::runtime_error);
}

TEST_F(NavMeshTest, AnAgentStandsWhereItIsPlacedWhileThatIsOnTheMesh) {
    auto go = SceneObject::New("agent");
    // Set before the component is added, so the agent finds the mesh under it from the start.
    go->transform()->SetPosition({0.5f, 0, 0.5f});
    auto agent = go->AddComponent<NavMeshWalker>();
    EXPECT_TRUE(agent->isOnMesh());

    // PlaceAt snaps to the mesh and moves the object; too far away it fails.
    EXPECT_TRUE(agent->PlaceAt({-1, 0, 1}));
    // One unit off the mesh is near enough to snap to the edge at x = 0; the five units tried next
    // are too far.
    ExpectNear(go->transform()->position(), {0, 0, 1});
    EXPECT_FALSE(agent->PlaceAt({-5, 0, 1}));
    // A failed placement also gives up the place held before.
    EXPECT_FALSE(agent->isOnMesh());

    // Moving the object places it again.
    go->transform()->SetPosition({3.5f, 0, 1});
    EXPECT_TRUE(agent->isOnMesh());
    NavMeshRoute path;
    ASSERT_TRUE(agent->FindRoute({0.5f, 0, 0.5f}, path));
    // The way back over the bar: both ends and the same two inner corners.
    EXPECT_EQ(path.corners().size(), 4u);

    go->SetActive(false);
    EXPECT_FALSE(agent->isOnMesh());
    EXPECT_FALSE(agent->PlaceAt({0.5f, 0, 0.5f}));
    EXPECT_FALSE(agent->FindRoute({0.5f, 0, 0.5f}, path));
    // The path held four corners, so this shows that a refused request clears it.
    EXPECT_TRUE(path.corners().empty());
    go->SetActive(true);
    // Activation places the agent again from the object's position, without a call to PlaceAt.
    EXPECT_TRUE(agent->isOnMesh());

    NavMesh::RemoveData(u);
    // The agent notices the removal without a frame in between.
    EXPECT_FALSE(agent->isOnMesh());
    Object::DestroyNow(go);
}

}  // namespace
