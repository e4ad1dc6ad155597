/*
 * Stores a polygon collider's outlines as a resizable list. SetPathCount creates the slots, and
 * the path accessors then read or replace one slot, after a shared check that the collider is
 * alive and the index exists.
 */
#include "platform/physics2d/PolygonCollider.h"

#include <stdexcept>
#include <string>

namespace Engine {

void PolygonCollider::SetPathCount(int count) {
    CheckAlive();
    // Both checks precede the resize, so a rejected count leaves the paths unchanged. Without this
    // one, -1 would become a huge size_t below.
    if (count < 0) throw std::invalid_argument("pathCount must not be negative (got " + std::to_string(count) + ")");
    if (count > kMaxPaths)
        throw std::invalid_argument("pathCount must be at most " + std::to_string(kMaxPaths) + " (got " +
                                    std::to_string(count) + ")");
    _paths.resize(static_cast<size_t>(count));
}

size_t PolygonCollider::CheckedIndex(int index) const {
    CheckAlive();
    // With no paths even index 0 throws, since 0 >= 0.
    if (index < 0 || static_cast<size_t>(index) >= _paths.size())
        throw std::out_of_range("path index " + std::to_string(index) + " is out of range (pathCount " +
                                std::to_string(_paths.size()) + ")");
    return static_cast<size_t>(index);
}

std::vector<Vector2> PolygonCollider::GetPath(int index) const { return _paths[CheckedIndex(index)]; }

void PolygonCollider::SetPath(int index, std::vector<Vector2> points) {
    _paths[CheckedIndex(index)] = std::move(points);
}

}  // namespace Engine
