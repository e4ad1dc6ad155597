#pragma once
// Closed outlines (paths) in the object's space, each moved by the collider's offset. A new
// collider has no paths.
#include <vector>

#include "platform/physics2d/Collider.h"

namespace Engine {

class PolygonCollider final : public Collider {
public:
    PolygonCollider() = default;

    int pathCount() const {
        CheckAlive();
        return static_cast<int>(_paths.size());
    }
    static constexpr int kMaxPaths = 1 << 16;
    // Growing adds empty paths, shrinking drops the last ones; below 0 or above kMaxPaths
    // throws invalid_argument.
    void SetPathCount(int count);
    // A copy of path index; an index outside 0..pathCount-1 throws out_of_range.
    std::vector<Vector2> GetPath(int index) const;
    void SetPath(int index, std::vector<Vector2> points);

private:
    size_t CheckedIndex(int index) const;
    std::vector<std::vector<Vector2>> _paths;
};

}  // namespace Engine
