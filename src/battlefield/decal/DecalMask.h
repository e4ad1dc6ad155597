#pragma once
// A polygon mask for decals: its outline is the polygon collider on its direct child named
// "__decalMaskCollider". Enabled masks are listed in AllDecalMasks. Main thread only.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/physics2d/PolygonCollider.h"

class DecalMask : public Engine::Behaviour {
public:
    static constexpr const char* kColliderName = "__decalMaskCollider";
    static std::vector<std::shared_ptr<DecalMask>> AllDecalMasks;

    std::vector<int> triangles;
    std::vector<Engine::Vector2> vertices;

    // The collider on the child "__decalMaskCollider" (the child and the collider are made when
    // missing), cached.
    std::shared_ptr<Engine::PolygonCollider> polygon2d();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void ResetForTests() { AllDecalMasks.clear(); }

private:
    std::shared_ptr<Engine::PolygonCollider> _polygon2d;
};
