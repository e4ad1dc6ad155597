#include "fight/channels/FightCSData.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

#include "core/sharedarray/LuaArrAccess64.h"
#include "core/sharedarray/LuaArrAccessExtension.h"

using Ext = LuaArrAccessExtension;
using namespace LuaArrMemory;

namespace {

constexpr LuaTableLayout L53 = kLua53TableLayout;

// A ring of a bound Lua 5.3 view as it is now: its array part and both positions.
struct RingState {
    uint8_t* slots;
    int32_t capacity;
    int32_t read;
    int32_t write;

    uint8_t* Slot(int32_t i) const { return slots + static_cast<size_t>(i - 1) * L53.slotSize; }
};

// A position slot as GetInt reads it.
int32_t LoadPosition(const uint8_t* slot) {
    int64_t w = LoadWord(slot);
    if (LoadTag(slot + L53.tagOffset) == L53.intTag) return static_cast<int32_t>(static_cast<uint32_t>(w));
    return TruncToInt32(std::bit_cast<double>(w));
}

// A position slot as SetInt stores it: the tag, then the value (release).
void StorePosition(uint8_t* slot, int32_t p) {
    StoreTag(slot + L53.tagOffset, L53.intTag);
    StoreWord(slot, p);
}

// False when the header or positions lie outside what the block copy handles (a ring smaller
// than its header, positions outside head..capacity); such rings go slot by slot.
[[gnu::always_inline]] inline bool ReadRing(const LuaArrAccess64& v, int32_t head, RingState& ring) {
    auto part = v.GetArrayPart();
    if (part.capacity <= head) return false;
    ring.slots = part.slots;
    ring.capacity = part.capacity;
    ring.read = LoadPosition(ring.Slot(1));
    ring.write = LoadPosition(ring.Slot(2));
    return ring.read >= head && ring.read <= ring.capacity && ring.write >= head && ring.write <= ring.capacity;
}

int32_t Readable(const RingState& ring, int32_t head) {
    if (ring.read <= ring.write) return ring.write - ring.read;
    return ring.write + ring.capacity - ring.read - head;
}

// Two sane Lua 5.3 rings: the readable slots of `send` that fit move as stored (value word and
// tag) in contiguous blocks, split only where either ring wraps; then the send read position
// and the receive write position move past them. Both header slots are single atomic words,
// stored after the data. Returns the number of slots that did not fit.
int32_t CommitBlocks(RingState& from, RingState& to, int32_t head) {
    int32_t n = Readable(from, head);
    int32_t room = to.capacity - head - 1 - Readable(to, head);
    int32_t fit = std::clamp(room, 0, n);
    int32_t r = from.read, w = to.write;
    for (int32_t left = fit; left > 0;) {
        if (r == from.capacity) r = head;
        if (w == to.capacity) w = head;
        int32_t run = std::min({left, from.capacity - r, to.capacity - w});
        std::memcpy(to.Slot(w + 1), from.Slot(r + 1), static_cast<size_t>(run) * L53.slotSize);
        r += run;
        w += run;
        left -= run;
    }
    if (fit > 0) {
        StorePosition(from.Slot(1), r);
        StorePosition(to.Slot(2), w);
    }
    return n - fit;
}

// Two Lua 5.3 tables in any state: slots move one by one as stored, each stored before the
// receive write position moves past it; out-of-range positions raise the index error.
void CommitRawSlots(LuaArrAccess64& send, LuaArrAccess64& receive, int32_t n) {
    while (n > 0) {
        int32_t room = Ext::HowManyCanWrite(receive);
        if (room < 1) throw std::out_of_range(Ext::kWriteError);
        int32_t run = std::min(room, n);
        auto from = send.GetArrayPart();
        auto to = receive.GetArrayPart();
        int32_t r = Ext::GetReadPosition(send);
        int32_t w = Ext::GetWritePosition(receive);
        for (int32_t k = 0; k < run; ++k) {
            r = Ext::Advance(r, 1, from.capacity);
            w = Ext::Advance(w, 1, to.capacity);
            LuaArrAccess64::StoreSlot(to.Slot(w), LuaArrAccess64::LoadSlot(from.Slot(r)));
        }
        Ext::SetReadPosition(send, r);
        Ext::SetWritePosition(receive, w);
        n -= run;
    }
}

// Any other pair of views: slot by slot through their 64-bit integer access.
void CommitSlots(LuaArrAccess& send, LuaArrAccess& receive, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        if (Ext::HowManyCanWrite(receive) < 1) throw std::out_of_range(Ext::kWriteError);
        int32_t w = Ext::Advance(Ext::GetWritePosition(receive), 1, receive.GetArrayCapacity());
        int32_t r = Ext::Advance(Ext::GetReadPosition(send), 1, send.GetArrayCapacity());
        receive.SetLong(w, send.GetLong(r));
        Ext::SetReadPosition(send, r);
        Ext::SetWritePosition(receive, w);
    }
}

// The Lua 5.3 view, or null for any other kind (a type test, cheaper than a cast search).
[[gnu::always_inline]] inline LuaArrAccess64* AsLua53(LuaArrAccess* v) {
    return typeid(*v) == typeid(LuaArrAccess64) ? static_cast<LuaArrAccess64*>(v) : nullptr;
}

}  // namespace

void FightCSData::CommitData() {
    if (!send || !receive || send == receive) return;
    auto* s64 = AsLua53(send.get());
    auto* r64 = AsLua53(receive.get());
    bool raw = s64 && r64 && s64->TableRawPtr && r64->TableRawPtr && s64->TableRawPtr != r64->TableRawPtr;
    if (raw) {
        int32_t head = Ext::HeadSize.load(std::memory_order_relaxed);
        RingState from, to;
        if (head >= 2 && ReadRing(*s64, head, from) && ReadRing(*r64, head, to)) {
            if (CommitBlocks(from, to, head) > 0) throw std::out_of_range(Ext::kWriteError);
            return;
        }
    }
    int32_t n = Ext::HowManyCanRead(*send);
    if (n <= 0) return;
    if (raw)
        CommitRawSlots(*s64, *r64, n);
    else
        CommitSlots(*send, *receive, n);
}
