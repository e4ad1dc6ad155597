/*
 * Draws a texture on a scene object through a mesh filter and mesh renderer. Awake sets these up,
 * either by replacing a sprite renderer or by adopting what the object already has, and adds a
 * render hook that leads to BeforeRender. Trigger events keep maskList in step with the masks the
 * decal touches, and BuildMesh hands that list to DecalBuilder. One property block is shared by
 * all decals.
 */
#include "battlefield/decal/Decal.h"

#include <algorithm>

#include "battlefield/decal/DecalBuilder.h"
#include "platform/engine/Loop.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/SceneObject.h"

// Holds the values of whichever decal used it last, so each decal must set its texture right
// before writing the block to its renderer.
std::shared_ptr<Engine::PropertyBlock> Decal::propertyBlock;

namespace {
// Drops the shared block on a system reset; the next BeforeRender makes a new one.
void ResetDecals() { Decal::propertyBlock.reset(); }
const Engine::ResetRegistry::Join kResetJoin("Decal", Engine::ResetRegistry::Stage::System, &ResetDecals);

// A quad over the sprite's box, its texture coordinates those of the sprite's rectangle.
std::shared_ptr<Engine::Mesh> MeshOfSprite(const Engine::Sprite& s) {
    auto tex = s.texture();
    // Without a texture of positive size there is no quad, which also keeps the divisions below
    // away from zero.
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return nullptr;
    Engine::Rect box = s.localRect(), px = s.rect();
    float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
    auto m = std::make_shared<Engine::Mesh>();
    m->SetName("Decal Mesh");
    m->SetVertices({{box.xMin(), box.yMin(), 0}, {box.xMax(), box.yMin(), 0}, {box.xMax(), box.yMax(), 0},
                    {box.xMin(), box.yMax(), 0}});
    // Pixels become fractions of the texture: in a 256 by 128 texture, a rectangle from (64, 32)
    // to (128, 96) gives u from 0.25 to 0.5 and v from 0.25 to 0.75. The corners must follow the
    // order of the vertices above.
    m->SetUV({{px.xMin() / w, px.yMin() / h}, {px.xMax() / w, px.yMin() / h}, {px.xMax() / w, px.yMax() / h},
              {px.xMin() / w, px.yMax() / h}});
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
}
}  // namespace

// Searches on first use and again once the collider found has died. A search that finds nothing is
// remembered too and is not repeated.
std::shared_ptr<Engine::Collider> Decal::collider2d() {
    if (!_colliderLooked || (_collider2d && !_collider2d->IsAlive())) {
        _collider2d = sceneObject()->FindComponent<Engine::Collider>();
        _colliderLooked = true;
    }
    return _collider2d;
}

// Looks the component up at every call instead of relying on the stored pointer, so a renderer
// that was replaced is picked up.
std::shared_ptr<Engine::MeshRenderer> Decal::FindOrAddRenderer() {
    auto obj = sceneObject();
    meshRenderer = obj->FindComponent<Engine::MeshRenderer>();
    if (!meshRenderer) meshRenderer = obj->AddComponent<Engine::MeshRenderer>();
    return meshRenderer;
}

// Ends in either branch with a renderer in place and the render hook added. Only the sprite branch
// creates a mesh filter when the object has none.
void Decal::Awake() {
    auto obj = sceneObject();
    if (auto sr = obj->FindComponent<Engine::SpriteRenderer>()) {
        // Everything is read before the renderer goes.
        auto s = sr->sprite();
        int order = sr->sortingOrder();
        std::string layer = sr->sortingLayerName();
        auto mat = sr->baseMaterial();
        color = sr->color();
        sprite = s;
        Engine::Object::DestroyNow(sr.get());
        ReplaceWith(s);
        // ReplaceWith returns early for a missing sprite or texture, so this call is what provides
        // the mesh filter in that case.
        UpdateMesh();
        // The sprite's quad is only a fallback: a mesh already in the filter is kept.
        if (!mesh && s) {
            mesh = MeshOfSprite(*s);
            if (mesh) meshFilter->SetBaseMesh(mesh);
        }
        FindOrAddRenderer();
        // A renderer that already has a base material keeps it, and the material field is then
        // left alone.
        if (!meshRenderer->baseMaterial()) {
            meshRenderer->SetBaseMaterial(mat);
            material = mat;
        }
        meshRenderer->SetSortingLayerName(layer);
        meshRenderer->SetSortingOrder(order);
    } else {
        meshFilter = obj->FindComponent<Engine::MeshFilter>();
        if (meshFilter) {
            // A mesh set on the decal beforehand wins over the filter's own; otherwise the
            // filter's mesh is adopted.
            if (mesh) meshFilter->SetBaseMesh(mesh);
            else mesh = meshFilter->baseMesh();
        }
        FindOrAddRenderer();
    }
    // The hook holds only a weak reference, so it does not keep the decal alive; a dead or
    // disabled decal is skipped.
    std::weak_ptr<Decal> weak = std::static_pointer_cast<Decal>(shared_from_this());
    _renderHook = Engine::Loop::AddHook(Engine::LoopHook::Render, [weak] {
        if (auto d = weak.lock(); d && d->IsAlive() && d->enabledInScene()) d->BeforeRender();
    });
}

void Decal::OnDestroy() {
    if (_renderHook) Engine::Loop::RemoveHook(_renderHook);
    // Zero means no hook, so a second call removes nothing.
    _renderHook = 0;
}

// A missing sprite or texture leaves the current MainTex in place.
void Decal::ReplaceWith(const std::shared_ptr<Engine::Sprite>& s) {
    if (!s || !s->texture()) return;
    MainTex = s->texture();
    UpdateMesh();
}

// Overwrites mesh with whatever the filter holds, which may be null, for instance when the filter
// has just been added.
void Decal::UpdateMesh() {
    auto obj = sceneObject();
    meshFilter = obj->FindComponent<Engine::MeshFilter>();
    if (!meshFilter) meshFilter = obj->AddComponent<Engine::MeshFilter>();
    mesh = meshFilter->baseMesh();
}

void Decal::AddMask(const std::shared_ptr<DecalMask>& mask) {
    if (!mask) return;
    if (std::find(maskList.begin(), maskList.end(), mask) == maskList.end()) maskList.push_back(mask);
}

void Decal::AddMaskList(const std::vector<std::shared_ptr<DecalMask>>& masks) {
    maskList.insert(maskList.end(), masks.begin(), masks.end());
}

// Erases every matching entry, because AddMaskList, unlike AddMask, appends without looking for
// duplicates.
void Decal::RemoveMask(const DecalMask* mask) {
    maskList.erase(std::remove_if(maskList.begin(), maskList.end(), [mask](auto& m) { return m.get() == mask; }),
                   maskList.end());
}

void Decal::BuildMesh() {
    DecalBuilder::Merge(*this, maskList);
    if (!meshFilter || !meshFilter->IsAlive()) {
        UpdateMesh();
        FindOrAddRenderer();
    }
}

// Gives every vertex the same colour, so a four-vertex quad gets four copies. With no mesh stored
// it first looks in the filter, and does nothing if that is empty as well.
void Decal::UpdateColor() {
    if (!mesh) {
        UpdateMesh();
        FindOrAddRenderer();
    }
    if (!mesh) return;
    mesh->SetColors(std::vector<Engine::Color>(mesh->vertices().size(), color));
}

// Accepts only colliders whose object has the mask collider name, then climbs from that object
// through its parents and returns the nearest mask.
std::shared_ptr<DecalMask> Decal::MaskOf(const Engine::Collider& other) {
    if (!other.IsAlive()) return nullptr;
    auto obj = other.sceneObject();
    if (obj->name() != DecalMask::kColliderName) return nullptr;
    for (auto t = obj->transform(); t; t = t->parent())
        if (auto m = t->sceneObject()->FindComponent<DecalMask>()) return m;
    return nullptr;
}

void Decal::OnTriggerBegin(const Engine::Collider& other) {
    if (auto m = MaskOf(other)) AddMask(m);
}

void Decal::OnTriggerEnd(const Engine::Collider& other) {
    if (auto m = MaskOf(other)) RemoveMask(m.get());
}

// Called by the render hook. Without a MainTex the renderer keeps the properties it has.
void Decal::BeforeRender() {
    if (!MainTex) return;
    auto r = FindOrAddRenderer();
    if (!propertyBlock) propertyBlock = std::make_shared<Engine::PropertyBlock>();
    propertyBlock->SetTexture("_MainTex", MainTex);
    r->WritePropertyBlock(*propertyBlock);
}
