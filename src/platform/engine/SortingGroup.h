#pragma once
// A sorting group: the renderers at or below its object are ordered as one unit, at the
// group's sorting layer and order, and among themselves by their own orders.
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
