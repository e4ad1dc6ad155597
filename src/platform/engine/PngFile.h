#pragma once
// Saving a texture's pixels as an 8-bit RGBA PNG file (top row first, as images are stored).
#include <string>
#include <vector>

#include "platform/engine/Texture.h"

namespace Engine {

class PngFile {
public:
    // Throws runtime_error when the file cannot be written.
    static void Save(const Texture& texture, const std::string& path);
    // Reads a PNG written by Save (tests, tools): width, height and RGBA bytes, top row first.
    struct Image {
        int width = 0, height = 0;
        std::vector<unsigned char> rgba;
    };
    static Image Load(const std::string& path);
    // The same from a PNG file's bytes (any PNG colour type); runtime_error when they are no
    // PNG or larger than 16384 on a side.
    static Image Decode(const std::string& bytes);
};

}  // namespace Engine
