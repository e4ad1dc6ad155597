/*
 * Skips a fixed-length prefix, decodes the rest as LZ4 frames and names the script in errors.
 */
#include "assets/PackedScript.h"

#include <stdexcept>

#include "assets/Lz4Frame.h"
#include "core/Utility.h"

std::string PackedScript::Unpack(std::string_view file, const std::string& where) {
    const size_t prefix = static_cast<size_t>(Utility::offsetBundle);
    // A file of exactly the prefix length passes here; Decode then rejects the empty rest.
    if (file.size() < prefix) {
        throw std::runtime_error("Packed script \"" + where + "\" is " + std::to_string(file.size()) +
                                 " bytes, shorter than its " + std::to_string(prefix) + "-byte prefix");
    }
    try {
        return Lz4Frame::Decode(file.substr(prefix));
    } catch (const std::exception& e) {
        throw std::runtime_error("Packed script \"" + where + "\": " + e.what());
    }
}
