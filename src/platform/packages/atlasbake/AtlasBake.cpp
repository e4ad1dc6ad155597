/*
 * Copies textures into atlas images, converts textures to and from PNG, and reads baked atlas
 * descriptions from JSON. Parse decodes the base64 PNG textures into materials and then links
 * rectangles and result materials to them by name, so that equal names share one object.
 * RegisterBundleKind makes Parse the loader for its asset kind in bundles. Textures here have row
 * zero at the bottom while PNG starts at the top, so both PNG directions flip the rows.
 */
#include "platform/packages/atlasbake/AtlasBake.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/PlatformLog.h"

namespace Engine::AtlasBake {

// Null stands for a slot that was never set as well as for one that was set to null.
std::shared_ptr<Texture2D> Material::GetTexture(const std::string& slot) const {
    auto it = _textures.find(slot);
    return it == _textures.end() ? nullptr : it->second;
}

void Material::SetTexture(const std::string& slot, std::shared_ptr<Texture2D> texture) {
    _textures[slot] = std::move(texture);
}

// Rectangles are fractions of the atlas and are paired with the sets by index, so both lists need
// the same length. All input is checked before the atlas is created, and a bad size or an absent
// texture gives null instead of a partly filled image. Where rectangles overlap, the later one
// overwrites the earlier.
std::shared_ptr<Texture2D> AtlasPacker::PackAtlas(int width, int height, int padding, const std::vector<Rect>& rects,
                                                  const std::vector<TextureSet>& sets, bool /*isNormalMap*/) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384 || rects.size() != sets.size()) return nullptr;
    for (const auto& s : sets)
        if (!s.texture) return nullptr;
    auto atlas = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, false);
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        const Texture2D& src = *sets[i].texture;
        // Padding shrinks the rectangle on each side. In an atlas 256 wide, x 0.25 and width 0.5
        // with padding 2 give x0 = 64 + 2 = 66 and x1 = 192 - 2 = 190.
        const int x0 = static_cast<int>(std::lround(r.x * width)) + padding;
        const int y0 = static_cast<int>(std::lround(r.y * height)) + padding;
        const int x1 = static_cast<int>(std::lround((r.x + r.width) * width)) - padding;
        const int y1 = static_cast<int>(std::lround((r.y + r.height) * height)) - padding;
        // Padding can use up a small rectangle completely. Skipping it also keeps the divisors
        // below above zero.
        if (x1 <= x0 || y1 <= y0) continue;
        // The loops are clipped to the atlas, but the source position still counts from the
        // unclipped x0 and y0, so a rectangle that sticks out is cut off and not shifted.
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                // Takes the nearest source pixel, rounding down: 4 source pixels over 8 target
                // pixels give 0,0,1,1,2,2,3,3. As x stays below x1, sx stays below the source
                // width. The product is formed in 64 bits so that it cannot overflow an int.
                const int sx = static_cast<int>((static_cast<long long>(x - x0) * src.width()) / (x1 - x0));
                const int sy = static_cast<int>((static_cast<long long>(y - y0) * src.height()) / (y1 - y0));
                atlas->SetPixel(x, y, src.GetPixel(sx, sy));
            }
    }
    return atlas;
}

namespace {
void WriteToString(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
struct Reader {
    const std::string* bytes;
    size_t at = 0;
};
void ReadFromString(png_structp png, png_bytep data, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // png_error does not return; it jumps to the setjmp in Decode, so the copy never runs with too
    // few bytes.
    if (r->at + n > r->bytes->size()) png_error(png, "short PNG");
    std::memcpy(data, r->bytes->data() + r->at, n);
    r->at += n;
}
// Clamps first, so values above 1 end at 255 instead of wrapping. 0.5 gives 127.5, which rounds to
// 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

std::string Png::Encode(const Texture& texture) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Either pointer may still be null here, which the destroy call accepts.
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoder unavailable");
    }
    const int w = texture.width(), h = texture.height();
    std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
    // libpng reports an error by jumping back to this point with a non-zero result. Its structures
    // are freed first, and the failure then leaves as a C++ exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, WriteToString, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = h - 1; y >= 0; --y) {  // PNG rows run top down
        for (int x = 0; x < w; ++x) {
            const Color c = texture.GetPixel(x, y);
            row[x * 4] = Byte(c.r);
            row[x * 4 + 1] = Byte(c.g);
            row[x * 4 + 2] = Byte(c.b);
            row[x * 4 + 3] = Byte(c.a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Returns null for a wrong signature and for errors that libpng raises while reading, where Encode
// throws.
std::shared_ptr<Texture2D> Png::Decode(const std::string& bytes) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    Reader reader{&bytes};
    std::shared_ptr<Texture2D> tex;
    std::vector<uint8_t> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &reader, ReadFromString);
    // A larger image makes libpng raise an error while it reads the header, before the texture is
    // allocated.
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    // These steps turn palette, gray, 16-bit and alpha-free images into 8-bit RGBA with opaque
    // alpha filled in, so that a row takes w * 4 bytes. They must be set before
    // png_read_update_info, which applies them to the row layout.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const int w = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    tex = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA32, false);
    row.resize(static_cast<size_t>(w) * 4);
    // The first row of the file goes to y = h - 1, the reverse of what Encode writes.
    for (int y = h - 1; y >= 0; --y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < w; ++x)
            tex->SetPixel(x, y, Color{row[x * 4] / 255.0f, row[x * 4 + 1] / 255.0f, row[x * 4 + 2] / 255.0f,
                                      row[x * 4 + 3] / 255.0f});
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return tex;
}

namespace {
std::string Base64Decode(const std::string& text) {
    // Base64 comes in groups of four characters. The size limit also keeps the length within the
    // int passed below.
    if (text.size() % 4 != 0 || text.size() > (64u << 20)) throw std::invalid_argument("bad base64 texture");
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) throw std::invalid_argument("bad base64 texture");
    // EVP_DecodeBlock counts padding as decoded zero bytes, so these are cut off again: "TQ=="
    // yields 3 bytes, and two padding signs leave 1.
    size_t pad = 0;
    if (!text.empty() && text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}
// Drops the folders and the last extension: "packs/hero.v2.json" gives "hero.v2". A leading dot
// does not count as an extension, so ".json" stays whole.
std::string StemOf(const std::string& name) {
    auto slash = name.find_last_of('/');
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    auto dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}
}  // namespace

// Materials are collected first and links are resolved afterwards, so the order of the sections in
// the JSON does not matter. JSON errors are rethrown as invalid_argument, the same type as the
// checks here use, so a caller has one type to catch for bad content.
std::shared_ptr<BakeResultsAsset> BakeResultsAsset::Parse(const std::string& name, const std::string& text) {
    try {
        const auto j = nlohmann::json::parse(text);
        auto bake = std::make_shared<BakeResultsAsset>(name);
        bake->resVersion = j.value("resVersion", 0);
        std::map<std::string, std::shared_ptr<Material>> materials;
        // Creates a material on first use and returns the same one afterwards, so a name listed
        // twice does not split into two objects.
        auto named = [&](const std::string& n) {
            auto& m = materials[n];
            if (!m) m = std::make_shared<Material>(n);
            return m;
        };
        for (const auto& m : j.value("materials", nlohmann::json::array())) {
            auto mat = named(m.at("name").get<std::string>());
            if (m.contains("texture")) {
                auto tex = Png::Decode(Base64Decode(m.at("texture").get<std::string>()));
                if (!tex) throw std::invalid_argument("texture of " + mat->name() + " is no PNG");
                mat->SetTexture("_MainTex", tex);
            }
        }
        // Combined materials are created before any link is resolved, because they need not appear
        // in the materials list and find does not create them.
        for (const auto& r : j.value("resultMaterials", nlohmann::json::array())) named(r.at("combinedMaterial").get<std::string>());
        // An unknown name gives null instead of a new material, and the entry is still added, so
        // users of the lists must expect null materials.
        auto find = [&](const std::string& n) -> std::shared_ptr<Material> {
            auto it = materials.find(n);
            return it == materials.end() ? nullptr : it->second;
        };
        for (const auto& e : j.value("materialsAndUVRects", nlohmann::json::array())) {
            const auto rect = e.at("atlasRect").get<std::vector<float>>();
            if (rect.size() != 4) throw std::invalid_argument("atlasRect needs four numbers");
            bake->materialsAndUVRects.push_back({find(e.at("material").get<std::string>()),
                                                 Rect(rect[0], rect[1], rect[2], rect[3]),
                                                 e.value("srcObjName", std::string())});
        }
        for (const auto& r : j.value("resultMaterials", nlohmann::json::array())) {
            ResultMaterial rm;
            rm.combinedMaterial = find(r.at("combinedMaterial").get<std::string>());
            for (const auto& s : r.value("sourceMaterials", nlohmann::json::array()))
                rm.sourceMaterials.push_back(find(s.get<std::string>()));
            bake->resultMaterials.push_back(std::move(rm));
        }
        return bake;
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(std::string("bake results: ") + e.what());
    }
}

void BakeResultsAsset::RegisterBundleKind() {
    AssetBundle::RegisterKind("BakeResultsAsset", [](const std::string& name, const std::string& data) -> std::shared_ptr<Object> {
        // Bad content is logged with the full asset name and becomes null, so the exception does
        // not reach the bundle code that called the loader.
        try {
            return Parse(StemOf(name), data);
        } catch (const std::invalid_argument& e) {
            PlatformLog::Error(name + ": " + e.what());
            return nullptr;
        }
    });
}

}  // namespace Engine::AtlasBake
