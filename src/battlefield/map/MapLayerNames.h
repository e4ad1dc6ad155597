#pragma once
// The named layers of a map root and the names its sorters and terrain operations look for.
#include <array>
#include <string_view>

namespace Vantor {

struct MapLayerNames {
    static constexpr std::string_view Living = "Living";
    static constexpr std::string_view BottomObjectEffectLayer = "BottomObjectEffectLayer";
    static constexpr std::string_view TopObjectEffectLayer = "TopObjectEffectLayer";
    static constexpr std::string_view Crumb1 = "Crumb1";
    static constexpr std::string_view MapUILayer = "MapUILayer";
    // Below "Living".
    static constexpr std::string_view Bomb = "Bomb";
    static constexpr std::string_view OnNpcUnderPlayer = "OnNpcUnderPlayer";
    static constexpr std::string_view UnderNpc = "UnderNpc";

    static constexpr std::array<std::string_view, 5> Layers{Living, BottomObjectEffectLayer, TopObjectEffectLayer,
                                                           Crumb1, MapUILayer};
    // Exact, case-sensitive comparison of the whole name.
    static bool IsLayer(std::string_view name) {
        for (auto n : Layers)
            if (n == name) return true;
        return false;
    }

    static constexpr std::string_view TerrainPrefix = "GroundLand";
    static constexpr std::string_view TerrainLayer = "Land";
    static constexpr std::string_view SortingLayer = "Map";
};

}  // namespace Vantor
