#pragma once
// An authoring action: a one-off depth sort of every renderer at or below its object.
#include <memory>
#include <vector>

#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

class MapAutoSortInHierarchyComponent : public Engine::Behaviour {
public:
    int startOrder = 1;
    void SortRender();
};

// A stub: no masking of map sprites takes place.
class MapMask : public Engine::Behaviour {
public:
    static void (*MeshMask)(MapMask&);
    static void (*SpriteMask)(MapMask&);
    static int sortingLayerID;
    std::vector<std::shared_ptr<Engine::SceneObject>> NeedMaskObject;
    int realOrder = 10000;
    void DealMask() {}
    void CleanDealMask() {}
    void AddSpriteMask() {}
};
