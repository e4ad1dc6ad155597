#pragma once
// Full-screen effects on the main camera: the blast wave, the focus motion blur and the
// outline of one render layer. The shaders are content; the property names and pass numbers
// used here are the contract with them.
#include <memory>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/Material.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/RenderOps.h"

namespace Vantor {

// Base of the image effects: the material on the effect's shader, made when needed.
class PostEffectsBase : public Engine::ImageEffect {
public:
    // Hide flags of a material made here: not saved with the scene.
    static constexpr int kMadeMaterialFlags = 52;
    static std::shared_ptr<Engine::Material> CheckShaderAndCreateMaterial(
        const std::shared_ptr<Engine::ShaderProgram>& shader, const std::shared_ptr<Engine::Material>& material);

protected:
    explicit PostEffectsBase(std::string shaderName) : _shaderName(std::move(shaderName)) {}
    // The effect's material, looked up (and made) on each use; null while the shader is
    // missing or unsupported.
    std::shared_ptr<Engine::Material> EffectMaterial();

private:
    std::string _shaderName;
    std::shared_ptr<Engine::Material> _material;
};

// An expanding ring of distortion; disables itself once the ring's inner radius reaches 1.
class BlastWaveEffect final : public PostEffectsBase {
public:
    BlastWaveEffect() : PostEffectsBase("Custom/Effect/BlastWave") {}
    float FocusX = 0.5f, FocusY = 0.5f;
    float Width = 0.2f;
    float Intensity = 0.01f;
    float Speed = 2.5f;
    float from = 0;

    void OnEnable() override;
    void ProcessFrame(const std::shared_ptr<Engine::RenderTexture>& src,
                       const std::shared_ptr<Engine::RenderTexture>& dst) override;
};

class FocusMotionBlurEffect final : public PostEffectsBase {
public:
    FocusMotionBlurEffect() : PostEffectsBase("Custom/Effect/FocusMotionBlur") {}
    float FocusX = 0.5f, FocusY = 0.5f;
    float FocusSize = 0.5f;
    float Speed = 0.1f;
    int SampleTimes = 10;

    void ProcessFrame(const std::shared_ptr<Engine::RenderTexture>& src,
                       const std::shared_ptr<Engine::RenderTexture>& dst) override;
};

}  // namespace Vantor

// Outlines (or makes glow) the objects of one layer: renders them off screen, runs a fixed
// sequence of passes and draws the result over the screen in every GUI pass.
class OutlineSystem final : public Engine::GuiBehaviour {
public:
    bool isPlayer = true;
    bool isLight = true;
    float outlineStrength = 1;
    int outlineLayer = 0;
    int downsampleAmount = 2;
    Engine::Color outlineColor1 = Engine::Color::clear();
    Engine::Color outlineColor2 = Engine::Color::clear();
    float Outline1MaxSize = 100, Outline1MinSize = 1;
    float outline1Size = 1.5f;
    float Outline2MaxSize = 5, Outline2MinSize = 1;
    float outline2Size = 1.5f;
    float maxNothingSize = 5, minNothingSize = 0;
    float nothingSize = 5;
    int outlineIterations = 1;
    float outlineUpscale = 1;
    std::shared_ptr<Engine::Camera> mainCamera;
    std::shared_ptr<Engine::RenderTexture> renTexInput, renTexRecolor, renTexRecolor2;
    std::shared_ptr<Engine::Material> blurMaterial, outlineMaterial;
    Engine::Vector2 prevSize{0, 0};

    void Awake() override;
    void DrawGui() override;
    void DrawOutlineRT();
    static Engine::Vector2 ScreenDimension();
    // Makes the three working targets for the screen size; false (logged, no targets) when
    // the size is below one pixel or too large.
    bool MakeTargets();

private:
    void RenderLayer();
    void GlowPasses();
    void TwoColourPasses();
};
