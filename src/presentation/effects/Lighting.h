#pragma once
// Scene-wide render inputs: 2D point lights fed into lit materials, a small target of the lit
// layer exposed as a global texture, global texture profiles and a linear fog with noise.
// Configured in scenes and assets; the value names are the contract with the shaders.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Texture.h"

namespace Vantor::Light {

class PointLight2D final : public Engine::Behaviour {
public:
    float OuterRadius = 0;
    float InnerPercent = 0.5f;
    Engine::Color Color = Engine::Color::white();
    float Intensity = 0;

    // Also leaves the registry when freed without a disable (a test reset drops objects so).
    ~PointLight2D() override;
    // The world position as (x, y, z, 1).
    Engine::Vector4 Position() const;
    void OnEnable() override;
    void OnDisable() override;
};

// The enabled point lights, in order of enabling. Entries are removed when their light is
// disabled, which the life cycle always does before it destroys one.
class Light2DManager {
public:
    static Light2DManager& Instance();
    const std::vector<PointLight2D*>& Lights() const { return _lights; }
    void AddLight(PointLight2D* light);
    void RemoveLight(PointLight2D* light);  // the first occurrence
    void Clear() { _lights.clear(); }

private:
    Light2DManager() = default;
    std::vector<PointLight2D*> _lights;
};

// Feeds the registered lights into the shared material of its object's renderer.
class IlluminatedObject final : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::Material> _material;

    void Start() override;
    void LateUpdate() override;
};

}  // namespace Vantor::Light

// Renders the lit layer into a small target, exposed to the shaders as "_FGLitRT", and keeps
// that layer out of the camera's own render.
class Kav2DLitCamera final : public Engine::Behaviour {
public:
    static constexpr int kWidth = 192, kHeight = 108;
    int LitLayer = 0;
    std::shared_ptr<Engine::Camera> _Camera;
    std::shared_ptr<Engine::RenderTexture> _RT;

    void Start() override;
    void Update() override;
    void OnDestroy() override { Destroy(); }
    // Releases the lit target.
    void Destroy();
};

// Global shader textures set from a list of (property, texture) entries.
class GlobalRenderVarProfile {
public:
    struct TextureProfile {
        std::string _ShaderProperty;
        std::shared_ptr<Engine::Texture> _ShaderTexture;
    };
    std::vector<TextureProfile> TextureProfiles;

    virtual ~GlobalRenderVarProfile() = default;
    // Entries with an empty property name are skipped.
    void UpdateRenderVar() const;
};

// Base of procedural global textures: the same list and operation.
class GlobalRenderProceduralTexBase : public GlobalRenderVarProfile {};

class KavRenderSystem {
public:
    KavRenderSystem();  // a new instance makes itself the instance
    static KavRenderSystem& Instance();
    // Applies the profile, then keeps it as the one applied last (none: nothing applied).
    static void SetGlobalVarProfile(const std::shared_ptr<GlobalRenderVarProfile>& profile);
    std::shared_ptr<GlobalRenderVarProfile> _GlobalRenderVarProfile;

    static void ResetForTests();

private:
    static std::shared_ptr<KavRenderSystem>& _Instance();
};

class KavRenderSystemBehavior final : public Engine::Behaviour {
public:
    bool RefreshShaderGlobalVarProfileDummy = false;  // an authoring button

    const std::shared_ptr<GlobalRenderVarProfile>& RenderVarProfile() const { return _RenderVarProfile; }
    // A different profile is applied at once (when set) and kept; the same one does nothing.
    void SetRenderVarProfile(std::shared_ptr<GlobalRenderVarProfile> profile);
    void RefreshShaderGlobalVarProfile();
    void Start() override;

private:
    std::shared_ptr<GlobalRenderVarProfile> _RenderVarProfile;
};

namespace Fernway {

class LinearFog {
public:
    Engine::Color FogColor = Engine::Color::clear();
    float FogStartDistance = 0;
    float FogEndDistance = 50;
    float _FogXSpeed = 0.1f, _FogYSpeed = 0.1f;
    float _NoiseAmount = 1.4f;
    float SampleSize = 20;
    std::shared_ptr<Engine::Texture> fogNoise;

    // The argument is not used.
    void Apply(float cameraHeight);
    void UpdateParam();
    void Clear();
    void Reset(float height) {}
};

class LinearFogComponent final : public Engine::Behaviour {
public:
    std::shared_ptr<LinearFog> fog = std::make_shared<LinearFog>();

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void ApplyWith(const std::shared_ptr<Engine::Camera>& camera);
};

}  // namespace Fernway
