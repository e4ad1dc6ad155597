/*
 * Turns the data of one atlas entry into a SpriteAtlas and looks its sprites up by name. Parse
 * first tells a plain tag from the line form by the header line. In the line form it collects the
 * sprite lines before it builds any sprite, because the page that bounds their rectangles comes
 * last. The sprites then share that one page texture. Failed checks go through Bad, so a malformed
 * entry ends in an exception and not in a partly filled atlas.
 */
#include "platform/engine/SpriteAtlas.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/engine/PngFile.h"

namespace Engine {
namespace {

constexpr const char* kHeader = "spriteatlas 1";
constexpr float kMaxSide = 16384;

[[noreturn]] void Bad(const std::string& what) { throw std::invalid_argument("sprite atlas: " + what); }

// Only the last extension goes: "ui/icons.v2.txt" gives "icons.v2". A dot at the very front counts
// as part of the name, so ".icons" stays whole.
std::string StemOf(const std::string& name) {
    auto slash = name.find_last_of('/');
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    auto dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// The whole token must be a number: "12px" stops from_chars before the end and fails. from_chars
// also reads "inf" and "nan"; isfinite keeps those out, so the range checks in Parse compare
// finite values.
float Number(const std::string& token, const std::string& line) {
    float v = 0;
    auto r = std::from_chars(token.data(), token.data() + token.size(), v);
    if (r.ec != std::errc() || r.ptr != token.data() + token.size() || !std::isfinite(v))
        Bad("bad number \"" + token + "\" in \"" + line + "\"");
    return v;
}

// Splits at whitespace, so a sprite name or tag in the line form cannot hold a space. A blank line
// gives no tokens.
std::vector<std::string> Tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(std::move(t));
    return out;
}

// The page: PNG rows come top first, texture rows bottom first. Its size is read from the
// image header and bounded before anything is decoded.
std::shared_ptr<Texture2D> Page(const std::string& png) {
    // In a PNG the IHDR chunk type stands at byte 12, the width at 16 and the height at 20, hence
    // the 24 bytes needed. Data without it there is left for Decode to judge.
    if (png.size() >= 24 && png.compare(12, 4, "IHDR") == 0) {
        // Big-endian: bytes 00 00 01 00 give 256. They pass through unsigned char because a plain
        // char may be signed, and a byte from 0x80 up would then spread its sign over the higher
        // bytes.
        auto be = [&](size_t at) {
            return (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 3]));
        };
        if (be(16) > SpriteAtlas::kMaxPageSide || be(20) > SpriteAtlas::kMaxPageSide)
            Bad("its page is larger than 4096 on a side");
    }
    PngFile::Image img;
    try {
        img = PngFile::Decode(png);
    } catch (const std::runtime_error& e) {
        // Turned into invalid_argument, the error Parse promises for bad data.
        Bad(std::string("its page is no PNG image (") + e.what() + ")");
    }
    auto page = std::make_shared<Texture2D>(img.width, img.height, TextureFormat::RGBA32, false);
    std::vector<Color> colors(static_cast<size_t>(img.width) * img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Texture row y is image row height - 1 - y: with 3 rows, texture row 0 takes image
            // row 2. Each pixel is four bytes, scaled from 0..255 to 0..1.
            const unsigned char* p = &img.rgba[(static_cast<size_t>(img.height - 1 - y) * img.width + x) * 4];
            colors[static_cast<size_t>(y) * img.width + x] = Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
        }
    page->SetPixels(colors);
    return page;
}

struct SpriteLine {
    std::string name;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
};

}  // namespace

std::shared_ptr<Sprite> SpriteAtlas::FindSprite(const std::string& name) const {
    for (const auto& s : _sprites)
        if (s->name() == name) return s;
    return nullptr;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(const std::string& entryName, const std::string& data) {
    const std::string stem = StemOf(entryName);
    const std::string header = std::string(kHeader) + "\n";
    // Without the header line the whole data is the tag. The header needs its line end, so
    // "spriteatlas 1" alone is a tag too.
    if (data.compare(0, header.size(), header) != 0 && data.compare(0, header.size() + 1, std::string(kHeader) + "\r\n") != 0)
        return std::make_shared<SpriteAtlas>(data.empty() ? stem : data);

    std::string tag = stem;
    std::vector<SpriteLine> lines;
    std::set<std::string> names;
    std::shared_ptr<Texture2D> page;
    size_t at = data.find('\n') + 1;
    while (at < data.size()) {
        size_t end = data.find('\n', at);
        std::string line = data.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Moves past the line before it is read, so that at a "png" line this is already the first
        // image byte.
        at = end == std::string::npos ? data.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto t = Tokens(line);
        if (t.empty() || t[0][0] == '#') continue;
        if (t[0] == "tag") {
            if (t.size() != 2) Bad("\"tag\" takes one name: \"" + line + "\"");
            tag = t[1];
        } else if (t[0] == "sprite") {
            if (t.size() != 6 && t.size() != 8 && t.size() != 9) Bad("bad sprite line \"" + line + "\"");
            if (lines.size() >= kMaxSprites) Bad("more than 4096 sprites");
            SpriteLine s;
            s.name = t[1];
            if (s.name.size() > kMaxSpriteName) Bad("a sprite name is longer than 256 bytes");
            if (!names.insert(s.name).second) Bad("two sprites are named \"" + s.name + "\"");
            s.rect = {Number(t[2], line), Number(t[3], line), Number(t[4], line), Number(t[5], line)};
            if (t.size() >= 8) s.pivot = {Number(t[6], line), Number(t[7], line)};
            if (t.size() == 9) s.pixelsPerUnit = Number(t[8], line);
            if (s.rect.x < 0 || s.rect.y < 0 || s.rect.width <= 0 || s.rect.height <= 0)
                Bad("the rectangle of \"" + s.name + "\" is empty or starts below 0");
            if (!(s.pixelsPerUnit > 0)) Bad("the pixels per unit of \"" + s.name + "\" are not above 0");
            lines.push_back(std::move(s));
        } else if (t[0] == "png") {
            if (t.size() != 2) Bad("\"png\" takes the byte count: \"" + line + "\"");
            size_t n = 0;
            auto r = std::from_chars(t[1].data(), t[1].data() + t[1].size(), n);
            if (r.ec != std::errc() || r.ptr != t[1].data() + t[1].size()) Bad("bad byte count \"" + t[1] + "\"");
            // The image runs to the end of the data, so the count must match exactly. Moving to
            // the end afterwards keeps image bytes from being read as lines.
            if (n != data.size() - at) Bad("the page has " + std::to_string(data.size() - at) + " bytes, not " + t[1]);
            page = Page(data.substr(at));
            at = data.size();
        } else {
            Bad("unknown line \"" + line + "\"");
        }
    }
    const float w = page ? static_cast<float>(page->width()) : kMaxSide;
    const float h = page ? static_cast<float>(page->height()) : kMaxSide;
    std::vector<std::shared_ptr<Sprite>> sprites;
    sprites.reserve(lines.size());
    for (auto& s : lines) {
        // Touching the edge is allowed: on a page 64 wide, x 48 with width 16 ends at 64 and fits,
        // width 17 does not.
        if (s.rect.x + s.rect.width > w || s.rect.y + s.rect.height > h)
            Bad("the rectangle of \"" + s.name + "\" leaves the page");
        sprites.push_back(std::make_shared<Sprite>(s.name, page, s.rect, s.pivot, s.pixelsPerUnit));
    }
    return std::make_shared<SpriteAtlas>(stem, tag, page, std::move(sprites));
}

}  // namespace Engine
