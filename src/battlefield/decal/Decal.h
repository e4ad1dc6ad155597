#pragma once
// A decal: a sprite shown through a mesh renderer whose polygon collider becomes the union of
// the polygon masks that touch it. Main thread only.
//
// The engine's 2D physics reports the sensor contacts of a trigger collider on the decal's
// object, which reach OnTriggerBegin and OnTriggerEnd.
#include <memory>
#include <vector>

#include "battlefield/decal/DecalMask.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/physics2d/Collider.h"
#include "platform/physics2d/PhysicsWorld2D.h"

class Decal : public Engine::Behaviour, public Engine::ContactReceiver2D {
public:
    // Shared by all decals, made on first use.
    static std::shared_ptr<Engine::PropertyBlock> propertyBlock;

    std::shared_ptr<Engine::Material> material;
    std::shared_ptr<Engine::Sprite> sprite;
    std::shared_ptr<Engine::MeshFilter> meshFilter;
    std::shared_ptr<Engine::Mesh> mesh;
    std::shared_ptr<Engine::MeshRenderer> meshRenderer;
    std::shared_ptr<Engine::Texture> MainTex;
    Engine::Color color = Engine::Color::white();
    std::vector<std::shared_ptr<DecalMask>> maskList;

    // The decal's own 2D collider, found on first use (null without one).
    std::shared_ptr<Engine::Collider> collider2d();

    void ReplaceWith(const std::shared_ptr<Engine::Sprite>& sprite);
    void UpdateMesh();
    // Listed once.
    void AddMask(const std::shared_ptr<DecalMask>& mask);
    // Appended as given, duplicates included.
    void AddMaskList(const std::vector<std::shared_ptr<DecalMask>>& masks);
    // Every copy of the mask leaves the list.
    void RemoveMask(const DecalMask* mask);
    // Merges the masks into the collider; the visible mesh stays as it is.
    void BuildMesh();
    void Stamp() { BuildMesh(); }
    void UpdateColor();

    // Trigger contacts of the decal: a collider on an object named "__decalMaskCollider" adds
    // (removes) the mask on that object or its nearest ancestor; other contacts are ignored.
    void OnTriggerBegin(const Engine::Collider& other);
    void OnTriggerEnd(const Engine::Collider& other);
    void OnSensorBegin2D(const Engine::Contact2D& c) override {
        if (c.other) OnTriggerBegin(*c.other);
    }
    void OnSensorEnd2D(const Engine::Contact2D& c) override {
        if (c.other) OnTriggerEnd(*c.other);
    }

    // Runs just before the decal's object is drawn.
    virtual void BeforeRender();

    void Awake() override;
    void OnDestroy() override;

private:
    static std::shared_ptr<DecalMask> MaskOf(const Engine::Collider& other);
    std::shared_ptr<Engine::MeshRenderer> FindOrAddRenderer();
    std::shared_ptr<Engine::Collider> _collider2d;
    bool _colliderLooked = false;
    int _renderHook = 0;
};
