#include <gtest/gtest.h>

#include <cmath>

#include "NavMeshFixtures.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Loop.h"
#include "platform/packages/navmesh/NavMesh.h"

using namespace Engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 0.02f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override { u = NavMesh::AddNavMeshData(NavFixtures::UShape()); }
    void TearDown() override {
        NavMesh::RemoveAllNavMeshData();
        Loop::ResetForTests();
    }
    NavMeshDataInstance u;
};

TEST_F(NavMeshTest, APathAroundTheUTurnsAtTheInnerCorners) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 0, 0.5f}, {3.5f, 0, 0.5f}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    ASSERT_EQ(path.corners().size(), 4u);
    ExpectNear(path.corners()[0], {0.5f, 0, 0.5f});
    ExpectNear(path.corners()[1], {1, 0, 2});
    ExpectNear(path.corners()[2], {3, 0, 2});
    ExpectNear(path.corners()[3], {3.5f, 0, 0.5f});
}

TEST_F(NavMeshTest, EndsOffTheMeshGiveNoPathAndEmptyTheOldOne) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 0, 0.5f}, {0.5f, 0, 2.5f}, NavMesh::AllAreas, path));
    EXPECT_FALSE(NavMesh::CalculatePath({2, 0, 0.5f}, {3.5f, 0, 0.5f}, NavMesh::AllAreas, path));
    EXPECT_TRUE(path.corners().empty());
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(NavMesh::CalculatePath({0.5f, 0, 0.5f}, {9, 0, 9}, NavMesh::AllAreas, path));
    EXPECT_FALSE(NavMesh::CalculatePath({0.5f, 0, 0.5f}, {NAN, 0, 0}, NavMesh::AllAreas, path));
    // No area selected.
    EXPECT_FALSE(NavMesh::CalculatePath({0.5f, 0, 0.5f}, {0.5f, 0, 2.5f}, 0, path));
}

TEST_F(NavMeshTest, AnUnreachableTargetGivesAPartialPathToTheNearestReachablePoint) {
    NavMesh::RemoveNavMeshData(u);
    using V = Vector3;
    // Two islands of one data asset: x 0..2 and x 3..5.
    NavMesh::AddNavMeshData(NavMeshData::FromPolygons(
        {V(0, 0, 0), V(2, 0, 0), V(2, 0, 2), V(0, 0, 2), V(3, 0, 0), V(5, 0, 0), V(5, 0, 2), V(3, 0, 2)},
        {{0, 1, 2, 3}, {4, 5, 6, 7}}));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 0, 1}, {4, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    ASSERT_GE(path.corners().size(), 2u);
    ExpectNear(path.corners().back(), {2, 0, 1});
}

TEST_F(NavMeshTest, SamplingFindsTheNearestPointWithinTheDistanceOnly) {
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({2, 0, 1}, hit, 1.5f, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.distance, 1.0f, 0.02f);
    EXPECT_NEAR(std::fabs(hit.position.x - 2), 1.0f, 0.02f);
    // Failures leave the record at infinity.
    for (float d : {0.5f, -1.0f, float(NAN)}) {
        EXPECT_FALSE(NavMesh::SamplePosition({2, 0, 1}, hit, d, NavMesh::AllAreas)) << d;
        EXPECT_FALSE(hit.hit);
        EXPECT_TRUE(std::isinf(hit.position.x));
    }
    // An unbounded distance is searched over a bounded box.
    EXPECT_TRUE(NavMesh::SamplePosition({2, 0, 1}, hit, INFINITY, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, TheClosestEdgeAndRaysSeeTheBoundary) {
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::FindClosestEdge({0.3f, 0, 1}, hit, NavMesh::AllAreas));
    ExpectNear(hit.position, {0, 0, 1});
    ExpectNear(hit.normal, {1, 0, 0});
    EXPECT_NEAR(hit.distance, 0.3f, 0.02f);
    EXPECT_FALSE(NavMesh::FindClosestEdge({2, 0, 1}, hit, NavMesh::AllAreas));

    // Blocked by the inner wall of the left column.
    ASSERT_TRUE(NavMesh::Raycast({0.5f, 0, 1}, {2.5f, 0, 1}, hit, NavMesh::AllAreas));
    ExpectNear(hit.position, {1, 0, 1});
    ExpectNear(hit.normal, {-1, 0, 0});
    // Along the bar the ray gets through: the record is the target.
    EXPECT_FALSE(NavMesh::Raycast({0.5f, 0, 2.5f}, {3.5f, 0, 2.5f}, hit, NavMesh::AllAreas));
    ExpectNear(hit.position, {3.5f, 0, 2.5f}, 1e-5f);
    EXPECT_FALSE(hit.hit);
    // A start off the mesh is blocked where it stands.
    EXPECT_TRUE(NavMesh::Raycast({2, 0, 1}, {2, 0, 2.5f}, hit, NavMesh::AllAreas));
    ExpectNear(hit.position, {2, 0, 1}, 1e-5f);
}

TEST_F(NavMeshTest, TheTriangulationFansEveryPolygonOverSharedVertices) {
    auto t = NavMesh::CalculateTriangulation();
    EXPECT_EQ(t.vertices.size(), 12u);
    ASSERT_EQ(t.indices.size(), 3u * 10);
    EXPECT_EQ(t.areas.size(), 10u);
    for (int i : t.indices) EXPECT_LT(size_t(i), t.vertices.size());
}

TEST_F(NavMeshTest, RemovedDataIsGoneFromEveryQuery) {
    EXPECT_TRUE(u.valid());
    NavMesh::RemoveNavMeshData(u);
    NavMesh::RemoveNavMeshData(u);  // again: ignored
    EXPECT_FALSE(u.valid());
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0.5f, 0, 0.5f}, hit, 1, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::CalculateTriangulation().indices.empty());
    EXPECT_FALSE(NavMesh::AddNavMeshData(nullptr).valid());
}

TEST(NavMeshData, BadPolygonsAreRejected) {
    using V = Vector3;
    std::vector<V> quad{V(0, 0, 0), V(1, 0, 0), V(1, 0, 1), V(0, 0, 1)};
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
    auto inst = NavMesh::AddNavMeshData(cw);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::Raycast({0.5f, 0, 0.5f}, {2, 0, 0.5f}, hit, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 1.0f, 0.02f);
    NavMesh::RemoveNavMeshData(inst);
}

TEST(NavMeshData, RecastBuildsAWalkableFloorAroundAnObstacle) {
    using V = Vector3;
    // A 10 x 10 floor with a 2 x 2 x 2 block standing on it in the middle.
    std::vector<V> verts{V(0, 0, 0), V(10, 0, 0), V(10, 0, 10), V(0, 0, 10)};
    std::vector<int> tris{0, 2, 1, 0, 3, 2};
    auto box = [&](float x0, float z0, float x1, float z1, float h) {
        int b = int(verts.size());
        for (float y : {0.0f, h})
            for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}) verts.push_back(V(x, y, z));
        int faces[][4] = {{4, 7, 6, 5}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        for (auto& f : faces)
            for (int t : {f[0], f[1], f[2], f[0], f[2], f[3]}) tris.push_back(b + t);
    };
    box(4, 4, 6, 6, 2);
    auto inst = NavMesh::AddNavMeshData(NavMeshData::FromTriangles(verts, tris));
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({1, 0, 1}, hit, 0.3f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({2, 0, 5}, {8, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners().size(), 3u);  // it goes round the block
    for (auto& c : path.corners()) EXPECT_FALSE(c.x > 4.05f && c.x < 5.95f && c.z > 4.05f && c.z < 5.95f);
    ExpectNear(path.corners().back(), {8, 0, 5}, 0.15f);
    NavMesh::RemoveNavMeshData(inst);

    EXPECT_THROW(NavMeshData::FromTriangles(verts, {0, 1}), std::invalid_argument);
    // A steep slope alone is not walkable.
    EXPECT_THROW(NavMeshData::FromTriangles({V(0, 0, 0), V(1, 0, 0), V(0.5f, 5, 1)}, {0, 2, 1}), std::runtime_error);
}

TEST_F(NavMeshTest, AnAgentStandsWhereItIsPlacedWhileThatIsOnTheMesh) {
    auto go = GameObject::New("agent");
    go->transform()->SetPosition({0.5f, 0, 0.5f});
    auto agent = go->AddComponent<NavMeshAgent>();
    EXPECT_TRUE(agent->isOnNavMesh());

    // Warp snaps to the mesh and moves the object; too far away it fails.
    EXPECT_TRUE(agent->Warp({-1, 0, 1}));
    ExpectNear(go->transform()->position(), {0, 0, 1});
    EXPECT_FALSE(agent->Warp({-5, 0, 1}));
    EXPECT_FALSE(agent->isOnNavMesh());

    // Moving the object places it again.
    go->transform()->SetPosition({3.5f, 0, 1});
    EXPECT_TRUE(agent->isOnNavMesh());
    NavMeshPath path;
    ASSERT_TRUE(agent->CalculatePath({0.5f, 0, 0.5f}, path));
    EXPECT_EQ(path.corners().size(), 4u);

    go->SetActive(false);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->Warp({0.5f, 0, 0.5f}));
    EXPECT_FALSE(agent->CalculatePath({0.5f, 0, 0.5f}, path));
    EXPECT_TRUE(path.corners().empty());
    go->SetActive(true);
    EXPECT_TRUE(agent->isOnNavMesh());

    NavMesh::RemoveNavMeshData(u);
    EXPECT_FALSE(agent->isOnNavMesh());
    Object::DestroyImmediate(go);
}

}  // namespace
