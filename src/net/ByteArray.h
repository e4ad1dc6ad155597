#pragma once
// A locked byte queue on which the packers cut and build frames. Reading from the front moves
// a head offset; the consumed space is reclaimed when it outgrows what is still held, so a
// long run of small reads costs time linear in the bytes.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "net/Bytes.h"

namespace Pelorin {

class IByteArray {
public:
    virtual ~IByteArray() = default;
    virtual int32_t Length() const = 0;
    virtual Bytes Read(int32_t length) = 0;
    virtual void Write(const Bytes& bytes) = 0;
    virtual void Insert(int32_t index, const Bytes& bytes) = 0;
    virtual void Clear() = 0;
};

class ByteArray : public IByteArray {
public:
    ByteArray() = default;
    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;

    int32_t Length() const override;
    // Removes and returns the first `length` bytes.
    Bytes Read(int32_t length) override;
    void Write(const Bytes& bytes) override;
    void Write(const uint8_t* data, size_t count);
    void Insert(int32_t index, const Bytes& bytes) override;
    void Clear() override;

private:
    void Compact();

    Bytes bytes;
    size_t head = 0;  // bytes before head have been read
    mutable std::recursive_mutex locker;
};

}  // namespace Pelorin
