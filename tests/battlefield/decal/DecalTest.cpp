// Polygon decals: the collider as the union of the masks, mask collection by contact, the
// mask registry and the decal made from a sprite.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battlefield/decal/Decal.h"
#include "battlefield/decal/DecalBuilder.h"
#include "battlefield/decal/DecalMask.h"
#include "battlefield/decal/Triangulation.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics2d/Body2D.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/PolygonCollider.h"

using namespace Engine;
using Path = std::vector<Vector2>;

namespace {

// Positive for counter-clockwise paths with y up and negative for clockwise ones, so adding up
// outlines and oppositely wound holes gives the net area.
double SignedArea(const Path& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        auto u = p[i], v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return a / 2;
}

Path Square(float x, float y, float s) { return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}; }

// Builds a scene object carrying a mask whose collider holds the given paths in the mask's own
// space. An empty list leaves the collider with no paths, which suits tests that use only the
// registry or the mesh data.
std::shared_ptr<DecalMask> Mask(const std::string& name, const std::vector<Path>& paths, Vector3 at = {}) {
    auto o = SceneObject::New(name);
    o->transform()->SetPosition(at);
    auto m = o->AddComponent<DecalMask>();
    auto col = m->polygon2d();
    col->SetPathCount(static_cast<int>(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i) col->SetPath(static_cast<int>(i), paths[i]);
    return m;
}

class DecalTest : public ::testing::Test {
protected:
    // The polygon collider is already on the object when the decal is added. Stamp writes the
    // merged outline into it, and the tests read the result from there.
    void SetUp() override {
        auto o = SceneObject::New("decal");
        collider = o->AddComponent<PolygonCollider>();
        decal = o->AddComponent<Decal>();
    }
    std::shared_ptr<Decal> decal;
    std::shared_ptr<PolygonCollider> collider;
};

TEST_F(DecalTest, UnionOfMasksFollowsTheirLayout) {
    struct Case {
        const char* name;
        std::vector<Path> masks;
        int paths;
        double area;  // of the outer paths less the holes
    };
    // A ring of four bars around a 1 x 1 gap, and an L-shaped (concave) mask.
    const Case cases[] = {
        {"overlapping", {Square(0, 0, 2), Square(1, 1, 2)}, 1, 7},
        {"disjoint", {Square(0, 0, 1), Square(5, 5, 1)}, 2, 2},
        {"nested", {Square(0, 0, 4), Square(1, 1, 1)}, 1, 16},
        {"ring", {{{0, 0}, {3, 0}, {3, 1}, {0, 1}}, {{0, 2}, {3, 2}, {3, 3}, {0, 3}},
                  {{0, 1}, {1, 1}, {1, 2}, {0, 2}}, {{2, 1}, {3, 1}, {3, 2}, {2, 2}}}, 2, 8},
        {"concave", {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One decal serves all the cases, so the masks of the previous case must go first or they
        // would join this union.
        decal->maskList.clear();
        for (size_t i = 0; i < c.masks.size(); ++i) decal->AddMask(Mask("m" + std::to_string(i), {c.masks[i]}));
        decal->Stamp();
        ASSERT_EQ(collider->pathCount(), c.paths);
        double area = 0;
        // The signs matter for the ring: its outline counts 9 and its gap -1, which gives 8.
        // Adding absolute areas would give 10.
        for (int i = 0; i < collider->pathCount(); ++i) area += SignedArea(collider->GetPath(i));
        EXPECT_NEAR(std::fabs(area), c.area, 1e-3);
    }
}

TEST_F(DecalTest, MasksAreMergedInTheDecalsSpace) {
    decal->transform()->SetPosition({10, 0, 0});
    auto parent = SceneObject::New("parent");
    parent->transform()->SetLocalScale({2, 2, 1});
    parent->transform()->SetPosition({10, 0, 0});
    auto m = Mask("m", {Square(0, 0, 1)});
    // Passing false keeps the mask's local placement, so it takes on the parent's position of 10
    // and scale of 2 instead of holding its old place in the world.
    m->transform()->SetParent(parent->transform(), false);
    m->polygon2d()->SetOffset({1, 0});
    decal->AddMask(m);
    auto paths = DecalBuilder::Merge(*decal, decal->maskList);
    ASSERT_EQ(paths.size(), 1u);
    float minX = 1e9f, maxX = -1e9f;
    // The first corner of a merged path is not fixed, so the extent is taken over all points.
    for (auto p : paths[0]) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    EXPECT_NEAR(minX, 2, 1e-3);  // (0 + offset 1) x scale 2, less nothing: both sit at x 10
    EXPECT_NEAR(maxX, 4, 1e-3);
    EXPECT_NEAR(std::fabs(SignedArea(paths[0])), 4, 1e-3);
}

TEST_F(DecalTest, ContactsCollectMasksAndExitsRemoveEveryCopy) {
    auto m = Mask("m", {Square(0, 0, 1)});
    auto other = SceneObject::New("other")->AddComponent<BoxCollider>();
    // A collider that belongs to no mask is ignored.
    decal->OnTriggerBegin(*other);
    EXPECT_TRUE(decal->maskList.empty());
    decal->OnTriggerBegin(*m->polygon2d());
    // A repeated contact adds nothing, whereas AddMaskList below appends without looking for
    // duplicates. That is how the list comes to hold the same mask twice.
    decal->OnTriggerBegin(*m->polygon2d());
    EXPECT_EQ(decal->maskList.size(), 1u);
    decal->AddMaskList({m});
    EXPECT_EQ(decal->maskList.size(), 2u);
    decal->Stamp();
    EXPECT_EQ(collider->pathCount(), 1);  // the duplicate changes nothing
    decal->OnTriggerEnd(*m->polygon2d());
    EXPECT_TRUE(decal->maskList.empty());
    // Stamping with no masks left clears the old outline rather than keeping it.
    decal->Stamp();
    EXPECT_EQ(collider->pathCount(), 0);
}

TEST_F(DecalTest, TheEnginePhysicsReportsTheMasksThatEnterTheDecalsTrigger) {
    collider->SetPathCount(1);
    collider->SetPath(0, Square(0, 0, 4));
    collider->SetIsTrigger(true);
    auto m = Mask("m", {Square(1, 1, 1)});
    // Without gravity the mask stays inside the 4 x 4 trigger during both frames.
    m->sceneObject()->AddComponent<Body2D>()->SetGravityScale(0);
    Loop::RunFrame(0.02f);
    Loop::RunFrame(0.02f);
    ASSERT_EQ(decal->maskList.size(), 1u);
    // The collider that touches the trigger sits on a child of the mask's object, so the contact
    // has to be traced back to the owning mask.
    EXPECT_EQ(decal->maskList[0], m);
}

TEST_F(DecalTest, DestroyedMaskIsSkippedAndWrongColliderGetsNothing) {
    auto a = Mask("a", {Square(0, 0, 1)});
    auto b = Mask("b", {Square(5, 0, 1)});
    decal->AddMask(a);
    decal->AddMask(b);
    // Both the local pointer and the decal's list still hold this mask, so Stamp cannot rely on a
    // null pointer and must notice that the object was destroyed. Counting it would give two
    // paths, as the squares are apart.
    Object::DestroyNow(a->sceneObject());
    decal->Stamp();
    EXPECT_EQ(collider->pathCount(), 1);

    auto o = SceneObject::New("boxed");
    auto box = o->AddComponent<BoxCollider>();
    auto d2 = o->AddComponent<Decal>();
    d2->AddMask(b);
    EXPECT_EQ(DecalBuilder::Merge(*d2, d2->maskList).size(), 1u);  // merged, written nowhere
    EXPECT_EQ(d2->collider2d(), box);
}

TEST_F(DecalTest, SelfCrossingMaskPathIsLoggedNotSilentlyLost) {
    std::vector<std::string> warnings;
    int sink = PlatformLog::AddSink([&](const LogRecord& r) {
        if (r.type == LogKind::Warning) warnings.push_back(r.message);
    });
    // The edges (0, 0)-(2, 2) and (2, 0)-(0, 2) cross at (1, 1), forming two halves of opposite
    // winding whose signed areas cancel to 0.
    decal->AddMask(Mask("bow", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}));
    decal->Stamp();
    // The sink writes to a local vector, so it is removed before an assertion can leave the test.
    PlatformLog::RemoveSink(sink);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("bow"), std::string::npos);
}

TEST_F(DecalTest, MaskRegistryAndColliderChild) {
    auto m = Mask("m", {});
    // The registry is static, so a count of 1 also requires that masks from earlier tests have
    // left it.
    EXPECT_EQ(DecalMask::AllDecalMasks.size(), 1u);
    auto child = m->transform()->Find(DecalMask::kColliderName);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(m->polygon2d(), child->sceneObject()->FindComponent<PolygonCollider>());
    m->SetEnabled(false);
    EXPECT_TRUE(DecalMask::AllDecalMasks.empty());
    m->SetEnabled(true);
    // The object is fetched first because only the mask component is destroyed next, and the
    // object is still needed to look for the collider child.
    auto obj = m->sceneObject();
    Object::DestroyNow(m.get());
    EXPECT_TRUE(DecalMask::AllDecalMasks.empty());
    // The registry entry goes at once, but the child is only checked after a frame has run.
    Loop::RunFrame(0.02f);
    EXPECT_EQ(obj->transform()->Find(DecalMask::kColliderName), nullptr);
}

TEST(DecalSpriteTest, DecalFromASpriteTakesItsLookAndKeepsItsMeshOnStamp) {
    auto o = SceneObject::New("d");
    auto sr = o->AddComponent<SpriteRenderer>();
    // 2 x 4 pixels at 2 pixels per unit make a box of 1 x 2 units. With a centred pivot it spans x
    // from -0.5 to 0.5 and y from -1 to 1, and it covers the left half of the texture, so u ends
    // at 0.5.
    auto s = Sprite::Create(std::make_shared<Texture2D>(4, 4), Rect(0, 0, 2, 4), {0.5f, 0.5f}, 2);
    sr->SetSprite(s);
    sr->SetSortingOrder(42);
    sr->SetSortingLayerName("Map");
    sr->SetColor({1, 0, 0, 1});
    auto mat = std::make_shared<Material>(nullptr);
    sr->SetBaseMaterial(mat);
    // The renderer has to be fully set up by now: adding the decal copies its look and removes it
    // from the object.
    auto d = o->AddComponent<Decal>();
    EXPECT_EQ(o->FindComponent<SpriteRenderer>(), nullptr);
    EXPECT_EQ(d->MainTex, s->texture());
    ASSERT_NE(d->meshRenderer, nullptr);
    EXPECT_EQ(d->meshRenderer->sortingOrder(), 42);
    EXPECT_EQ(d->meshRenderer->baseMaterial(), mat);
    ASSERT_NE(d->mesh, nullptr);
    ASSERT_EQ(d->mesh->vertexCount(), 4);  // a quad over the sprite's box
    EXPECT_FLOAT_EQ(d->mesh->vertices()[0].x, -0.5f);
    EXPECT_FLOAT_EQ(d->mesh->vertices()[2].y, 1);
    EXPECT_FLOAT_EQ(d->mesh->uv()[2].x, 0.5f);
    d->UpdateColor();
    EXPECT_FLOAT_EQ(d->mesh->colors().at(2).g, 0);
    d->Stamp();
    EXPECT_EQ(d->mesh->vertexCount(), 4);  // the visible mesh stays
    Loop::RunFrame(0.02f);
    EXPECT_EQ(d->meshRenderer->propertyBlock().GetTexture("_MainTex"), s->texture());
}

TEST(DecalBuilderTest, CreateMeshFromAppendedMasksMapsTheirPointsAndCoordinates) {
    auto o = SceneObject::New("d");
    o->transform()->SetPosition({1, 0, 0});
    auto d = o->AddComponent<Decal>();
    // A 200 x 100 texture, the sprite on its right half: u in [0.5, 1], v in [0, 1].
    d->sprite = Sprite::Create(std::make_shared<Texture2D>(200, 100), Rect(100, 0, 100, 100), {0.5f, 0.5f}, 100);
    // These masks have no collider paths; the mesh is built from their vertices and triangles
    // alone.
    auto m1 = Mask("a", {}, {1.5f, 0.5f, 0});
    m1->vertices = {{0, 0}, {1, 0}, {0, 1}};
    m1->triangles = {0, 1, 2};
    auto m2 = Mask("b", {}, {1, 0, 0});
    m2->vertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m2->triangles = {0, 1, 2, 0, 2, 3};

    EXPECT_EQ(DecalBuilder::CreateMesh(), nullptr);  // nothing buffered
    ASSERT_TRUE(DecalBuilder::AppendMask(*d, *m1));
    ASSERT_TRUE(DecalBuilder::AppendMask(*d, *m2));
    auto mesh = DecalBuilder::CreateMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertexCount(), 7);
    EXPECT_FLOAT_EQ(mesh->vertices()[0].x, 0.5f);  // mask a's origin in the decal's space
    EXPECT_FLOAT_EQ(mesh->vertices()[0].y, 0.5f);
    // Indices of the second mask are shifted by the 3 vertices already buffered, so its 0, 2, 3
    // becomes 3, 5, 6.
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    // u = 0.75 + 0.5 / 2 * x, v = 0.5 + 1 / 1 * y
    EXPECT_FLOAT_EQ(mesh->uv()[0].x, 0.875f);
    EXPECT_FLOAT_EQ(mesh->uv()[0].y, 1.0f);
    EXPECT_FLOAT_EQ(mesh->uv()[5].x, 1.0f);
    // Vertex 5 is mask b's corner (1, 1), giving v = 0.5 + 1 = 1.5. Coordinates beyond the sprite
    // are not clamped.
    EXPECT_FLOAT_EQ(mesh->uv()[5].y, 1.5f);
    ASSERT_EQ(mesh->normals().size(), 7u);
    // The buffers are static and shared by all decals, so anything left here would end up in the
    // next mesh.
    EXPECT_TRUE(DecalBuilder::bufVertices.empty());
    EXPECT_TRUE(DecalBuilder::bufIndices.empty());

    // The given mesh is refilled; bad indices are refused before anything is buffered.
    ASSERT_TRUE(DecalBuilder::AppendMask(*d, *m1));
    EXPECT_EQ(DecalBuilder::CreateMesh(mesh), mesh);
    EXPECT_EQ(mesh->vertexCount(), 3);
    // Mask b has 4 vertices, so the highest valid index is 3.
    m2->triangles = {0, 1, 4};
    EXPECT_THROW(DecalBuilder::AppendMask(*d, *m2), std::invalid_argument);
    // Two indices do not make a whole triangle.
    m2->triangles = {0, 1};
    EXPECT_THROW(DecalBuilder::AppendMask(*d, *m2), std::invalid_argument);
    EXPECT_TRUE(DecalBuilder::bufVertices.empty());
    // A missing sprite is reported by the return value, not by an exception.
    d->sprite = nullptr;
    EXPECT_FALSE(DecalBuilder::AppendMask(*d, *m1));
}

// The sum is signed, so a triangle wound the wrong way lowers it and no longer matches the
// polygon's area.
double TriangleArea(const Path& p, const std::vector<int>& t) {
    double a = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) a += SignedArea({p[t[i]], p[t[i + 1]], p[t[i + 2]]});
    return a;
}

TEST(TriangulationTest, CutsEarsOfConcaveAndClockwisePolygons) {
    Path none = {{0, 0}, {1, 0}};
    EXPECT_TRUE(Triangulation::Triangulate(none).empty());
    Path l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};  // concave, counter-clockwise
    auto t = Triangulation::Triangulate(l);
    // A simple polygon with n corners splits into n - 2 triangles: 6 corners give 4 triangles and
    // 12 indices.
    ASSERT_EQ(t.size(), 12u);
    EXPECT_DOUBLE_EQ(TriangleArea(l, t), 3);
    int warnings = 0;
    int sink = PlatformLog::AddHandler([&](const std::string& m, const std::string&, LogKind) {
        if (m == "trying reversed polygon") ++warnings;
    });
    Path cw = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    t = Triangulation::Triangulate(cw);
    PlatformLog::RemoveHandler(sink);
    EXPECT_EQ(warnings, 1);
    // The returned indices refer to the reversed order, so the area below must be computed from
    // the path as it stands after the call.
    EXPECT_EQ(cw, (Path{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));  // reversed in place
    ASSERT_EQ(t.size(), 6u);
    EXPECT_DOUBLE_EQ(TriangleArea(cw, t), 1);
}

}  // namespace
