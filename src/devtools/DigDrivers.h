#pragma once
// The digging and polygon-union test drivers: DigDrawer digs holes into a test texture where
// the user clicks, ShaderDigMain prepares a dig mask in a render texture, UnionPoly unites the
// shapes of two polygon colliders into a third and ArtEditor throws the pieces of a test bomb
// along a ballistic path. Main thread only.
#include <map>
#include <memory>
#include <polyclipping/clipper.hpp>

#include "battlefield/digging/DigTextureOperator.h"
#include "platform/engine/Material.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/RenderOps.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/UiControls.h"
#include "platform/physics2d/PolygonCollider.h"

class DigDrawer final : public Engine::GuiBehaviour {
public:
    static constexpr int PIXEL_PER_UNIT = 100;
    static constexpr Engine::Color32 WHITE{255, 255, 255, 255};
    static constexpr Engine::Color32 BLACK{0, 0, 0, 255};

    // Scene settings, 1 to 16384 each (the texture's limits).
    int texWidth = 1000, texHeight = 1000;
    std::shared_ptr<Engine::SpriteRenderer> _sRenderer;
    std::shared_ptr<Engine::Texture2D> _texture;
    std::unique_ptr<Vantor::DigTextureOperator> _operator;

    void Start() override;
    void Update() override;
    void DrawGui() override;

    void DrawSlope();
    void DrawFlat();
    void ResetTexture() { DrawSlope(); }
    void DebugDig();
    // The click's dig: the pixel under a screen point (when it maps inside the texture, bounds
    // included), through the main camera. False when nothing was dug.
    bool DigAtScreen(Engine::Vector2 screen);

    // A scene: the driver on a sprite at the origin and an orthographic main camera over it.
    static void BuildScene();
};

class ShaderDigMain final : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::Material> WriteMaterial;
    std::shared_ptr<Engine::Texture> MaskTex;
    std::shared_ptr<Engine::RenderTexture> _maskRT;
    int width = 500, height = 500;
    // The descriptor: width x height, one 8-bit channel, no depth buffer.
    struct Descriptor {
        int width = 0, height = 0, depth = 0;
        Engine::TextureFormat format = Engine::TextureFormat::R8;
    } rtDescriptor;

    void Start() override;
    void OnDestroy() override;
    std::shared_ptr<Engine::RenderTexture> CreateRenderTexture();
    // Without a write material or a mask content of some size this throws runtime_error.
    std::shared_ptr<Engine::RenderTexture> BlitTexture(const std::shared_ptr<Engine::Texture>& sourceMainTex,
                                                       const std::shared_ptr<Engine::Texture>& contentTex,
                                                       Engine::Vector2 offset);

    // A write material and a 250 x 100 mask content.
    static void BuildScene();
};

class UnionPoly final : public Engine::Behaviour {
public:
    static inline float multiplier = 1000;

    std::shared_ptr<Engine::PolygonCollider> a, b, MyCollider2D;
    Engine::Vector2 offset{10, 0};

    void Test();
    ClipperLib::Paths CreatePolygon(const Engine::PolygonCollider& pc) const;

    // Two overlapping squares and the collider that receives their union, each drawn by a mesh
    // of its convex pieces under an orthographic main camera.
    static void BuildScene();
    // Draws the collider's paths by a mesh of their convex pieces on its object.
    static void ShowPolygon(Engine::PolygonCollider& pc, Engine::Color color);
};

class ArtEditor final : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::UiButton> fireBtn;
    std::shared_ptr<Engine::UiInputField> forceInput, angleInput;
    std::shared_ptr<Engine::Transform> bombNode;
    bool isFire = false;
    float force = 5;
    float angle = 45;
    std::map<std::shared_ptr<Engine::Transform>, Engine::Vector3> beginPosDic;
    Engine::Vector2 curSpeed;
    float flyTime = 2;
    float curTime = 0;

    void Start() override;
    void Update() override;
    void OnFire();
    void ResetPosition();

    // The canvas with the fire button and the two inputs, and the bomb with four pieces.
    static void BuildScene();
};
