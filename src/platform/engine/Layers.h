#pragma once
// The project's layer names: 32 layers, 0 to 31. The engine names only layer 0
// ("Default"); the others are named by the project (a setting of the stand-in). Main thread only.
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

class Layers {
public:
    // The layer of that name, -1 when no layer has it.
    static int LayerIndex(std::string_view name);
    // The layer's name, empty when it has none or the number is outside 0..31.
    static std::string LayerName(int layer);
    // The bit mask of the named layers; unknown names add nothing.
    static int MaskOf(std::initializer_list<std::string_view> names);

    // Names a layer (an empty name clears it); a number outside 0..31 throws invalid_argument.
    static void SetLayerName(int layer, std::string name);
    // Back to the engine's own names only.
    static void ResetForTests();
};

}  // namespace Engine
