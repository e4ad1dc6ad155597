/*
 * Drives small visual effects by writing material values, transforms and playback states over
 * time. Tints and per-object textures go through a renderer's property block in a read, change,
 * write cycle, so values set by others survive; the simple flash and the flip-book write to the
 * renderer's own material instead. Flashes run as routines that are stopped before a new one
 * starts. The flip-book derives its whole state from elapsed time, and delayed start and the
 * render hook keep an id, with -1 for none, that is cancelled on disable.
 */
#include "presentation/effects/MaterialEffects.h"

#include <cfenv>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "platform/engine/Animator.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

using namespace Engine;

namespace Vantor {

// One scratch block shared by the helper's calls. Its contents mean something only between the
// read from a renderer and the write back, so nothing may be kept in it across renderers.
PropertyBlock& ShaderAnimHelper::Block() {
    static auto* b = new PropertyBlock;
    return *b;
}

namespace {
const int kAddColor = PropertyId("_AddColor");
const int kScreenColor = PropertyId("_ScreenColor");
const int kReplaceColor = PropertyId("_ReplaceColor");
const int kIsReplace = PropertyId("_IsRaplace");
const int kColor = PropertyId("_Color");
const int kOverlayColor = PropertyId("_OverlayColor");

// Gives null for an empty entry, another component type or a destroyed renderer, so callers need a
// single check. The raw pointer does not own; the caller's list keeps the object alive.
MeshRenderer* AsMeshRenderer(const std::shared_ptr<Component>& c) {
    auto* m = dynamic_cast<MeshRenderer*>(c.get());
    return m && m->IsAlive() ? m : nullptr;
}
}  // namespace

void ShaderAnimHelper::SetMaterialParams(const Renderers& renderers, int type, float r, float g, float b, float a) {
    SetMaterialParams(renderers, type, Color(r, g, b, a));
}

void ShaderAnimHelper::SetMaterialParams(const Renderers& renderers, int type, Color color) {
    auto& block = Block();
    for (auto& c : renderers) {
        auto* m = AsMeshRenderer(c);
        if (!m) continue;
        m->ReadPropertyBlock(block);
        switch (static_cast<MaterialColorSlot>(type)) {
            case MaterialColorSlot::Add: block.SetColor(kAddColor, color); break;
            // Replacing needs both the colour and the flag. Writing another slot later does not
            // lower the flag; within this class only ResetMaterial does.
            case MaterialColorSlot::Replace:
                block.SetColor(kReplaceColor, color);
                block.SetFloat(kIsReplace, 1);
                break;
            case MaterialColorSlot::Base: block.SetColor(kColor, color); break;
            case MaterialColorSlot::Screen: block.SetColor(kScreenColor, color); break;
            case MaterialColorSlot::Overlay: block.SetColor(kOverlayColor, color); break;
            default: break;
        }
        m->WritePropertyBlock(block);
    }
}

// Add, Screen and Replace share resetColor, while the base and overlay slots take their own
// colours. The replace flag is lowered too, so the replace colour no longer applies.
void ShaderAnimHelper::ResetMaterial(const Renderers& renderers, Color resetColor, Color baseColor, Color overlayColor) {
    auto& block = Block();
    for (auto& c : renderers) {
        auto* m = AsMeshRenderer(c);
        if (!m) continue;
        m->ReadPropertyBlock(block);
        block.SetColor(kAddColor, resetColor);
        block.SetColor(kScreenColor, resetColor);
        block.SetColor(kReplaceColor, resetColor);
        block.SetFloat(kIsReplace, 0);
        block.SetColor(kColor, baseColor);
        block.SetColor(kOverlayColor, overlayColor);
        m->WritePropertyBlock(block);
    }
}

}  // namespace Vantor

void ParticleSystemExtension::SetMainColor(ParticleSystem& particleSystem, float r, float g, float b, float a) {
    particleSystem.SetStartColor(Color(r, g, b, a));
}

// ---------------------------------------------------------------- flashes

void FlashComponent::Start() {
    if (!renderer) renderer = sceneObject()->FindComponent<Renderer>();
}

void FlashComponent::Play() {
    // Stopped before the checks, so an earlier flash ends even when this call then finds no
    // renderer. Two routines side by side would overwrite each other's colour.
    StopRoutine(cor);
    if (!renderer) renderer = sceneObject()->FindComponent<Renderer>();  // before Start
    if (!renderer || !renderer->IsAlive()) {
        PlatformLog::Warning("FlashComponent: no renderer on " + name());
        return;
    }
    auto m = renderer->ownMaterial();
    if (!m) {
        PlatformLog::Warning("FlashComponent: the renderer of " + name() + " has no material");
        return;
    }
    cor = StartRoutine(Run(*this, std::move(m)));
}

// Waits before the first colour change: with one flash and an interval of 0.5 the colour appears
// at 0.5 s and white at 1 s. It ends on white, not on the colour the material had before.
Routine FlashComponent::Run(FlashComponent& self, std::shared_ptr<Material> m) {
    for (int i = 0; i < self.flashCount; ++i) {
        co_await WaitSeconds{self.interval};
        m->SetColor("_Color", self.flashColor * self.intensity);
        co_await WaitSeconds{self.interval};
        m->SetColor("_Color", Color::white());
    }
}

int HurtFlashEffect::DefaultFlashCount = 3;

// Prepares the block and the renderer that Run uses without null checks, so Run must be started
// only from here.
void HurtFlashEffect::Flash() {
    if (!mpb) mpb = std::make_shared<PropertyBlock>();
    if (!meshRenderer) meshRenderer = sceneObject()->FindComponent<MeshRenderer>();
    if (!meshRenderer || !meshRenderer->IsAlive()) {
        PlatformLog::Warning("HurtFlashEffect: no mesh renderer on " + name());
        return;
    }
    meshRenderer->ReadPropertyBlock(*mpb);
    StopRoutine(_running);  // a second flash restarts instead of running beside the first
    _running = StartRoutine(Run(*this));
}

Routine HurtFlashEffect::Run(HurtFlashEffect& self) {
    // A negative count means the shared default, and the field itself is overwritten, so later
    // changes to DefaultFlashCount no longer reach this component. Zero stays zero and flashes
    // nothing.
    if (self.flashCount < 0) self.flashCount = DefaultFlashCount;
    for (int i = 0; i < self.flashCount; ++i) {
        // Each apply starts from the renderer's block as it is now, so tints set by others
        // during the flash are kept.
        if (!self.meshRenderer->IsAlive()) co_return;
        self.meshRenderer->ReadPropertyBlock(*self.mpb);
        self.mpb->SetColor(self.fillColorProperty, self.flashColor);
        self.mpb->SetFloat(self.fillPhaseProperty, 1);
        self.meshRenderer->WritePropertyBlock(*self.mpb);
        co_await WaitSeconds{self.interval};
        // The renderer may have been destroyed during the wait, so it is checked again before the
        // fill is taken off. Only the phase returns to 0; the fill colour stays in the block.
        if (!self.meshRenderer->IsAlive()) co_return;
        self.meshRenderer->ReadPropertyBlock(*self.mpb);
        self.mpb->SetFloat(self.fillPhaseProperty, 0);
        self.meshRenderer->WritePropertyBlock(*self.mpb);
        co_await WaitSeconds{self.interval};
    }
}

// ---------------------------------------------------------------- flip-book

int FrameEffect::FrameCount() const {
    float n = RowAmount * ColumnAmount;
    if (!std::isfinite(n) || n < 0 || n > static_cast<float>(kMaxFrames)) return -1;
    return static_cast<int>(std::nearbyint(n));  // the default rounding mode: half to even
}

void FrameEffect::ApplySheet() {
    auto m = rendererM ? rendererM->ownMaterial() : nullptr;
    if (m) {
        m->SetFloat("_HorizontalAmount", ColumnAmount);
        m->SetFloat("_VerticalAmount", RowAmount);
        m->SetTexture("_MainTex", tex);
        m->SetFloat("_row", 1);
        m->SetFloat("_column", 0);
    }
    // The quad's depth scale follows the shape of one cell: a 512 x 256 sheet with 4 columns and 4
    // rows has cells 128 wide and 64 high, so k = 64 / 128 = 0.5.
    float k = 1;
    // A missing sheet or a zero row or column count keeps a square quad.
    if (tex && RowAmount > 0 && ColumnAmount > 0) {
        float cellH = static_cast<float>(tex->height()) / RowAmount;
        float cellW = static_cast<float>(tex->width()) / ColumnAmount;
        if (cellW > 0 && std::isfinite(cellH / cellW)) k = cellH / cellW;
    }
    defaultScale = {1, 1, k};
    if (effectTrans) effectTrans->SetLocalScale(defaultScale);
}

void FrameEffect::Start() {
    rendererM = sceneObject()->FindComponentBelow<Renderer>();
    auto t = transform();
    effectTrans = t->childCount() > 0 ? t->GetChild(0) : nullptr;
    ApplySheet();
}

// Also runs from OnEnable, which can come before Start has found the renderer; the sheet is then
// left for Start to apply. Reactivating the child undoes the hiding done by EndHide.
void FrameEffect::Reset() {
    if (rendererM) {
        ApplySheet();
        if (effectTrans) effectTrans->sceneObject()->SetActive(true);
    }
    pastTime = 0;
    // No frame counted forwards from zero equals -1, so the next update writes the row and column
    // again.
    lastTime = -1;
}

void FrameEffect::Update() { UpdateRenderer(pastTime + Time::deltaTime()); }

namespace {
template <class T>
T At(const std::vector<T>& v, int i, T fallback) {
    // Expects i to be zero or more. An index past the end gives the last entry, and an empty list
    // gives the fallback, as after OnAmountChange with zero frames.
    if (v.empty()) return fallback;
    return v[static_cast<size_t>(std::min<int>(i, static_cast<int>(v.size()) - 1))];
}
}  // namespace

// Computes everything from the absolute time t, so it can be called with any time, not just the
// next one. The time is stored first, even when the call then returns early.
void FrameEffect::UpdateRenderer(float t) {
    pastTime = t;
    int n = FrameCount();
    float f = std::floor(Speed * t);
    if (n <= 0 || !std::isfinite(f)) return;  // no frames: nothing to show
    // With 8 frames at Speed 10 a single run ends at t = 0.8. From then on nothing is written, so
    // the last state stays visible unless EndHide turns the child off.
    if (!Loop && f >= static_cast<float>(n)) {
        if (EndHide && effectTrans) effectTrans->sceneObject()->SetActive(false);
        return;
    }
    float wrapped = std::fmod(f, static_cast<float>(n));
    // fmod keeps the sign of its first operand: with 8 frames, f = -1 gives -1, which becomes
    // frame 7.
    if (wrapped < 0) wrapped += static_cast<float>(n);  // a negative speed runs backwards
    int a = static_cast<int>(std::nearbyint(wrapped)) % n;
    // The last frame blends towards frame 0, also when Loop is off.
    int b = a + 1 < n ? a + 1 : 0;
    // The fraction of the way to the next frame, from 0 up to 1. As f is a floor this holds
    // backwards too: -0.25 gives f = -1 and p = 0.75.
    float p = t * Speed - f;
    // Frames past the end of the tint and scale lists use their last entry.
    if (effectTrans) {
        effectTrans->SetLocalScale(
            Vector3::Lerp(defaultScale * At(scales, a, 1.0f), defaultScale * At(scales, b, 1.0f), p));
    }
    curColor = Color::Lerp(At(colors, a, Color::white()), At(colors, b, Color::white()), p);
    auto m = rendererM ? rendererM->ownMaterial() : nullptr;
    if (m) m->SetColor("_Color", curColor);
    if (effectTrans) {
        Vector3 s = effectTrans->localScale();
        // Shifts the quad so that it scales about the pivot instead of its centre. The plane is 10
        // units wide: at scale 2 with pivotX 0 the shift is 1 * -0.5 * -10 = 5, which keeps the
        // edge at -5 in place. Height lies on local z, hence s.z against its default.
        effectTrans->SetLocalPosition(
            {(s.x - 1) * (pivotX - 0.5f) * -10, (s.z - defaultScale.z) * (pivotY - 0.5f) * -10, 0});
    }
    // lastTime holds a frame number, not a time. Tint and scale change on each update, but the
    // cell is written only when the frame does.
    if (f != lastTime) {
        lastTime = f;
        float row = std::floor(f / ColumnAmount) + 1;
        if (m) {
            m->SetFloat("_row", row);
            m->SetFloat("_column", f - row * ColumnAmount);
        }
    }
}

void FrameEffect::OnAmountChange() {
    int n = FrameCount();
    if (n < 0) {
        PlatformLog::Error(fmt::format("FrameEffect: {} x {} frames is more than {}", RowAmount, ColumnAmount, kMaxFrames));
        return;
    }
    // Discards the tints and scales entered so far. A refused frame count returns above and leaves
    // both lists as they were.
    colors.assign(static_cast<size_t>(n), Color::white());
    scales.assign(static_cast<size_t>(n), 1.0f);
}

// ---------------------------------------------------------------- particles, jitter, delay

void RealTimeParticle::Awake() {
    _particle = sceneObject()->FindComponent<ParticleSystem>();
    _timeAtLastFrame = Time::realTime();
}

void RealTimeParticle::Update() {
    float now = Time::realTime();
    _deltaTime = now - _timeAtLastFrame;
    // Updated while the game runs as well, so the first update after a pause begins advances by
    // one frame's time and not by all the time since Awake.
    _timeAtLastFrame = now;
    if (std::fabs(Time::timeScale()) < 0.000001f && _particle && _particle->IsAlive()) {
        _particle->Advance(_deltaTime, true, false);
        _particle->Play();
    }
}

void RandomMoveCompnent::Start() {
    if (!MoveObj && transform()->childCount() > 0) MoveObj = transform()->GetChild(0);
}

void RandomMoveCompnent::FixedUpdate() {
    if (!MoveObj || !MoveObj->IsAlive()) return;
    // A plain axis moves either way, from -s to s. A one-sided axis uses -s to 0 when isUp is set
    // and 0 to s otherwise, so strength 1 with isUp gives -1 to 0.
    auto axis = [this](bool upDown, float s) {
        if (!upDown) return Random::Range(-s, s);
        return isUp ? Random::Range(-s, 0.0f) : Random::Range(0.0f, s);
    };
    pos = {axis(X_UpDown, X_ShakeStength), axis(Y_UpDown, Y_ShakeStength), axis(Z_UpDown, Z_ShakeStength)};
    // Replaces the local position instead of adding to it, so the jitter is centred on the
    // parent's origin and any offset the object had is lost.
    MoveObj->SetLocalPosition(pos);
}

// Affects this object's own components and, unless OnlyAnim is set, its direct children. The
// object itself stays active.
void DelayPlay::SwitchOff() {
    auto go = sceneObject();
    if (auto ps = go->FindComponent<ParticleSystem>()) ps->Stop();
    if (auto a = go->FindComponent<ClipAnimation>()) a->SetEnabled(false);
    if (auto a = go->FindComponent<Animator>()) a->SetEnabled(false);
    if (!OnlyAnim)
        for (int i = 0; i < transform()->childCount(); ++i) transform()->GetChild(i)->sceneObject()->SetActive(false);
}

void DelayPlay::SwitchOn() {
    // Cleared because the call has now fired; otherwise a later OnDisable would cancel an id that
    // is no longer pending.
    _pending = -1;
    auto go = sceneObject();
    if (auto ps = go->FindComponent<ParticleSystem>()) ps->Play();
    if (auto a = go->FindComponent<ClipAnimation>()) a->SetEnabled(true);
    if (auto a = go->FindComponent<Animator>()) a->SetEnabled(true);
    if (!OnlyAnim)
        for (int i = 0; i < transform()->childCount(); ++i) transform()->GetChild(i)->sceneObject()->SetActive(true);
}

// Each enable restarts the full delay. The callback holds a weak pointer and checks that the
// component is still alive and enabled before it switches anything on.
void DelayPlay::OnEnable() {
    SwitchOff();
    if (_pending >= 0) Engine::Loop::CancelCall(_pending);
    auto self = std::static_pointer_cast<DelayPlay>(shared_from_this());
    std::weak_ptr<DelayPlay> weak = self;
    _pending = Engine::Loop::CallLater(
        delayTime,
        [weak] {
            if (auto d = weak.lock(); d && d->IsAlive() && d->enabledInScene()) d->SwitchOn();
        },
        self);
}

void DelayPlay::OnDisable() {
    // A switch-on still pending would fire while disabled, or twice after a quick re-enable.
    if (_pending >= 0) Engine::Loop::CancelCall(_pending);
    _pending = -1;
}

namespace {
// Rewinds and plays what it is given without enabling anything itself. PlayAll and PlaySelf leave
// a pending delayed switch-on in place, so that still fires afterwards.
void Restart(const std::vector<std::shared_ptr<ParticleSystem>>& systems,
             const std::vector<std::shared_ptr<ClipAnimation>>& clips,
             const std::vector<std::shared_ptr<Animator>>& machines) {
    for (auto& p : systems) {
        p->Clear(false);
        p->SetTime(0);
        p->Play(false);
    }
    for (auto& a : clips) a->Play();
    for (auto& m : machines) AnimatorReplay::RestartCurrentClip(*m);
}
}  // namespace

void DelayPlay::PlayAll() {
    auto go = sceneObject();
    Restart(go->FindComponentsBelow<ParticleSystem>(true), go->FindComponentsBelow<ClipAnimation>(true),
            go->FindComponentsBelow<Animator>(true));
}

void DelayPlay::PlaySelf() {
    auto go = sceneObject();
    Restart(go->FindComponents<ParticleSystem>(), go->FindComponents<ClipAnimation>(), go->FindComponents<Animator>());
}

// ---------------------------------------------------------------- per-object texture

void MeshObject::OnEnable() {
    std::weak_ptr<MeshObject> weak = std::static_pointer_cast<MeshObject>(shared_from_this());
    _hook = Engine::Loop::AddHook(Engine::LoopHook::Render, [weak] {
        if (auto m = weak.lock(); m && m->IsAlive() && m->enabledInScene()) m->BeforeRender();
    });
}

void MeshObject::OnDisable() {
    if (_hook >= 0) Engine::Loop::RemoveHook(_hook);
    _hook = -1;
}

void MeshObject::BeforeRender() {
    // Without a texture the block is left alone, so one written earlier stays on the renderer.
    if (!MainTex) return;
    // The renderer is cached and looked up again once destroyed. If the object has none, one is
    // added to it, so the write below has a target.
    if (!meshRenderer || !meshRenderer->IsAlive()) {
        meshRenderer = sceneObject()->FindComponent<MeshRenderer>();
        if (!meshRenderer) meshRenderer = sceneObject()->AddComponent<MeshRenderer>();
    }
    if (!propertyBlock) propertyBlock = std::make_shared<PropertyBlock>();
    // Starts from the renderer's block, so the other values on it (tints) stay.
    meshRenderer->ReadPropertyBlock(*propertyBlock);
    propertyBlock->SetTexture("_MainTex", MainTex);
    meshRenderer->WritePropertyBlock(*propertyBlock);
}
