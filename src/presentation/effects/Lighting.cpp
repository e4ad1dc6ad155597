/*
 * Feeds scene-wide inputs to the shaders, partly through materials and partly through global
 * values. Point lights enter a shared registry when enabled and leave it when disabled; lit
 * objects copy that list into their material in LateUpdate, one numbered set of properties per
 * light. A camera component renders the lit layer into a pooled target, published once as a global
 * texture. Texture profiles go through a lazily made system object that remembers the last one
 * applied, while the fog component pushes its settings again on each update.
 */
#include "presentation/effects/Lighting.h"

#include <algorithm>

#include "platform/engine/RenderOps.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneFog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ResetRegistry.h"

using namespace Engine;

namespace Vantor::Light {

PointLight2D::~PointLight2D() { Light2DManager::Instance().RemoveLight(this); }

Vector4 PointLight2D::Position() const { return Vector4(transform()->position(), 1); }
void PointLight2D::OnEnable() { Light2DManager::Instance().AddLight(this); }
void PointLight2D::OnDisable() { Light2DManager::Instance().RemoveLight(this); }

// Allocated once and not deleted, so a light destroyed during program exit can still call
// RemoveLight on it.
Light2DManager& Light2DManager::Instance() {
    static auto* m = new Light2DManager;
    return *m;
}

void Light2DManager::AddLight(PointLight2D* light) { _lights.push_back(light); }

// A light that is not listed is ignored, which lets the destructor call this after OnDisable
// already has. Erasing keeps the order, so later lights move down one index.
void Light2DManager::RemoveLight(PointLight2D* light) {
    auto it = std::find(_lights.begin(), _lights.end(), light);
    if (it != _lights.end()) _lights.erase(it);
}

namespace {
// The per-light property names for index i, made once.
struct LightNames {
    std::string intensity, outer, inner, pos, color;
};
// Grows the table up to index i; i = 2 gives "_Intensity2" and so on. The reference holds only
// until a call that grows the vector, so use it before asking for a higher index.
const LightNames& NamesFor(size_t i) {
    static std::vector<LightNames> names;
    while (names.size() <= i) {
        auto n = std::to_string(names.size());
        names.push_back({"_Intensity" + n, "_OuterRadius" + n, "_InnerPercent" + n, "_LightPos" + n, "_2DLightColor" + n});
    }
    return names[i];
}
}  // namespace

void IlluminatedObject::Start() {
    if (auto r = sceneObject()->FindComponent<Renderer>()) _material = r->baseMaterial();
}

void IlluminatedObject::LateUpdate() {
    if (!_material) return;  // no renderer or no material: nothing to feed
    auto& lights = Light2DManager::Instance().Lights();
    // Properties of lights that have left are not cleared: going from three lights to two leaves
    // "_Intensity2" at its last value, and only this count tells that it is stale.
    _material->SetInt("_LightNum", static_cast<int>(lights.size()));
    for (size_t i = 0; i < lights.size(); ++i) {
        auto& l = *lights[i];
        auto& n = NamesFor(i);
        _material->SetFloat(n.intensity, l.Intensity);
        _material->SetFloat(n.outer, l.OuterRadius);
        _material->SetFloat(n.inner, l.InnerPercent);
        _material->SetVector(n.pos, l.Position());
        _material->SetVector(n.color, Vector4(l.Color.r, l.Color.g, l.Color.b, l.Color.a));
    }
}

}  // namespace Vantor::Light

void Kav2DLitCamera::Start() {
    _Camera = sceneObject()->FindComponent<Camera>();
    _RT = RenderTargetPool::Get(kWidth, kHeight, 0);
    GlobalTextures::Set("_FGLitRT", _RT);
}

void Kav2DLitCamera::Update() {
    if (!_Camera || !_Camera->IsAlive() || !_RT) return;
    // LitLayer is a bit mask, not a layer index: a culling mask of 0b0111 with LitLayer 0b0100
    // leaves 0b0011. It must be worked out before the mask is replaced on the next line. Only
    // target and mask are put back below; the solid black clear stays on the camera.
    int mask = _Camera->cullingMask() & ~LitLayer;
    _Camera->SetCullingMask(LitLayer);
    _Camera->SetClearFlags(CameraClear::Solid);
    _Camera->SetBackgroundColor(Color::black());
    _Camera->SetTargetTexture(_RT);
    _Camera->Render();
    _Camera->SetTargetTexture(nullptr);
    _Camera->SetCullingMask(mask);
}

void Kav2DLitCamera::Destroy() {
    if (_RT) RenderTargetPool::Release(_RT);
    _RT.reset();
}

void GlobalRenderVarProfile::UpdateRenderVar() const {
    for (auto& e : TextureProfiles)
        if (!e._ShaderProperty.empty()) GlobalTextures::Set(e._ShaderProperty, e._ShaderTexture);
}

std::shared_ptr<KavRenderSystem>& KavRenderSystem::_Instance() {
    static auto* p = new std::shared_ptr<KavRenderSystem>;
    return *p;
}

KavRenderSystem::KavRenderSystem() = default;

KavRenderSystem& KavRenderSystem::Instance() {
    auto& p = _Instance();
    if (!p) p = std::make_shared<KavRenderSystem>();
    return *p;
}

// A null profile clears the remembered one but leaves the textures already set globally in place.
void KavRenderSystem::SetGlobalVarProfile(const std::shared_ptr<GlobalRenderVarProfile>& profile) {
    if (profile) profile->UpdateRenderVar();
    Instance()._GlobalRenderVarProfile = profile;
}

void KavRenderSystem::ResetForTests() { _Instance().reset(); }

void KavRenderSystemBehavior::SetRenderVarProfile(std::shared_ptr<GlobalRenderVarProfile> profile) {
    if (profile == _RenderVarProfile) return;
    if (profile) KavRenderSystem::SetGlobalVarProfile(profile);
    _RenderVarProfile = std::move(profile);
}

// Pushes the current profile again, which SetRenderVarProfile will not do for an unchanged
// pointer; needed after its entries are edited.
void KavRenderSystemBehavior::RefreshShaderGlobalVarProfile() {
    if (_RenderVarProfile) KavRenderSystem::SetGlobalVarProfile(_RenderVarProfile);
}

void KavRenderSystemBehavior::Start() {
    auto root = transform()->root();
    SceneObject::SurviveSceneLoads(*root->sceneObject());
    if (_RenderVarProfile) KavRenderSystem::SetGlobalVarProfile(_RenderVarProfile);
}

namespace Fernway {

// Runs on each update of the component, so edited fields take effect on the next one and fog
// settings made elsewhere are overwritten.
void LinearFog::Apply(float) {
    SceneFog::SetMode(FogMode::Linear);
    SceneFog::SetColor(FogColor);
    SceneFog::SetStartDistance(FogStartDistance);
    SceneFog::SetEndDistance(FogEndDistance);
    UpdateParam();
}

void LinearFog::UpdateParam() {
    Shader::SetGlobalVector("LinearFogDynamicParameters", Vector4(_FogXSpeed, _FogYSpeed, _NoiseAmount, SampleSize));
    GlobalTextures::Set("LinearFogDynamicTexture", fogNoise);
}

// Resets only the noise inputs; the SceneFog mode, colour and distances stay as Apply left them.
void LinearFog::Clear() {
    Shader::SetGlobalVector("LinearFogDynamicParameters", Vector4(0, 0, 0, 0));
    GlobalTextures::Set("LinearFogDynamicTexture", nullptr);
}

void LinearFogComponent::ApplyWith(const std::shared_ptr<Camera>& camera) {
    if (!fog) return;
    // The height is not used by the fog; no camera is no error.
    fog->Apply(camera ? camera->transform()->position().y : 0.0f);
}

void LinearFogComponent::OnEnable() { ApplyWith(Camera::main()); }

// Outside a render pass there is no current camera: the main one or none.
void LinearFogComponent::Update() { ApplyWith(Camera::main()); }

void LinearFogComponent::OnDisable() {
    if (fog) fog->Clear();
}

}  // namespace Fernway

namespace {
const Engine::ResetRegistry::Join kResetJoin("KavRenderSystem", Engine::ResetRegistry::Stage::System,
                                             &KavRenderSystem::ResetForTests);
}  // namespace
