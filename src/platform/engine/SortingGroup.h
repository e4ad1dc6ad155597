#pragma once
// Draws the renderers of an object and its descendants together, placed among other renderers
// by one sorting layer (by name) and one order within it. Data only; main thread only.
// Accessors of a destroyed group throw DestroyedObjectError.
#include <string>

#include "platform/engine/Component.h"

namespace Engine {

class SortingGroup final : public Behaviour {
public:
    SortingGroup() = default;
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

private:
    std::string _sortingLayerName = "Default";
    int _sortingOrder = 0;
};

}  // namespace Engine
