// Materials, property blocks, the temporary target pool, blits and image effects, GUI passes,
// particles, meshes and PNG saving of the render-recording stand-in.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Particles.h"
#include "platform/engine/PngFile.h"
#include "platform/engine/RenderOps.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Screen.h"
#include "support/TempDir.h"

using namespace Engine;
using namespace EngineTest;

namespace {

// Checks what drawing leaves behind: each test arranges renderers, materials or targets, lets them
// act, and reads back the objects' own state or the records in RenderLog. Two helper behaviours
// feed that log, one blitting as an image effect during FramePresenter::RenderFrame, the other
// drawing a texture in the GUI pass of Loop::RunFrame. The log and the target pool are shared
// state, and several tests expect exact counts from them, so each such test has to start with both
// empty.
class RenderRecordTest : public EngineFixture {};

TEST_F(RenderRecordTest, GettingAPropertyBlockReplacesItsContents) {
    auto a = SceneObject::New("a")->AddComponent<MeshRenderer>();
    auto b = SceneObject::New("b")->AddComponent<MeshRenderer>();
    PropertyBlock block;
    block.SetColor("_AddColor", Color::red());
    a->WritePropertyBlock(block);
    // Nothing was ever written to b, so this read has to empty the block; merging into it would
    // keep the red that came from a.
    b->ReadPropertyBlock(block);
    EXPECT_FALSE(block.Has("_AddColor")) << "a value of another renderer leaked through the shared block";
    a->ReadPropertyBlock(block);
    EXPECT_EQ(block.GetColor("_AddColor"), Color::red());
    // Two reads and one write have happened by now, and only the write on a counts.
    EXPECT_EQ(a->propertyBlockWrites(), 1);
}

TEST_F(RenderRecordTest, OwnMaterialIsACopyThatLeavesTheSharedOneAlone) {
    auto shared = std::make_shared<Material>(ShaderProgram::Register("lit"));
    shared->SetFloat("_Glow", 2);
    auto r = SceneObject::New("r")->AddComponent<SpriteRenderer>();
    r->SetBaseMaterial(shared);
    auto own = r->ownMaterial();
    own->SetFloat("_Glow", 5);
    EXPECT_NE(own, shared);
    // The copy is made once and handed back afterwards; a new copy for each call would lose the 5
    // set above.
    EXPECT_EQ(r->ownMaterial(), own);
    EXPECT_EQ(shared->GetFloat("_Glow"), 2);
    EXPECT_EQ(own->GetFloat("_Glow"), 5);
    EXPECT_EQ(own->shader(), shared->shader());
    EXPECT_EQ(ShaderProgram::Find("lit"), shared->shader());
    EXPECT_EQ(ShaderProgram::Find("missing"), nullptr);
}

TEST_F(RenderRecordTest, PropertyIdsRoundTripAndKindsReadBack) {
    int id = PropertyId("_Color");
    EXPECT_EQ(PropertyId("_Color"), id);
    EXPECT_EQ(PropertyName(id), "_Color");
    EXPECT_EQ(PropertyName(-1), "");
    Material m(nullptr);
    m.SetInt("_N", 3);
    m.SetVector("_V", {1, 2, 3, 4});
    // An integer is kept so that it reads back as a float: 3 goes in through SetInt and 3 comes
    // out of GetFloat.
    EXPECT_EQ(m.GetFloat("_N"), 3);
    EXPECT_EQ(m.GetVector("_V"), Vector4(1, 2, 3, 4));
    // Asking for a kind other than the stored one gives null instead of throwing.
    EXPECT_EQ(m.GetTexture("_V"), nullptr);
    // The history gains one entry for each set and none for the reads, hence two.
    EXPECT_EQ(m.history().size(), 2u);
}

TEST_F(RenderRecordTest, HistoriesAndTheLogStayBoundedOverALongRun) {
    auto m = std::make_shared<Material>(nullptr);
    auto rt = std::make_shared<RenderTexture>(2, 2, 0);
    // 10000 rounds are more than the 8192 records allowed below, so the oldest have to be dropped
    // while the newest, with value 9999, stays at the back.
    for (int i = 0; i < 10000; ++i) {
        m->SetFloat("_T", static_cast<float>(i));
        Blitter::Blit(rt, rt, m, 0);
    }
    EXPECT_LE(m->history().size(), PropertySet::kMaxHistory);
    EXPECT_EQ(m->history().back().second.f, 9999);
    EXPECT_LE(RenderLog::records().size(), 8192u);
    EXPECT_EQ(RenderLog::records().back().materialValues.GetFloat("_T"), 9999);
    // A record keeps the values of the material but not its history; otherwise thousands of
    // records would each carry a full history along.
    EXPECT_TRUE(RenderLog::records().back().materialValues.history().empty());
}

TEST_F(RenderRecordTest, TemporaryTargetsAreReusedByKind) {
    auto a = RenderTargetPool::Get(64, 32, 0);
    RenderTargetPool::Release(a);
    auto b = RenderTargetPool::Get(64, 32, 0);
    EXPECT_EQ(a, b);
    // The size matches b but the third argument differs, so b cannot stand in for it. With b still
    // out as well, two targets are in use.
    auto c = RenderTargetPool::Get(64, 32, 24);
    EXPECT_NE(c, b);
    EXPECT_EQ(RenderTargetPool::inUse(), 2);
    RenderTargetPool::Release(b);
    RenderTargetPool::Release(b);  // twice: ignored
    // If the second release counted, b would sit in the free list twice and two later calls of Get
    // could share one target. Only b is free here, as c is still out.
    EXPECT_EQ(RenderTargetPool::free(), 1);
    EXPECT_THROW(RenderTargetPool::Get(0, 32), std::invalid_argument);
}

// Image effect that does a single blit with its own material and pass number, so the test can tell
// from a record which effect made it.
class Tint final : public ImageEffect {
public:
    explicit Tint(int pass) : _pass(pass) {}
    void ProcessFrame(const std::shared_ptr<RenderTexture>& src, const std::shared_ptr<RenderTexture>& dst) override {
        Blitter::Blit(src, dst, material, _pass);
    }
    std::shared_ptr<Material> material = std::make_shared<Material>(nullptr);

private:
    int _pass;
};

TEST_F(RenderRecordTest, ImageEffectsChainFromTheRenderedFrameToTheCameraTarget) {
    Screen::SetResolution(40, 20);
    auto go = SceneObject::New("cam");
    auto cam = go->AddComponent<Camera>();
    go->AddComponent<Tint>(0);
    go->AddComponent<Tint>(1)->material->SetFloat("_K", 7);
    // A disabled effect must drop out of the chain, which makes effect 1 the last one and the one
    // that writes to the screen.
    go->AddComponent<Tint>(2)->SetEnabled(false);
    FramePresenter::RenderFrame(*cam);
    auto renders = RenderLog::OfKind(RenderRecord::Kind::CameraRender);
    auto blits = RenderLog::OfKind(RenderRecord::Kind::Blit);
    ASSERT_EQ(renders.size(), 1u);
    ASSERT_EQ(blits.size(), 2u);
    // The chain is followed by identity: the camera's target is the source of blit 0, and what
    // blit 0 writes is the source of blit 1.
    EXPECT_EQ(renders[0].target, blits[0].source);
    EXPECT_EQ(blits[0].target, blits[1].source);
    EXPECT_EQ(blits[1].target, nullptr);  // the screen
    EXPECT_EQ(blits[0].pass, 0);
    EXPECT_EQ(blits[1].pass, 1);
    EXPECT_EQ(blits[1].materialValues.GetFloat("_K"), 7);
    EXPECT_EQ(renders[0].target->width(), 40);
    // The camera had no target before the frame and must have none after it, although it rendered
    // into a temporary one. Every temporary target must be back in the pool too, or each frame
    // would use up more.
    EXPECT_EQ(cam->targetTexture(), nullptr);
    EXPECT_EQ(RenderTargetPool::inUse(), 0);
}

class Overlay final : public GuiBehaviour {
public:
    void DrawGui() override { DrawTextureInRect({0, 0, 10, 5}, texture); }
    std::shared_ptr<Texture> texture = std::make_shared<RenderTexture>(4, 4, 0);
};

TEST_F(RenderRecordTest, GuiPassesRunEachFrameForEnabledBehaviours) {
    auto o = SceneObject::New("ui")->AddComponent<Overlay>();
    Loop::RunFrame(0.016f);
    o->SetEnabled(false);
    Loop::RunFrame(0.016f);
    auto draws = RenderLog::OfKind(RenderRecord::Kind::GuiDraw);
    // One frame ran with the behaviour enabled and one with it disabled, so exactly one draw is
    // recorded.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].source, o->texture);
    EXPECT_EQ(draws[0].rect.width, 10);
}

TEST_F(RenderRecordTest, ParticleCallsReachTheChildrenWhenAsked) {
    auto root = SceneObject::New("fx");
    auto child = SceneObject::New("spark");
    child->transform()->SetParent(root->transform());
    auto p = root->AddComponent<ParticleSystem>();
    auto c = child->AddComponent<ParticleSystem>();
    p->Play();
    EXPECT_TRUE(c->isPlaying());
    // False as the first argument keeps the stop to p itself; c, which was started through its
    // parent, plays on.
    p->Stop(false, true);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->hasParticles());
    EXPECT_TRUE(c->isPlaying());
    c->Advance(0.5f, true, false);
    c->Advance(0.25f, true, false);
    EXPECT_FLOAT_EQ(c->time(), 0.75f);
    // False as the last argument adds to the time, 0.5 + 0.25 = 0.75. True starts again from zero,
    // so the result is 0.25 and not 1.
    c->Advance(0.25f, true, true);
    EXPECT_FLOAT_EQ(c->time(), 0.25f);
}

TEST_F(RenderRecordTest, MeshesCheckTheirSizesAndComputeNormals) {
    auto plane = Mesh::Plane();
    EXPECT_EQ(plane->vertexCount(), 121);
    EXPECT_EQ(plane->normals()[60], Vector3(0, 1, 0));
    Mesh m;
    EXPECT_THROW(m.SetVertices(std::vector<Vector3>(static_cast<size_t>(Mesh::kMaxVertices) + 1)), std::invalid_argument);
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Three vertices allow the indices 0 to 2, so 3 is refused. Normals must match the vertices in
    // number, so one normal for three vertices is refused as well.
    EXPECT_THROW(m.SetTriangles({0, 1, 3}), std::out_of_range);
    EXPECT_THROW(m.SetNormals({{0, 0, 1}}), std::invalid_argument);
    auto go = SceneObject::New("m");
    auto f = go->AddComponent<MeshFilter>();
    f->SetBaseMesh(plane);
    EXPECT_NE(f->ownMesh(), plane);
    EXPECT_EQ(f->ownMesh()->vertexCount(), 121);
}

TEST_F(RenderRecordTest, APassWrittenTargetSavesAsPng) {
    auto src = std::make_shared<RenderTexture>(4, 2, 0);
    src->SetPixel(0, 0, Color::red());    // bottom left
    src->SetPixel(3, 1, Color::blue());   // top right
    auto dst = std::make_shared<RenderTexture>(4, 2, 0);
    Blitter::Blit(src, dst);
    TempDir dir;
    auto path = dir.str() + "/out.png";
    PngFile::Save(*dst, path);
    auto img = PngFile::Load(path);
    ASSERT_EQ(img.width, 4);
    ASSERT_EQ(img.height, 2);
    // Top row first: the blue pixel is at (3, 0) of the file, the red one at (0, 1).
    EXPECT_EQ(img.rgba[3 * 4 + 2], 255);
    // Rows are flipped on saving. Blue at (3, 1) lands in file row 0, with its blue byte at 3 * 4
    // + 2 = 14. Red at (0, 0) lands in row 1, which starts at 4 * 4 = 16.
    EXPECT_EQ(img.rgba[(4 + 0) * 4 + 0], 255);
    EXPECT_EQ(img.rgba[(4 + 0) * 4 + 2], 0);
    // Saving does not create the directory; a path that cannot be opened raises an error.
    EXPECT_THROW(PngFile::Save(*dst, dir.str() + "/missing/x.png"), std::runtime_error);
}

}  // namespace
