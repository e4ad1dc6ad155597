/*
 * Computes a renderer's world box, guards the point lists of lines and trails, and makes a
 * renderer's private material on demand. Each method checks first that the renderer is alive, and
 * bad counts or indices throw before anything changes.
 */
#include "platform/engine/Renderer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/engine/SceneObject.h"

namespace Engine {

Bounds Renderer::bounds() const {
    CheckAlive();
    if (!enabledInScene()) return {};
    Matrix4x4 m = transform()->localToWorldMatrix();
    Vector3 lo = _localBounds.min(), hi = _localBounds.max();
    // Starts from a corner, not a default box, so the origin is not drawn in. The bits of i pick
    // the other seven: i = 5 takes hi.x, lo.y, hi.z. All eight are needed because a rotation can
    // make any of them the outermost.
    Bounds world(m.MultiplyPointAffine(lo), Vector3::zero());
    for (int i = 1; i < 8; ++i)
        world.Encapsulate(m.MultiplyPointAffine({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}));
    return world;
}

void LineRenderer::SetPositionCount(int count) {
    CheckAlive();
    if (count < 0) throw std::invalid_argument("positionCount must not be negative (got " + std::to_string(count) + ")");
    if (count > kMaxPositions)
        throw std::invalid_argument("positionCount must be at most " + std::to_string(kMaxPositions) + " (got " +
                                    std::to_string(count) + ")");
    _positions.resize(static_cast<size_t>(count));
}

size_t LineRenderer::CheckedIndex(int index) const {
    CheckAlive();
    if (index < 0 || static_cast<size_t>(index) >= _positions.size())
        throw std::out_of_range("position index " + std::to_string(index) + " is out of range (positionCount " +
                                std::to_string(_positions.size()) + ")");
    return static_cast<size_t>(index);
}

Vector3 LineRenderer::GetPosition(int index) const { return _positions[CheckedIndex(index)]; }

void LineRenderer::SetPosition(int index, Vector3 p) { _positions[CheckedIndex(index)] = p; }

void LineRenderer::SetPositions(const std::vector<Vector3>& points) {
    CheckAlive();
    // With 3 positions and 5 points the last 2 points are ignored; with 5 positions and 2 points
    // the last 3 positions keep their values.
    size_t n = std::min(points.size(), _positions.size());
    std::copy_n(points.begin(), n, _positions.begin());
}

Vector3 TrailRenderer::GetPosition(int index) const {
    CheckAlive();
    if (index < 0 || static_cast<size_t>(index) >= _positions.size())
        throw std::out_of_range("position index " + std::to_string(index) + " is out of range (positionCount " +
                                std::to_string(_positions.size()) + ")");
    return _positions[static_cast<size_t>(index)];
}

}  // namespace Engine

namespace Engine {

std::shared_ptr<Material> Renderer::ownMaterial() {
    CheckAlive();
    if (!_ownMaterial && _baseMaterial) {
        _ownMaterial = std::make_shared<Material>(*_baseMaterial, 0);
        // From here baseMaterial() returns the copy too. SetBaseMaterial drops it, so the next
        // call copies the new material.
        _baseMaterial = _ownMaterial;
    }
    return _ownMaterial;
}

}  // namespace Engine
