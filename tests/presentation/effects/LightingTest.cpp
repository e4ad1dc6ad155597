// 2D lights into lit materials, the lit-layer camera, profiles of global textures and the
// linear fog.
#include <gtest/gtest.h>

#include "platform/engine/Loop.h"
#include "platform/engine/RenderOps.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneFog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "presentation/effects/Lighting.h"

using namespace Engine;
using Vantor::Light::IlluminatedObject;
using Vantor::Light::Light2DManager;
using Vantor::Light::PointLight2D;

namespace {

// The loop, the light manager and the render system are process-wide, so what one test leaves in
// them would show up in the next. The loop and the lights are cleared on both sides of a test, the
// render system before it only.
class LightingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Loop::ResetForTests();
        Light2DManager::Instance().Clear();
        KavRenderSystem::ResetForTests();
    }
    void TearDown() override {
        Loop::ResetForTests();
        Light2DManager::Instance().Clear();
    }
};

// The intensity also goes into the red channel, so a colour read back from a material tells which
// light wrote it. The y position is fixed at 2, and the inner percentage keeps its default, which
// is the 0.5 checked later.
std::shared_ptr<PointLight2D> MakeLight(float x, float intensity) {
    auto go = SceneObject::New("light");
    go->transform()->SetPosition({x, 2, 0});
    auto l = go->AddComponent<PointLight2D>();
    l->Intensity = intensity;
    l->OuterRadius = 3;
    l->Color = Color(intensity, 0, 0, 1);
    return l;
}

TEST_F(LightingTest, LitMaterialsGetEveryLightInOrderAndCloseUpWhenOneGoes) {
    // Both lit sprites use this one material and the checks read it directly, so the light values
    // must land in the base material itself and not in a copy per renderer.
    auto shared = std::make_shared<Material>(nullptr);
    for (int i = 0; i < 2; ++i) {
        auto go = SceneObject::New("lit");
        go->AddComponent<SpriteRenderer>()->SetBaseMaterial(shared);
        go->AddComponent<IlluminatedObject>();
    }
    auto a = MakeLight(1, 0.25f), b = MakeLight(2, 0.5f), c = MakeLight(3, 0.75f);
    Loop::RunFrame(0.016f);
    // The number suffix of each property is the light's place in creation order: a is 0, b is 1
    // and c is 2. That is why _Intensity2 is 0.75 and _LightPos1 is b's position (2, 2, 0) with 1
    // as its w.
    EXPECT_EQ(shared->GetInt("_LightNum"), 3);
    EXPECT_EQ(shared->Get("_LightNum")->kind, PropertyValue::Kind::Int);
    const char* prefixes[] = {"_Intensity", "_OuterRadius", "_InnerPercent", "_LightPos", "_2DLightColor"};
    for (int i = 0; i < 3; ++i)
        for (auto* p : prefixes) EXPECT_TRUE(shared->Has(p + std::to_string(i))) << p << i;
    EXPECT_EQ(shared->GetFloat("_Intensity2"), 0.75f);
    EXPECT_EQ(shared->GetVector("_LightPos1"), Vector4(2, 2, 0, 1));
    EXPECT_EQ(shared->GetVector("_2DLightColor0"), Vector4(0.25f, 0, 0, 1));
    EXPECT_EQ(shared->GetFloat("_InnerPercent0"), 0.5f);
    // Disabling b must leave no gap in the numbering. On the next frame c moves from suffix 2 to
    // suffix 1, so _Intensity1 turns from 0.5 to 0.75 and _LightPos1 becomes (3, 2, 0, 1).
    b->SetEnabled(false);
    Loop::RunFrame(0.016f);
    EXPECT_EQ(shared->GetInt("_LightNum"), 2);
    EXPECT_EQ(shared->GetFloat("_Intensity1"), 0.75f);
    EXPECT_EQ(shared->GetVector("_LightPos1"), Vector4(3, 2, 0, 1));
    // No frame runs between the destruction and the checks, so a destroyed light has to leave the
    // manager's list at once. With b disabled and c gone, only a remains.
    Object::DestroyNow(c->sceneObject());
    EXPECT_EQ(Light2DManager::Instance().Lights().size(), 1u);
    EXPECT_EQ(Light2DManager::Instance().Lights()[0], a.get());
}

TEST_F(LightingTest, LitObjectWithoutRendererDoesNothing) {
    SceneObject::New("bare")->AddComponent<IlluminatedObject>();
    // The light gives the lit object something to pass on, so the frame really reaches the case of
    // a missing renderer.
    MakeLight(0, 1);
    Loop::RunFrame(0.016f);  // no material to feed: no crash, nothing logged as an exception
    SUCCEED();
}

TEST_F(LightingTest, LitCameraRendersTheLitLayerApartAndReleasesItsTarget) {
    auto go = SceneObject::New("cam");
    auto cam = go->AddComponent<Camera>();
    cam->SetCullingMask(0xff);
    auto lit = go->AddComponent<Kav2DLitCamera>();
    // LitLayer is a mask and not a layer index: 1 << 3 is 8, the bit of layer 3.
    lit->LitLayer = 1 << 3;
    Loop::RunFrame(0.016f);
    // The lit image reaches shaders only as a global texture, so the test fetches it from there
    // and casts it back to a render texture to read its size.
    auto rt = std::dynamic_pointer_cast<RenderTexture>(GlobalTextures::Get("_FGLitRT"));
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->width(), 192);
    EXPECT_EQ(rt->height(), 108);
    EXPECT_EQ(rt->depth(), 0);
    // The frame logs a single camera render, the one of the lit layer. It must carry the lit mask
    // alone, the global texture as its target and a black background, so that unlit areas add
    // nothing.
    auto renders = RenderLog::OfKind(RenderRecord::Kind::CameraRender);
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0].cullingMask, 1 << 3);
    EXPECT_EQ(renders[0].target, rt);
    EXPECT_EQ(renders[0].background, Color::black());
    // The lit layer is taken out of the camera's own mask, 0xff without bit 3 being 0xf7;
    // otherwise its objects would be drawn twice. The target of the lit render must not stay on
    // the camera either.
    EXPECT_EQ(cam->cullingMask(), 0xff & ~(1 << 3));
    EXPECT_EQ(cam->targetTexture(), nullptr);
    EXPECT_EQ(cam->clearFlags(), CameraClear::Solid);
    EXPECT_EQ(RenderTargetPool::inUse(), 1);
    // The local rt still points to the texture here, so the pool count can fall to 0 only because
    // the component hands its target back, not because the last pointer went away.
    Object::DestroyNow(go);
    EXPECT_EQ(RenderTargetPool::inUse(), 0);
}

TEST_F(LightingTest, ProfilesSetTheirTexturesAndTheBehaviourAppliesChangesOnly) {
    auto t1 = std::make_shared<Texture2D>(2, 2);
    // The string form of a global texture is the texture's name, so t1 needs one for the
    // Shader::GetGlobalTexture check below.
    t1->SetName("ramp");
    auto t2 = std::make_shared<Texture2D>(2, 2);
    auto p1 = std::make_shared<GlobalRenderVarProfile>();
    // The entry with the empty name has a valid texture on purpose: it must be skipped, not stored
    // under an empty key.
    p1->TextureProfiles = {{"_Ramp", t1}, {"", t2}};
    auto p2 = std::make_shared<GlobalRenderProceduralTexBase>();
    p2->TextureProfiles = {{"_Ramp", t2}};

    auto parent = SceneObject::New("render root");
    auto child = SceneObject::New("render system");
    child->transform()->SetParent(parent->transform());
    auto beh = child->AddComponent<KavRenderSystemBehavior>();
    beh->SetRenderVarProfile(p1);  // none -> profile: applied at once
    EXPECT_EQ(GlobalTextures::Get("_Ramp"), t1);
    EXPECT_EQ(Shader::GetGlobalTexture("_Ramp"), "ramp");
    EXPECT_FALSE(GlobalTextures::WasSet(""));
    EXPECT_EQ(KavRenderSystem::Instance()._GlobalRenderVarProfile, p1);
    // Clearing the global by hand is the probe. If setting the same profile applied it again, t1
    // would be back; it returns only with the explicit refresh, which applies the held profile
    // without comparing.
    GlobalTextures::Set("_Ramp", nullptr);
    beh->SetRenderVarProfile(p1);  // the same: nothing
    EXPECT_EQ(GlobalTextures::Get("_Ramp"), nullptr);
    beh->RefreshShaderGlobalVarProfile();
    EXPECT_EQ(GlobalTextures::Get("_Ramp"), t1);
    beh->SetRenderVarProfile(p2);
    EXPECT_EQ(GlobalTextures::Get("_Ramp"), t2);
    // The behaviour and the system part ways here: the behaviour holds no profile, while the
    // system keeps p2 and the global texture stays t2.
    beh->SetRenderVarProfile(nullptr);  // stores none, applies nothing
    EXPECT_EQ(beh->RenderVarProfile(), nullptr);
    EXPECT_EQ(GlobalTextures::Get("_Ramp"), t2);
    EXPECT_EQ(KavRenderSystem::Instance()._GlobalRenderVarProfile, p2);
    beh->SetRenderVarProfile(p1);
    // The behaviour sits on the child, yet it is the parent that gets marked, since the whole tree
    // must survive the scene load.
    Loop::RunFrame(0.016f);  // Start: the root survives scene loads
    EXPECT_TRUE(SceneObject::IsSurviveSceneLoads(*parent));
    Loop::LoadScene();
    EXPECT_TRUE(parent->IsAlive());
}

TEST_F(LightingTest, FogAppliesOnEnableAndDisablingZeroesOnlyTheNoise) {
    auto go = SceneObject::New("fog");
    // The object stays inactive while the fog is set up, so enabling happens once, in
    // SetActive(true), with the colour and end distance already in place.
    go->SetActive(false);
    auto fc = go->AddComponent<Fernway::LinearFogComponent>();
    fc->fog->FogColor = Color(0.5f, 0.5f, 0.5f, 1);
    fc->fog->FogEndDistance = 80;
    go->SetActive(true);  // no camera at all: still applied
    EXPECT_EQ(SceneFog::mode(), FogMode::Linear);
    EXPECT_EQ(SceneFog::color(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(SceneFog::endDistance(), 80);
    // The four numbers are the component's defaults, which the test has not touched. The third is
    // the noise amount: setting _NoiseAmount to 2 below changes that one from 1.4 to 2.
    EXPECT_EQ(Shader::GetGlobalVector("LinearFogDynamicParameters"), Vector4(0.1f, 0.1f, 1.4f, 20));
    // WasSet tells a global that was set to null from one that was never set; a null from Get
    // alone could mean either.
    EXPECT_TRUE(GlobalTextures::WasSet("LinearFogDynamicTexture"));
    EXPECT_EQ(GlobalTextures::Get("LinearFogDynamicTexture"), nullptr);
    // A changed value must reach the shader on the next frame without the component being disabled
    // and enabled.
    fc->fog->_NoiseAmount = 2;
    Loop::RunFrame(0.016f);
    EXPECT_EQ(Shader::GetGlobalVector("LinearFogDynamicParameters"), Vector4(0.1f, 0.1f, 2, 20));
    // Disabling zeroes the shader vector but leaves the scene's fog mode and end distance, so the
    // linear fog itself stays on.
    fc->SetEnabled(false);
    EXPECT_EQ(Shader::GetGlobalVector("LinearFogDynamicParameters"), Vector4(0, 0, 0, 0));
    EXPECT_EQ(SceneFog::mode(), FogMode::Linear);
    EXPECT_EQ(SceneFog::endDistance(), 80);
}

}  // namespace
