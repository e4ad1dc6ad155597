#pragma once
// The animation state machine's hash of state, clip and parameter names: 32-bit FNV-1a of the
// name's bytes, as a signed int. The same function gives states their short-name hashes.
#include <cstdint>
#include <string_view>

namespace Engine {

inline int32_t StateNameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

}  // namespace Engine
