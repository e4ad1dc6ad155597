/*
 * Builds byte-array values from raw memory, an array or a memory stream. Each value owns its
 * bytes: memory is copied, and an array is taken by value and moved in.
 */
#include "net/LuaByteBuffer.h"

#include <cstring>
#include <string>

#include "net/ByteBuffer.h"
#include "net/NetError.h"

namespace Pelorin {
namespace {
void CheckLength(int32_t length, size_t size) {
    if (length < 0 || static_cast<size_t>(length) > size)
        throw Tavrel::ArgumentOutOfRangeError("length " + std::to_string(length) + " does not fit an array of " +
                                              std::to_string(size) + " bytes");
}
}  // namespace

LuaByteBuffer::LuaByteBuffer(const void* address, int32_t length) {
    if (length < 0) throw Tavrel::ArgumentOutOfRangeError("length is negative: " + std::to_string(length));
    // A null address is accepted with a length of 0, for which the copy below is skipped too.
    if (length > 0 && address == nullptr) throw Tavrel::ArgumentNullError("address is null");
    buffer.resize(static_cast<size_t>(length));
    if (length > 0) std::memcpy(buffer.data(), address, static_cast<size_t>(length));
    Length = length;
}

LuaByteBuffer::LuaByteBuffer(Bytes array) : buffer(std::move(array)) {
    Length = static_cast<int32_t>(buffer.size());
}

// The length does not cut the array: 10 bytes with a length of 4 keep a buffer of 10 and set
// Length to 4.
LuaByteBuffer::LuaByteBuffer(Bytes array, int32_t length) : buffer(std::move(array)) {
    CheckLength(length, buffer.size());
    Length = length;
}

LuaByteBuffer::LuaByteBuffer(const ByteBuffer& stream) : LuaByteBuffer(stream.StreamBytes()) {}

}  // namespace Pelorin
