#pragma once
// The mesh and atlas baking package, headless: materials with named texture slots, the
// texture-bake results asset, a CPU render-texture atlas packer and PNG files of textures.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture.h"

namespace Engine::AtlasBake {

class Material : public Object {
public:
    explicit Material(std::string name, std::string shaderName = "Sprites/Default")
        : Object(std::move(name)), shaderName(std::move(shaderName)) {}
    std::string shaderName;
    std::shared_ptr<Texture2D> GetTexture(const std::string& slot) const;
    void SetTexture(const std::string& slot, std::shared_ptr<Texture2D> texture);
    bool HasProperty(const std::string& slot) const { return _textures.count(slot) != 0; }

private:
    std::map<std::string, std::shared_ptr<Texture2D>> _textures;
};

struct MaterialEntry {
    std::shared_ptr<Material> material;  // none when missing
    Rect atlasRect;                      // UV units, 0 to 1
    std::string srcObjName;
};

struct ResultMaterial {
    std::shared_ptr<Material> combinedMaterial;
    std::vector<std::shared_ptr<Material>> sourceMaterials;
};

// In a bundle the kind is "BakeResultsAsset", its data UTF-8 JSON:
//   {"resVersion": 3,
//    "materials": [{"name": "red", "texture": "<base64 PNG>"}, ...],   // texture optional
//    "materialsAndUVRects": [{"material": "red", "atlasRect": [x, y, w, h], "srcObjName": "R"}, ...],
//    "resultMaterials": [{"combinedMaterial": "MapAtlas", "sourceMaterials": ["red", ...]}, ...]}
// Material names are resolved among "materials" and "combinedMaterial" names (one material
// per name); a name found in neither is a missing material (none).
class BakeResultsAsset : public Object {
public:
    using Object::Object;
    // Throws invalid_argument for data that is no such record.
    static std::shared_ptr<BakeResultsAsset> Parse(const std::string& name, const std::string& json);
    // Registers the bundle kind (again after the bundle kinds were reset).
    static void RegisterBundleKind();
    int resVersion = 0;
    std::vector<MaterialEntry> materialsAndUVRects;
    std::vector<ResultMaterial> resultMaterials;
};

// One source texture as the packer draws it.
struct TextureSet {
    std::shared_ptr<Texture2D> texture;
    Vector2 tilingOffset{0, 0};
    Vector2 tilingScale{1, 1};
    bool considerUVs = true;
    Rect encapsulatingRect{0, 0, 1, 1};
};

class AtlasPacker {
public:
    // A width x height atlas with each texture drawn (nearest pixel) into its rectangle, less
    // `padding` pixels on each side; none for a size outside 1..16384, a count mismatch, or a
    // set without a texture.
    static std::shared_ptr<Texture2D> PackAtlas(int width, int height, int padding, const std::vector<Rect>& rects,
                                                const std::vector<TextureSet>& textureSets, bool isNormalMap);
};

// PNG files of textures (8-bit RGBA, top row first as PNG stores it).
class Png {
public:
    static std::string Encode(const Texture& texture);
    // None when the bytes are no PNG or larger than 16384 on a side.
    static std::shared_ptr<Texture2D> Decode(const std::string& bytes);
};

}  // namespace Engine::AtlasBake
