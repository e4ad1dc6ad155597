/*
 * Maps layer numbers to names and back through one table of 32 strings, where an empty string
 * means an unnamed layer.
 */
#include "platform/engine/Layers.h"

#include <array>
#include <stdexcept>

namespace Engine {
namespace {
constexpr int kLayerCount = 32;

std::array<std::string, kLayerCount> DefaultNames() {
    std::array<std::string, kLayerCount> n;
    n[0] = "Default";
    return n;
}

std::array<std::string, kLayerCount>& Names() {
    static auto* names = new std::array<std::string, kLayerCount>(DefaultNames());
    return *names;
}
}  // namespace

int Layers::LayerIndex(std::string_view name) {
    // Without this test an empty name would match the first unnamed layer.
    if (name.empty()) return -1;
    auto& n = Names();
    // When two layers share a name, the lower number wins.
    for (int i = 0; i < kLayerCount; ++i)
        if (n[i] == name) return i;
    return -1;
}

std::string Layers::LayerName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Names()[layer];
}

int Layers::MaskOf(std::initializer_list<std::string_view> names) {
    int mask = 0;
    // Layers 0 and 5 give 1 | 32 = 33. Layer 31 sets the sign bit, so that mask is negative.
    for (auto name : names)
        if (int l = LayerIndex(name); l >= 0) mask |= 1 << l;
    return mask;
}

void Layers::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount)
        throw std::invalid_argument("layer " + std::to_string(layer) + " is outside 0..31");
    Names()[layer] = std::move(name);
}

void Layers::ResetForTests() { Names() = DefaultNames(); }

}  // namespace Engine
