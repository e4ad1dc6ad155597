#pragma once
// Renderers as data: nothing is drawn. A renderer has a sorting layer (by name) and an order
// within it, and a box in its object's space (localBounds) whose world box is `bounds`.
// Accessors of a destroyed renderer throw DestroyedObjectError.
#include <string>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/MathTypes.h"

namespace Engine {

class Renderer : public Behaviour {
public:
    const std::string& sortingLayerName() const {
        CheckAlive();
        return _sortingLayerName;
    }
    void SetSortingLayerName(std::string name) {
        CheckAlive();
        _sortingLayerName = std::move(name);
    }
    int sortingOrder() const {
        CheckAlive();
        return _sortingOrder;
    }
    void SetSortingOrder(int order) {
        CheckAlive();
        _sortingOrder = order;
    }

    Bounds localBounds() const {
        CheckAlive();
        return _localBounds;
    }
    void SetLocalBounds(const Bounds& b) {
        CheckAlive();
        _localBounds = b;
    }
    // The world box around localBounds as the transform places it; a zero box at the origin
    // while the renderer is disabled or its object inactive.
    Bounds bounds() const;

    // The material shared with other renderers (null: none).
    const std::shared_ptr<Material>& baseMaterial() const {
        CheckAlive();
        return _baseMaterial;
    }
    void SetBaseMaterial(std::shared_ptr<Material> m) {
        CheckAlive();
        _baseMaterial = std::move(m);
        _ownMaterial.reset();
    }
    // The renderer's own copy of the shared material, made on first use (and then used in
    // its place); null without a shared material.
    std::shared_ptr<Material> ownMaterial();
    // Replaces the block's contents with this renderer's block.
    void ReadPropertyBlock(PropertyBlock& block) const {
        CheckAlive();
        block.AssignValues(_block);
    }
    // Replaces this renderer's block (counted).
    void WritePropertyBlock(const PropertyBlock& block) {
        CheckAlive();
        _block.AssignValues(block);
        ++_blockSets;
    }
    const PropertyBlock& propertyBlock() const { return _block; }
    int propertyBlockWrites() const { return _blockSets; }

protected:
    Renderer() = default;

private:
    std::shared_ptr<Material> _baseMaterial;
    std::shared_ptr<Material> _ownMaterial;
    PropertyBlock _block;
    int _blockSets = 0;
    std::string _sortingLayerName = "Default";
    int _sortingOrder = 0;
    Bounds _localBounds;
};

class Sprite;

// How a sprite renderer lays its sprite out: once at its own size, or repeated over `size`.
enum class SpriteDrawMode { Simple = 0, Tiled = 2 };

class SpriteRenderer final : public Renderer {
public:
    SpriteRenderer() = default;
    // Setting a sprite (Simple mode) makes its box the renderer's local bounds.
    const std::shared_ptr<Sprite>& sprite() const {
        CheckAlive();
        return _sprite;
    }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    SpriteDrawMode drawMode() const {
        CheckAlive();
        return _drawMode;
    }
    // Tiled: the local bounds become `size`, centred on the object.
    void SetDrawMode(SpriteDrawMode mode);
    Vector2 size() const {
        CheckAlive();
        return _size;
    }
    void SetSize(Vector2 size);
    Color color() const {
        CheckAlive();
        return _color;
    }
    void SetColor(Color c) {
        CheckAlive();
        _color = c;
    }

private:
    void UpdateBounds();
    Color _color = Color::white();
    std::shared_ptr<Sprite> _sprite;
    SpriteDrawMode _drawMode = SpriteDrawMode::Simple;
    Vector2 _size{1, 1};
};

// A polyline through positionCount points.
class LineRenderer final : public Renderer {
public:
    LineRenderer() = default;
    int positionCount() const {
        CheckAlive();
        return static_cast<int>(_positions.size());
    }
    static constexpr int kMaxPositions = 1 << 20;
    // Growing adds points at the origin; a count below 0 or above kMaxPositions throws
    // invalid_argument.
    void SetPositionCount(int count);
    // An index outside 0..positionCount-1 throws out_of_range.
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 p);
    std::vector<Vector3> GetPositions() const {
        CheckAlive();
        return _positions;
    }
    // Sets the first points, at most positionCount of them; the count stays.
    void SetPositions(const std::vector<Vector3>& points);
    bool useWorldSpace() const {
        CheckAlive();
        return _useWorldSpace;
    }
    void SetUseWorldSpace(bool value) {
        CheckAlive();
        _useWorldSpace = value;
    }

private:
    size_t CheckedIndex(int index) const;
    std::vector<Vector3> _positions;
    bool _useWorldSpace = true;
};

// The trail's points are added as its object moves (AddPosition stands for that here).
class TrailRenderer final : public Renderer {
public:
    TrailRenderer() = default;
    int positionCount() const {
        CheckAlive();
        return static_cast<int>(_positions.size());
    }
    Vector3 GetPosition(int index) const;  // out_of_range outside 0..positionCount-1
    void AddPosition(Vector3 p) {
        CheckAlive();
        _positions.push_back(p);
    }
    // Removes every point.
    void Clear() {
        CheckAlive();
        _positions.clear();
    }
    bool emitting() const {
        CheckAlive();
        return _emitting;
    }
    void SetEmitting(bool value) {
        CheckAlive();
        _emitting = value;
    }
    float time() const {
        CheckAlive();
        return _time;
    }
    void SetTime(float seconds) {
        CheckAlive();
        _time = seconds;
    }

private:
    std::vector<Vector3> _positions;
    bool _emitting = true;
    float _time = 5;
};

}  // namespace Engine
