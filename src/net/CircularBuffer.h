/*
 * Stores elements in a fixed vector used as a ring, with one index for the next slot to read and
 * one for the next slot to fill. Write checks the room, copies the elements in and only then moves
 * its index; Read does the same at the other end. Counts are worked out from the two indexes, so
 * no separate total has to be kept in step.
 */
#pragma once
// A fixed ring of Size slots holding at most Size - 1 elements: equal positions mean empty.
// Positions are atomic (release stores, acquire loads), so one writer thread and one reader
// thread may share a ring without a lock; every other use is locked by the ring's owner.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/NetError.h"

namespace Tavrel {

// ReadAhead means that the data runs past the last slot and goes on at slot 0.
enum class State : int32_t { WriteAhead = 0, ReadAhead = 1, WriteEqualRead = 2 };

// Read and Write copy and move in one step. A caller that works on Array() directly must handle
// the wrap itself and then call the matching Move method.
template <class T>
class ICircularBuffer {
public:
    virtual ~ICircularBuffer() = default;
    virtual std::vector<T>& Array() = 0;
    virtual int32_t Size() const = 0;
    virtual State EState() const = 0;
    virtual int32_t ReadPosition() const = 0;
    virtual int32_t WritePosition() const = 0;
    virtual int32_t HowManyCanWrite() const = 0;
    virtual int32_t HowManyCanRead() const = 0;
    virtual void MoveReadPosition(int32_t length) = 0;
    virtual void MoveWritePosition(int32_t length) = 0;
    virtual void Write(const std::vector<T>& array) = 0;
    virtual std::vector<T> Read(int32_t length) = 0;
};

template <class T>
class CircularBuffer : public ICircularBuffer<T> {
public:
    // One slot stays empty, so n elements need a size of n + 1; a size of 1 is accepted and holds
    // nothing.
    explicit CircularBuffer(int32_t size) {
        if (size < 1) throw ArgumentOutOfRangeError("size must be positive: " + std::to_string(size));
        _array.resize(static_cast<size_t>(size));
        _size = size;
    }
    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    std::vector<T>& Array() override {
        CheckAlive();
        return _array;
    }
    int32_t Size() const override { return _size; }
    State EState() const override {
        auto [r, w] = Positions();
        return StateOf(r, w);
    }
    int32_t ReadPosition() const override { return _read.load(std::memory_order_acquire); }
    int32_t WritePosition() const override { return _write.load(std::memory_order_acquire); }
    int32_t HowManyCanRead() const override {
        auto [r, w] = Positions();
        return CanRead(r, w);
    }
    int32_t HowManyCanWrite() const override {
        auto [r, w] = Positions();
        // With 8 slots, read at 6 and write at 2, 8 - 6 + 2 = 4 elements can be read and 8 - 1 - 4
        // = 3 written.
        return _size - 1 - CanRead(r, w);
    }

    void MoveReadPosition(int32_t length) override {
        CheckAlive();
        if (length < 0) throw ArgumentOutOfRangeError("length is negative: " + std::to_string(length));
        if (HowManyCanRead() < length) throw ArgumentOutOfRangeError("Read length large than data's length");
        // Only the reading side stores this index, so a relaxed load of it is enough. The release
        // store follows the copying out, so the writer cannot reuse the slots too early.
        _read.store(Advance(_read.load(std::memory_order_relaxed), length), std::memory_order_release);
    }
    void MoveWritePosition(int32_t length) override {
        CheckAlive();
        if (length < 0) throw ArgumentOutOfRangeError("length is negative: " + std::to_string(length));
        if (HowManyCanWrite() < length) throw Error("Write length large than space");
        // The release store publishes the slots filled before it: a reader that sees the new index
        // also sees their contents.
        _write.store(Advance(_write.load(std::memory_order_relaxed), length), std::memory_order_release);
    }

    void Write(const std::vector<T>& array) override { Write(array.data(), array.size()); }
    void Write(const T* data, size_t count) {
        CheckAlive();
        if (count > static_cast<size_t>(HowManyCanWrite())) throw Error("Can not write so many data to array");
        const auto n = static_cast<int32_t>(count);
        const int32_t w = WritePosition();
        // With 8 slots and the write index at 6, 5 elements split into 2 for slots 6 and 7 and 3
        // for slots 0 to 2; the index ends at 6 + 5 - 8 = 3.
        const int32_t first = std::min(n, _size - w);
        std::copy(data, data + first, _array.begin() + w);
        std::copy(data + first, data + n, _array.begin());
        MoveWritePosition(n);
    }

    std::vector<T> Read(int32_t length) override {
        CheckAlive();
        if (length < 0) throw ArgumentOutOfRangeError("length is negative: " + std::to_string(length));
        if (HowManyCanRead() < length) throw Error("Can not read so many data from array");
        const int32_t r = ReadPosition();
        const int32_t first = std::min(length, _size - r);
        std::vector<T> out;
        out.reserve(static_cast<size_t>(length));
        out.insert(out.end(), _array.begin() + r, _array.begin() + r + first);
        out.insert(out.end(), _array.begin(), _array.begin() + (length - first));
        MoveReadPosition(length);
        return out;
    }

    // Drops the array; the ring is unusable afterwards.
    void Dispose() {
        _disposed.store(true, std::memory_order_release);
        std::vector<T>().swap(_array);
    }
    bool IsDisposed() const { return _disposed.load(std::memory_order_acquire); }

private:
    // The two loads are not one snapshot. With one writer and one reader, the other side's index
    // can only lag, so a caller may see too little data or room but not too much.
    std::pair<int32_t, int32_t> Positions() const {
        return {_read.load(std::memory_order_acquire), _write.load(std::memory_order_acquire)};
    }
    static State StateOf(int32_t r, int32_t w) {
        if (r < w) return State::WriteAhead;
        if (w < r) return State::ReadAhead;
        return State::WriteEqualRead;
    }
    int32_t CanRead(int32_t r, int32_t w) const {
        switch (StateOf(r, w)) {
            case State::WriteAhead: return w - r;
            case State::ReadAhead: return _size - r + w;
            case State::WriteEqualRead: return 0;
        }
        return 0;
    }
    int32_t Advance(int32_t pos, int32_t length) const {
        int64_t p = static_cast<int64_t>(pos) + length;
        // One subtraction is enough because both callers limit length to _size - 1. The sum is 64
        // bits wide so that it cannot overflow in a very large ring.
        if (p >= _size) p -= _size;
        return static_cast<int32_t>(p);
    }
    void CheckAlive() const {
        if (IsDisposed()) throw ObjectDisposedError("CircularBuffer");
    }

    std::vector<T> _array;
    int32_t _size = 0;
    std::atomic<int32_t> _read{0};
    std::atomic<int32_t> _write{0};
    std::atomic<bool> _disposed{false};
};

}  // namespace Tavrel
