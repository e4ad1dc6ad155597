#pragma once
#include <cstdint>

#include "net/Bytes.h"

namespace Pelorin {

// A command id and its payload, for the scripts.
struct NetMessageData {
    int16_t cmdId = 0;
    Bytes pbData;
};

}  // namespace Pelorin
