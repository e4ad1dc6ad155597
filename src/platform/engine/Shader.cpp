/*
 * Stores global shader values by name in three separate maps, so a float, a vector and a texture
 * may share one name. Setting a name again replaces its value.
 */
#include "platform/engine/Shader.h"

#include <unordered_map>

namespace Engine {
namespace {
struct Globals {
    std::unordered_map<std::string, float> floats;
    std::unordered_map<std::string, Vector4> vectors;
    std::unordered_map<std::string, std::string> textures;
};
Globals& G() {
    static Globals g;
    return g;
}
// Uses find rather than operator[], so reading an unknown name returns a default value without
// adding an entry.
template <class Map>
typename Map::mapped_type Lookup(const Map& map, const std::string& name) {
    auto it = map.find(name);
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}
}  // namespace

void Shader::SetGlobalFloat(const std::string& name, float value) { G().floats[name] = value; }
float Shader::GetGlobalFloat(const std::string& name) { return Lookup(G().floats, name); }
void Shader::SetGlobalVector(const std::string& name, Vector4 value) { G().vectors[name] = value; }
Vector4 Shader::GetGlobalVector(const std::string& name) { return Lookup(G().vectors, name); }
void Shader::SetGlobalTexture(const std::string& name, std::string textureName) {
    G().textures[name] = std::move(textureName);
}
std::string Shader::GetGlobalTexture(const std::string& name) { return Lookup(G().textures, name); }
// Replaces all three maps at once, after which every name reads as never set.
void Shader::ClearGlobals() { G() = Globals{}; }

}  // namespace Engine
