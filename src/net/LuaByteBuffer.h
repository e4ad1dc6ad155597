#pragma once
// A byte-array value for the script bridge: the array and the count of its bytes that are meant.
#include <cstdint>

#include "net/Bytes.h"

namespace Pelorin {

class ByteBuffer;

struct LuaByteBuffer {
    Bytes buffer;
    int32_t Length = 0;

    LuaByteBuffer() = default;
    // Copies `length` bytes from memory (host code only: scripts never pass addresses).
    LuaByteBuffer(const void* address, int32_t length);
    explicit LuaByteBuffer(Bytes array);
    LuaByteBuffer(Bytes array, int32_t length);
    // The bytes of a memory stream: everything written to the buffer so far.
    explicit LuaByteBuffer(const ByteBuffer& stream);
};

}  // namespace Pelorin
