/*
 * Counts, moves and single-item reads and writes for a ring kept in the array of a bound view. The
 * item calls go through a move, which checks the count against the two stored positions, stores
 * the new position and returns it as the slot to access. Apart from the process-wide HeadSize, the
 * ring's state lives in the table itself.
 */
#include "core/sharedarray/LuaArrAccessExtension.h"

#include <stdexcept>

namespace {
int32_t Head() { return LuaArrAccessExtension::HeadSize.load(std::memory_order_relaxed); }

int32_t CanRead(int64_t r, int64_t w, int64_t capacity, int64_t head) {
    if (r < w) return static_cast<int32_t>(w - r);
    // Wrapped, the unread slots run from r + 1 to capacity, then from head + 1 to w. With capacity
    // 10, head 2, r = 9 and w = 4 that is 4 + 10 - 9 - 2 = 3: slots 10, 3 and 4.
    if (w < r) return static_cast<int32_t>(w + capacity - r - head);
    return 0;
}
}  // namespace

int32_t LuaArrAccessExtension::GetReadPosition(LuaArrAccess& v) { return v.GetInt(1); }
void LuaArrAccessExtension::SetReadPosition(LuaArrAccess& v, int32_t p) { v.SetInt(1, p); }
int32_t LuaArrAccessExtension::GetWritePosition(LuaArrAccess& v) { return v.GetInt(2); }
void LuaArrAccessExtension::SetWritePosition(LuaArrAccess& v, int32_t p) { v.SetInt(2, p); }

int32_t LuaArrAccessExtension::HowManyCanRead(LuaArrAccess& v) {
    return CanRead(GetReadPosition(v), GetWritePosition(v), v.GetArrayCapacity(), Head());
}

int32_t LuaArrAccessExtension::HowManyCanWrite(LuaArrAccess& v) {
    // A completely filled ring would have equal positions, which CanRead counts as 0, so one slot
    // is held back: capacity 10 and head 2 give 8 data slots, of which 7 can be filled.
    int64_t data = static_cast<int64_t>(v.GetArrayCapacity()) - Head();
    return static_cast<int32_t>(data - 1 - HowManyCanRead(v));
}

// Each move reads the capacity and both positions once.
int32_t LuaArrAccessExtension::MoveReadPosition(LuaArrAccess& v, int32_t n) {
    int32_t capacity = v.GetArrayCapacity();
    int32_t r = v.GetInt(1), w = v.GetInt(2);
    // The count alone would let a negative n pass and move the position backwards.
    if (n < 0 || CanRead(r, w, capacity, Head()) < n) throw std::out_of_range(kReadError);
    int32_t p = Advance(r, n, capacity);
    v.SetInt(1, p);
    return p;
}

int32_t LuaArrAccessExtension::MoveWritePosition(LuaArrAccess& v, int32_t n) {
    int32_t capacity = v.GetArrayCapacity();
    int32_t r = v.GetInt(1), w = v.GetInt(2);
    int32_t head = Head();
    int64_t data = static_cast<int64_t>(capacity) - head;
    int32_t canWrite = static_cast<int32_t>(data - 1 - CanRead(r, w, capacity, head));
    if (n < 0 || canWrite < n) throw std::out_of_range(kWriteError);
    int32_t p = Advance(w, n, capacity);
    v.SetInt(2, p);
    return p;
}

int32_t LuaArrAccessExtension::ReadInt(LuaArrAccess& v) { return v.GetInt(MoveReadPosition(v, 1)); }
int64_t LuaArrAccessExtension::ReadLong(LuaArrAccess& v) { return v.GetLong(MoveReadPosition(v, 1)); }
void LuaArrAccessExtension::WriteInt(LuaArrAccess& v, int32_t x) { v.SetInt(MoveWritePosition(v, 1), x); }
void LuaArrAccessExtension::WriteLong(LuaArrAccess& v, int64_t x) { v.SetLong(MoveWritePosition(v, 1), x); }
