#pragma once
// A stream reader or writer for the scripts: a writing buffer is built empty, a reading buffer
// over the bytes it is given. Integers are little-endian; floats and doubles are the IEEE bytes
// in big-endian order; strings carry a 16-bit byte count, byte arrays a 32-bit one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/Bytes.h"
#include "net/LuaByteBuffer.h"

namespace Pelorin {

class ByteBuffer {
public:
    ByteBuffer();                      // writing
    explicit ByteBuffer(Bytes data);   // reading

    void WriteByte(uint8_t value);
    void WriteInt(int32_t value);
    // Accepts -32768 .. 65535 and writes the low 16 bits.
    void WriteShort(int32_t value);
    void WriteLong(int64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    // At most 65535 bytes.
    void WriteString(std::string_view text);
    void WriteBytes(const Bytes& bytes);
    // As WriteBytes of the whole of value.buffer, whatever value.Length says (the scripts may
    // have replaced the buffer since the value was made).
    void WriteBuffer(const LuaByteBuffer& value);

    uint8_t ReadByte();
    int32_t ReadInt();
    uint16_t ReadShort();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    Bytes ReadBytes();
    LuaByteBuffer ReadBuffer();

    Bytes ToBytes();
    void Flush();
    void Close();

    // The stream's bytes whatever the role (for a memory-stream view).
    const Bytes& StreamBytes() const;

private:
    void Put(const void* data, size_t count);
    void PutReversed(const void* data, size_t count);
    void Take(void* out, size_t count);
    void CheckWriter() const;
    void CheckReader() const;

    Bytes _stream;
    size_t _position = 0;
    bool _writer = false;
    bool _reader = false;
};

}  // namespace Pelorin
