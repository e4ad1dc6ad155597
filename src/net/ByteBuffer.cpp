/*
 * Encodes values into a byte vector, or decodes them from one, never both on the same object: the
 * constructor sets one of two role flags and Close clears both. Writes append to _stream, while
 * reads go through Take, which checks the role and the remaining count before it advances
 * _position. The stream holds no type tags, so values must be read in the order and widths in
 * which they were written.
 */
#include "net/ByteBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "core/log/LogUtil.h"
#include "net/NetError.h"

namespace Pelorin {
namespace {
// The branches below treat any host that is not little-endian as big-endian, so a mixed byte order
// must not compile.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
}  // namespace

ByteBuffer::ByteBuffer() : _writer(true) {}
ByteBuffer::ByteBuffer(Bytes data) : _stream(std::move(data)), _reader(true) {}

void ByteBuffer::CheckWriter() const {
    // At most one flag is set, so the other one tells a wrong role from a closed buffer.
    if (!_writer) throw Tavrel::Error(_reader ? "ByteBuffer is a reading buffer" : "ByteBuffer is closed");
}
void ByteBuffer::CheckReader() const {
    if (!_reader) throw Tavrel::Error(_writer ? "ByteBuffer is a writing buffer" : "ByteBuffer is closed");
}

// Little-endian bytes of a value, whatever the host order.
void ByteBuffer::Put(const void* data, size_t count) {
    CheckWriter();
    auto p = static_cast<const uint8_t*>(data);
    if constexpr (std::endian::native == std::endian::little) {
        _stream.insert(_stream.end(), p, p + count);
    } else {
        // The test reads i before decrementing it, so the loop visits count - 1 down to 0 without
        // the unsigned index wrapping.
        for (size_t i = count; i-- > 0;) _stream.push_back(p[i]);
    }
}
// Big-endian bytes of a value.
void ByteBuffer::PutReversed(const void* data, size_t count) {
    CheckWriter();
    auto p = static_cast<const uint8_t*>(data);
    if constexpr (std::endian::native == std::endian::little) {
        // 1.0f lies in little-endian memory as 00 00 80 3F and is appended as 3F 80 00 00.
        for (size_t i = count; i-- > 0;) _stream.push_back(p[i]);
    } else {
        _stream.insert(_stream.end(), p, p + count);
    }
}
void ByteBuffer::Take(void* out, size_t count) {
    CheckReader();
    // _position never passes the end, so the subtraction cannot wrap. Throwing before the copy
    // leaves both the position and the output untouched.
    if (_stream.size() - _position < count) throw EndOfStreamError();
    std::memcpy(out, _stream.data() + _position, count);
    _position += count;
}

void ByteBuffer::WriteByte(uint8_t value) { Put(&value, 1); }
void ByteBuffer::WriteInt(int32_t value) { Put(&value, 4); }
void ByteBuffer::WriteShort(int32_t value) {
    // Covers the signed and the unsigned 16-bit range together. The sign is not kept: -1 and 65535
    // both become FF FF, which ReadShort returns as 65535.
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<uint16_t>::max())
        throw Tavrel::ArgumentOutOfRangeError("value out of range for a short: " + std::to_string(value));
    auto v = static_cast<uint16_t>(value);
    Put(&v, 2);
}
void ByteBuffer::WriteLong(int64_t value) { Put(&value, 8); }
void ByteBuffer::WriteFloat(float value) { PutReversed(&value, 4); }
void ByteBuffer::WriteDouble(double value) { PutReversed(&value, 8); }

void ByteBuffer::WriteString(std::string_view text) {
    // Checked ahead of Put so that a wrong role is reported before the length test and before
    // anything is logged.
    CheckWriter();
    if (text.size() > std::numeric_limits<uint16_t>::max())
        throw Tavrel::ArgumentOutOfRangeError("string too long: " + std::to_string(text.size()) +
                                              " bytes (at most 65535)");
    // Strings carry tokens: the log shows the byte count only.
    LogUtil::Info("+++++++++++{0}", {static_cast<long long>(text.size())});
    auto n = static_cast<uint16_t>(text.size());
    Put(&n, 2);
    _stream.insert(_stream.end(), text.begin(), text.end());
}

void ByteBuffer::WriteBytes(const Bytes& bytes) {
    CheckWriter();
    // The count is stored as a signed 32-bit value, and ReadBytes rejects negative ones.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw Tavrel::ArgumentOutOfRangeError("byte array too long");
    auto n = static_cast<int32_t>(bytes.size());
    Put(&n, 4);
    _stream.insert(_stream.end(), bytes.begin(), bytes.end());
}

void ByteBuffer::WriteBuffer(const LuaByteBuffer& value) { WriteBytes(value.buffer); }

uint8_t ByteBuffer::ReadByte() {
    uint8_t v;
    Take(&v, 1);
    return v;
}

namespace {
template <class T>
T FromLittle(const uint8_t* p) {
    T v;
    if constexpr (std::endian::native == std::endian::little) {
        // Copying instead of casting the pointer avoids alignment and aliasing trouble.
        std::memcpy(&v, p, sizeof v);
    } else {
        uint8_t r[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) r[i] = p[sizeof(T) - 1 - i];
        std::memcpy(&v, r, sizeof v);
    }
    return v;
}
// Reverses the bytes into little-endian order and lets FromLittle finish; on a big-endian host the
// two reversals cancel out.
template <class T>
T FromBig(const uint8_t* p) {
    uint8_t r[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) r[i] = p[sizeof(T) - 1 - i];
    return FromLittle<T>(r);
}
}  // namespace

int32_t ByteBuffer::ReadInt() {
    uint8_t b[4];
    Take(b, 4);
    return FromLittle<int32_t>(b);
}
uint16_t ByteBuffer::ReadShort() {
    uint8_t b[2];
    Take(b, 2);
    return FromLittle<uint16_t>(b);
}
int64_t ByteBuffer::ReadLong() {
    uint8_t b[8];
    Take(b, 8);
    return FromLittle<int64_t>(b);
}
float ByteBuffer::ReadFloat() {
    uint8_t b[4];
    Take(b, 4);
    return FromBig<float>(b);
}
double ByteBuffer::ReadDouble() {
    uint8_t b[8];
    Take(b, 8);
    return FromBig<double>(b);
}

std::string ByteBuffer::ReadString() {
    // ReadShort consumes the count, so the start is kept to undo that when the text is incomplete.
    // A failed call then leaves the position where it was.
    const size_t start = _position;
    const uint16_t n = ReadShort();
    if (_stream.size() - _position < n) {
        _position = start;
        throw EndOfStreamError();
    }
    std::string s(reinterpret_cast<const char*>(_stream.data() + _position), n);
    _position += n;
    return s;
}

Bytes ByteBuffer::ReadBytes() {
    const size_t start = _position;
    const int32_t n = ReadInt();
    // Tested before the cast to size_t, which would turn -1 into a huge count and report a
    // malformed length as a mere end of stream.
    if (n < 0) {
        _position = start;
        throw ProtocolError("negative byte count: " + std::to_string(n));
    }
    if (_stream.size() - _position < static_cast<size_t>(n)) {
        _position = start;
        throw EndOfStreamError();
    }
    auto first = _stream.begin() + static_cast<std::ptrdiff_t>(_position);
    Bytes out(first, first + n);
    _position += static_cast<size_t>(n);
    return out;
}

LuaByteBuffer ByteBuffer::ReadBuffer() { return LuaByteBuffer(ReadBytes()); }

// Returns a copy, so writing can go on afterwards without changing the result.
Bytes ByteBuffer::ToBytes() {
    CheckWriter();
    return _stream;
}
// Writes land in _stream at once, so there is nothing to push out; only the role is checked.
void ByteBuffer::Flush() { CheckWriter(); }
void ByteBuffer::Close() {
    _writer = false;
    _reader = false;
    // Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
    Bytes().swap(_stream);
    _position = 0;
}

// The reference sees later writes, and after Close it shows an empty vector.
const Bytes& ByteBuffer::StreamBytes() const { return _stream; }

}  // namespace Pelorin
