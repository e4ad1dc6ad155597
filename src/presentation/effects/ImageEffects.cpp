/*
 * Draws two full-screen effects and the outline around the objects of a layer. The effects fetch
 * their material for each frame and copy the picture unchanged when there is none. The outline
 * works in two stages: DrawOutlineRT derives widths from the camera's distance, rebuilds the
 * targets if the screen size changed and runs one of two pass chains, and DrawGui later draws the
 * result over the screen. Both chains share three targets and must finish in renTexInput, since
 * that is the one DrawGui shows.
 */
#include "presentation/effects/ImageEffects.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "platform/engine/PlatformLog.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Time.h"

using namespace Engine;

namespace Vantor {

// A material is reused only if it was made for this very shader; with another shader it is
// replaced, not changed. Null means that the effect cannot run.
std::shared_ptr<Material> PostEffectsBase::CheckShaderAndCreateMaterial(const std::shared_ptr<ShaderProgram>& shader,
                                                                        const std::shared_ptr<Material>& material) {
    if (!shader) return nullptr;
    if (shader->isSupported() && material && material->shader() == shader) return material;
    if (!shader->isSupported()) return nullptr;
    auto made = std::make_shared<Material>(shader);
    made->SetHideFlags(kMadeMaterialFlags);
    return made;
}

std::shared_ptr<Material> PostEffectsBase::EffectMaterial() {
    // The result is stored even when null, so a lost shader also drops the cached material and a
    // later call starts afresh.
    _material = CheckShaderAndCreateMaterial(ShaderProgram::Find(_shaderName), _material);
    return _material;
}

void BlastWaveEffect::OnEnable() {
    from = 0;
    auto m = EffectMaterial();
    if (!m) return;
    auto cam = Camera::main();
    // No main camera, or no height to divide by: the shader keeps its aspect.
    if (!cam || cam->pixelHeight() <= 0) return;
    // The casts keep the fraction: 1920 by 1080 gives about 1.78, where integer division would
    // give 1. The ratio is taken once per enabling.
    m->SetFloat("_AspectRatio", static_cast<float>(cam->pixelWidth()) / static_cast<float>(cam->pixelHeight()));
}

void BlastWaveEffect::ProcessFrame(const std::shared_ptr<RenderTexture>& src, const std::shared_ptr<RenderTexture>& dst) {
    auto m = EffectMaterial();
    if (!m) {
        Blitter::Blit(src, dst);
        return;
    }
    // Sits after the material check, so without a material the wave neither advances nor ends. At
    // Speed 0.5 it takes two seconds.
    from += Speed * Time::deltaTime();
    if (from >= 1) {
        SetEnabled(false);
        // The last frame still has to be copied, or dst would receive nothing.
        Blitter::Blit(src, dst);
        return;
    }
    m->SetFloat("_FocusX", FocusX);
    m->SetFloat("_FocusY", FocusY);
    m->SetFloat("_Intensity", Intensity);
    m->SetFloat("_From", from);
    // The wave covers a band of constant width: at 0.4 with Width 0.2 it reaches from 0.4 to 0.6.
    m->SetFloat("_To", from + Width);
    Blitter::Blit(src, dst, m);
}

void FocusMotionBlurEffect::ProcessFrame(const std::shared_ptr<RenderTexture>& src,
                                          const std::shared_ptr<RenderTexture>& dst) {
    auto m = EffectMaterial();
    if (!m) {
        Blitter::Blit(src, dst);
        return;
    }
    m->SetFloat("_FocusX", FocusX);
    m->SetFloat("_FocusY", FocusY);
    m->SetFloat("_Speed", Speed);
    m->SetFloat("_FocusSize", FocusSize);
    m->SetInt("_SampleTimes", SampleTimes);
    Blitter::Blit(src, dst, m);
}

}  // namespace Vantor

// ---------------------------------------------------------------- outline

namespace {
// Transparent, so the full-screen GUI draw shows nothing before the first outline.
std::shared_ptr<RenderTexture> NewTarget(int w, int h) {
    auto rt = std::make_shared<RenderTexture>(w, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rt->SetPixel(x, y, Color::clear());
    RenderRecord r;
    r.kind = RenderRecord::Kind::CreateTarget;
    r.target = rt;
    RenderLog::Add(std::move(r));
    return rt;
}
constexpr float kMaxTargetSide = 16384;
}  // namespace

void OutlineSystem::Awake() {
    // A camera that was already assigned takes precedence over the main camera.
    if (!mainCamera) mainCamera = Camera::main();
    MakeTargets();
}

bool OutlineSystem::MakeTargets() {
    // Sizes are rounded down to whole pixels: 1920 by 1080 with outlineUpscale 0.5 gives 960 by
    // 540.
    float w = std::floor(outlineUpscale * std::floor(static_cast<float>(Screen::width())));
    float h = std::floor(outlineUpscale * std::floor(static_cast<float>(Screen::height())));
    // The old targets are dropped (released) here, also when the new size is refused.
    renTexInput.reset();
    renTexRecolor.reset();
    renTexRecolor2.reset();
    // Written as a negated range so that a NaN size, which fails all comparisons, is refused too.
    // It must precede the casts, because converting an out-of-range float to int is undefined.
    if (!(w >= 1 && h >= 1 && w <= kMaxTargetSide && h <= kMaxTargetSide)) {
        PlatformLog::Error(fmt::format("OutlineSystem: render target size {} x {} (outlineUpscale {}) is outside 1 to 16384",
                                       w, h, outlineUpscale));
        return false;
    }
    renTexInput = NewTarget(static_cast<int>(w), static_cast<int>(h));
    renTexRecolor = NewTarget(static_cast<int>(w), static_cast<int>(h));
    renTexRecolor2 = NewTarget(static_cast<int>(w), static_cast<int>(h));
    return true;
}

Vector2 OutlineSystem::ScreenDimension() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void OutlineSystem::DrawGui() {
    // Null after a refused size; then nothing is drawn. Otherwise the picture is stretched to the
    // full screen, whatever its own size.
    if (!renTexInput) return;
    DrawTextureInRect(Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())), renTexInput);
}

void OutlineSystem::DrawOutlineRT() {
    if (!mainCamera || !mainCamera->IsAlive()) {
        PlatformLog::Error("OutlineSystem: no camera to render the outline layer");
        return;
    }
    float z = mainCamera->transform()->localPosition().z;
    if (z < -20) z = -20;
    else if (z > -9) z = -9;
    // After the clamp t runs from 0 at z = -20 to 1 at z = -9, so a nearer camera gets wider
    // outlines. At z = -14.5 t is 0.5, and a range of 2 to 6 gives 4.
    float t = 1 - (-9 - z) / 11;
    outline1Size = Outline1MinSize + (Outline1MaxSize - Outline1MinSize) * t;
    outline2Size = Outline2MinSize + (Outline2MaxSize - Outline2MinSize) * t;
    nothingSize = minNothingSize + (maxNothingSize - minNothingSize) * t;
    Vector2 size = ScreenDimension();
    if (!(size == prevSize)) MakeTargets();
    // Stored even if MakeTargets refused the size, so its error is logged once per screen size and
    // not on each call.
    prevSize = size;
    if (!renTexInput || !blurMaterial || !outlineMaterial) {
        // Only missing materials are reported here; a refused target size was already logged by
        // MakeTargets. Both materials are required in either mode.
        if (!blurMaterial || !outlineMaterial) PlatformLog::Error("OutlineSystem: the blur or outline material is missing");
        return;
    }
    if (isPlayer) TwoColourPasses();
    else GlowPasses();
}

// Borrows the main camera to draw only the outline layer into renTexInput. The four changed
// settings are saved first and put back afterwards, because the camera's normal rendering depends
// on them. outlineLayer is used as the culling mask itself, so it holds layer bits and not a layer
// index.
void OutlineSystem::RenderLayer() {
    auto& cam = *mainCamera;
    auto target = cam.targetTexture();
    int mask = cam.cullingMask();
    auto clear = cam.clearFlags();
    auto background = cam.backgroundColor();
    cam.SetCullingMask(outlineLayer);
    cam.SetTargetTexture(renTexInput);
    cam.SetClearFlags(CameraClear::Solid);
    cam.SetBackgroundColor(Color(1, 0, 1, 1));
    cam.Render();
    cam.SetTargetTexture(target);
    cam.SetCullingMask(mask);
    cam.SetClearFlags(clear);
    cam.SetBackgroundColor(background);
}

void OutlineSystem::GlowPasses() {
    // Halves the blur width per downsampling step: an amount of 2 gives 0.25.
    float f = 1.0f / std::pow(2.0f, static_cast<float>(downsampleAmount));
    outlineMaterial->SetColor("_OutlineCol", outlineColor1);
    outlineMaterial->SetFloat("_GradientStrengthModifier", outlineStrength);
    RenderLayer();
    blurMaterial->SetVector("_Parameter", Vector4(outline1Size * f, -outline1Size * f, 0, 0));
    Blitter::Blit(renTexInput, renTexRecolor2, outlineMaterial, 0);
    outlineMaterial->SetFloat("_OutNothingWidth", nothingSize);
    Blitter::Blit(renTexRecolor2, renTexRecolor, outlineMaterial, 2);
    // The loop only reads renTexRecolor, which has to survive for the combining pass after it.
    // With outline1Size 4, factor 0.25 and isLight set, s is 2, and the second round uses 3 and
    // -3.
    for (int i = 0; i < outlineIterations; ++i) {
        float s = outline1Size * (isLight ? 2.0f : 1.0f) * f;
        float fi = static_cast<float>(i);
        blurMaterial->SetVector("_Parameter", Vector4(s + fi, -s - fi, 0, 0));
        Blitter::Blit(renTexRecolor, renTexRecolor2, blurMaterial, 1);
        Blitter::Blit(renTexRecolor2, renTexInput, blurMaterial, 2);
    }
    outlineMaterial->SetFloat("_Solid", isLight ? 0.0f : 1.0f);
    outlineMaterial->SetTexture("_BlurTex", renTexInput);
    // Writes to renTexRecolor2 because the other two targets are both read here, one as source and
    // one as _BlurTex.
    Blitter::Blit(renTexRecolor, renTexRecolor2, outlineMaterial, 1);
    Blitter::Blit(renTexRecolor2, renTexInput, outlineMaterial, 3);
}

// Uses both widths but neither the blur material nor nothingSize. Each pass reads the target
// written just before it, so the order of the blits is fixed.
void OutlineSystem::TwoColourPasses() {
    outlineMaterial->SetColor("_OutlineCol", outlineColor1);
    outlineMaterial->SetColor("_OutlineCol2", outlineColor2);
    outlineMaterial->SetFloat("_GradientStrengthModifier", outlineStrength);
    RenderLayer();
    Blitter::Blit(renTexInput, renTexRecolor, outlineMaterial, 0);
    outlineMaterial->SetFloat("_OutLineWidth1", outline1Size);
    outlineMaterial->SetFloat("_OutLineWidth2", outline2Size);
    Blitter::Blit(renTexRecolor, renTexRecolor2, outlineMaterial, 4);
    Blitter::Blit(renTexRecolor2, renTexInput, outlineMaterial, 5);
}
