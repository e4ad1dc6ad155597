/*
 * Writes textures as 8-bit RGBA PNG files and reads PNGs back into byte arrays, using libpng. Load
 * and Decode differ only in the byte source they hand to Read, which does the shared decoding.
 * libpng reports errors by jumping back to the setjmp point, where the code frees the png structs
 * and throws runtime_error instead.
 */
#include "platform/engine/PngFile.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace Engine {
namespace {
// unique_ptr skips its deleter for null, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
// Keeps the image within libpng's own limits and our texture bound.
constexpr png_uint_32 kMaxSide = 16384;
}  // namespace

void PngFile::Save(const Texture& texture, const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw std::runtime_error("png: out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("png: out of memory");
    }
    const int w = texture.width(), h = texture.height();
    std::vector<unsigned char> rows(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Texture rows are counted from the bottom and PNG rows from the top, so y is
            // mirrored: with h = 3, output row 0 comes from texture row 2.
            Color32 c = texture.GetPixel(x, h - 1 - y);
            unsigned char* p = &rows[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::vector<png_bytep> ptrs(static_cast<size_t>(h));
    // libpng takes one pointer per row; they point into rows, which must not be resized until the
    // image is written.
    for (int y = 0; y < h; ++y) ptrs[static_cast<size_t>(y)] = &rows[static_cast<size_t>(y) * w * 4];
    // The pixel and pointer vectors are filled before this point, so a jump back here neither
    // skips their construction nor changes them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png: cannot write " + path);
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

namespace {
struct MemoryReader {
    const std::string* bytes;
    size_t at = 0;
};
// libpng expects exactly n bytes or an error, and png_error does not return. Since at never passes
// the size, the subtraction cannot wrap: with 100 bytes and at = 96, a request for 8 exceeds the 4
// left and fails.
void ReadFromMemory(png_structp png, png_bytep data, png_size_t n) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (n > r->bytes->size() - r->at) png_error(png, "short PNG");
    std::memcpy(data, r->bytes->data() + r->at, n);
    r->at += n;
}

// Reads the image from a source set up by `source`; runtime_error with `what` on failure.
template <class Source>
PngFile::Image Read(const std::string& what, Source source) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw std::runtime_error("png: out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("png: out of memory");
    }
    PngFile::Image img;
    std::vector<png_bytep> ptrs;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("png: cannot read " + what);
    }
    // Set before the header is read, so an oversized image is refused before memory for its pixels
    // is reserved.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    source(png);
    png_read_info(png, info);
    // These steps bring the colour types to four bytes per pixel: palettes and low bit depths are
    // expanded, 16-bit samples cut to 8, grey turned into RGB, and opaque alpha added where there
    // is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Must follow the conversions above, so that libpng applies them to the row layout the buffer
    // below is sized for.
    png_read_update_info(png, info);
    img.width = static_cast<int>(png_get_image_width(png, info));
    img.height = static_cast<int>(png_get_image_height(png, info));
    // A 3 x 2 image takes 24 bytes, and its row 1 starts at byte 12.
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    ptrs.resize(static_cast<size_t>(img.height));
    for (int y = 0; y < img.height; ++y) ptrs[static_cast<size_t>(y)] = &img.rgba[static_cast<size_t>(y) * img.width * 4];
    png_read_image(png, ptrs.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return img;
}
}  // namespace

PngFile::Image PngFile::Load(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) throw std::runtime_error("cannot read " + path);
    // png_init_io does not take over the file; f closes it on return and on a throw.
    return Read(path, [&](png_structp png) { png_init_io(png, f.get()); });
}

PngFile::Image PngFile::Decode(const std::string& bytes) {
    // The length test comes first because the signature check reads 8 bytes. Those bytes are not
    // consumed: the reader starts at 0 and libpng reads them again.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        throw std::runtime_error("png: not a PNG image");
    MemoryReader reader{&bytes};
    return Read("the PNG bytes", [&](png_structp png) { png_set_read_fn(png, &reader, ReadFromMemory); });
}

}  // namespace Engine
