/*
 * Holds the unread bytes as the tail of one vector, from head to its end. Write appends at the
 * back, Read copies from the front and advances head, and Insert counts its index from the first
 * unread byte. The mutex is recursive because these methods call Length while already holding it.
 */
#include "net/ByteArray.h"

#include <algorithm>
#include <limits>
#include <string>

#include "net/NetError.h"

namespace Pelorin {

int32_t ByteArray::Length() const {
    std::lock_guard lock(locker);
    return static_cast<int32_t>(bytes.size() - head);
}

Bytes ByteArray::Read(int32_t length) {
    std::lock_guard lock(locker);
    if (length < 0) throw Tavrel::ArgumentOutOfRangeError("length is negative: " + std::to_string(length));
    // Tested before head moves, so a failed read leaves the queue unchanged.
    if (Length() < length) throw Tavrel::Error("length error: don't have so many bytes to read");
    auto first = bytes.begin() + static_cast<std::ptrdiff_t>(head);
    Bytes out(first, first + length);
    head += static_cast<size_t>(length);
    Compact();
    return out;
}

void ByteArray::Write(const Bytes& data) { Write(data.data(), data.size()); }

void ByteArray::Write(const uint8_t* data, size_t count) {
    std::lock_guard lock(locker);
    // Subtracting from the limit avoids a sum that could wrap, and keeps Length within int32_t.
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - static_cast<size_t>(Length()))
        throw Tavrel::Error("ByteArray cannot hold more than 2147483647 bytes");
    bytes.insert(bytes.end(), data, data + count);
}

void ByteArray::Insert(int32_t index, const Bytes& data) {
    std::lock_guard lock(locker);
    if (index < 0 || index > Length())
        throw Tavrel::ArgumentOutOfRangeError("index out of range: " + std::to_string(index));
    if (data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - static_cast<size_t>(Length()))
        throw Tavrel::Error("ByteArray cannot hold more than 2147483647 bytes");
    // With head at 4 and 4 bytes given, head returns to 0 and no unread byte shifts. After a read
    // that emptied the queue, Compact has already zeroed head, so the general insert below runs.
    if (index == 0 && head >= data.size()) {
        // Putting back what was just read: reuse the consumed space in front.
        head -= data.size();
        std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
        return;
    }
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(head) + index, data.begin(), data.end());
}

void ByteArray::Clear() {
    std::lock_guard lock(locker);
    bytes.clear();
    head = 0;
}

// Needs the lock held by the caller. The erase waits until the consumed part is at least half the
// vector: with head 4096 it runs at size 8192 but not at 10000.
void ByteArray::Compact() {
    if (head == bytes.size()) {
        bytes.clear();
        head = 0;
    } else if (head >= 4096 && head * 2 >= bytes.size()) {
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
}

}  // namespace Pelorin
