#pragma once
#include <cstdint>
#include <vector>

namespace Pelorin {

// A byte array; scripts see it as a Lua string.
using Bytes = std::vector<uint8_t>;

}  // namespace Pelorin
