#pragma once
// Small effect components the scripts and the effect content use: colour slots on character
// materials, colour flashes, a flip-book on a quad, particles in real time, delayed start,
// a random jitter and a per-object texture on a shared material.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"

namespace Vantor {

// The colour slot SetMaterialParams writes.
enum class MaterialColorSlot { Add = 1, Replace = 2, Base = 3, Screen = 4, Overlay = 5 };

class ShaderAnimHelper {
public:
    using Renderers = std::vector<std::shared_ptr<Engine::Component>>;
    // For each mesh renderer (other entries are skipped): its block, the slot for `type`
    // (any other value sets nothing), written back.
    static void SetMaterialParams(const Renderers& renderers, int type, float r, float g, float b, float a);
    static void SetMaterialParams(const Renderers& renderers, int type, Engine::Color color);
    static void ResetMaterial(const Renderers& renderers, Engine::Color resetColor, Engine::Color baseColor,
                              Engine::Color overlayColor);

private:
    static Engine::PropertyBlock& Block();
};

}  // namespace Vantor

class ParticleSystemExtension {
public:
    static void SetMainColor(Engine::ParticleSystem& particleSystem, float r, float g, float b, float a);
};

// Flashes its renderer's own material: flashCount times, wait, "_Color" = flashColor x
// intensity, wait, white.
class FlashComponent final : public Engine::Behaviour {
public:
    Engine::Color flashColor = Engine::Color::red();
    int flashCount = 1;
    float intensity = 2;
    float interval = 0.5f;
    std::shared_ptr<Engine::Renderer> renderer;
    Engine::RoutineHandle cor;

    void Start() override;
    void Play();

private:
    static Engine::Routine Run(FlashComponent& self, std::shared_ptr<Engine::Material> m);
};

// Flashes a fill colour through the mesh renderer's property block.
class HurtFlashEffect final : public Engine::Behaviour {
public:
    static int DefaultFlashCount;
    int flashCount = 3;
    Engine::Color flashColor = Engine::Color::white();
    float interval = 1.0f / 60;
    std::string fillPhaseProperty = "_FillPhase";
    std::string fillColorProperty = "_FillColor";
    std::shared_ptr<Engine::PropertyBlock> mpb;
    std::shared_ptr<Engine::MeshRenderer> meshRenderer;

    void Flash();

private:
    static Engine::Routine Run(HurtFlashEffect& self);
    Engine::RoutineHandle _running;
};

// A flip-book on its first child (a quad made from the 10-unit plane).
class FrameEffect final : public Engine::Behaviour {
public:
    // More frames than this (rows x columns from content) is refused.
    static constexpr int kMaxFrames = 16384;

    bool Loop = true;
    bool EndHide = false;
    float Speed = 10;
    float ColumnAmount = 1, RowAmount = 1;
    std::shared_ptr<Engine::Texture> tex;
    float pivotX = 0.5f, pivotY = 0.5f;
    std::vector<Engine::Color> colors{Engine::Color::white()};
    std::vector<float> scales{1.0f};
    float pastTime = 0;
    float lastTime = -1;
    std::shared_ptr<Engine::Renderer> rendererM;
    std::shared_ptr<Engine::Transform> effectTrans;
    Engine::Vector3 defaultScale{1, 1, 1};
    Engine::Color curColor = Engine::Color::white();

    void Start() override;
    void OnEnable() override { Reset(); }
    void Update() override;
    void Reset();
    void UpdateRenderer(float t);
    void OnAmountChange();
    // rows x columns as the platform converts a float to an int (rounded half to even).
    int FrameCount() const;

private:
    void ApplySheet();
};

// Advances its particle system in real time while the game's time is stopped.
class RealTimeParticle final : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::ParticleSystem> _particle;
    float _deltaTime = 0;
    float _timeAtLastFrame = 0;

    void Awake() override;
    void Update() override;
};

class RandomMoveCompnent final : public Engine::Behaviour {
public:
    bool X_UpDown = false, Y_UpDown = false, Z_UpDown = false;
    float X_ShakeStength = 1, Y_ShakeStength = 1, Z_ShakeStength = 1;
    std::shared_ptr<Engine::Transform> MoveObj;
    bool isUp = false;
    Engine::Vector3 pos;

    void Start() override;
    void FixedUpdate() override;
};

// Holds its effect off, then switches it on delayTime after it is enabled.
class DelayPlay final : public Engine::Behaviour {
public:
    float delayTime = 1;
    bool OnlyAnim = true;

    void Awake() override { SwitchOff(); }
    void Start() override { SwitchOff(); }
    void OnEnable() override;
    void OnDisable() override;
    void PlayAll();
    void PlaySelf();

private:
    void SwitchOff();
    void SwitchOn();
    int _pending = -1;
};

// Shows its own texture on a shared material through the renderer's property block.
class MeshObject final : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::Texture> MainTex;
    std::shared_ptr<Engine::PropertyBlock> propertyBlock;
    std::shared_ptr<Engine::MeshFilter> meshFilter;
    std::shared_ptr<Engine::Mesh> mesh;
    std::shared_ptr<Engine::MeshRenderer> meshRenderer;

    void OnEnable() override;
    void OnDisable() override;
    // What runs before each render of the object.
    void BeforeRender();

private:
    int _hook = -1;
};

// Marks effect preview objects.
class EffectPreview final : public Engine::Behaviour {};
