#include "fight/channels/FightCSData.h"

#include <algorithm>
#include <stdexcept>

#include "core/sharedarray/LuaArrAccess64.h"
#include "core/sharedarray/LuaArrAccessExtension.h"

using Ext = LuaArrAccessExtension;

namespace {

// Two Lua 5.3 tables: slots move as stored (value word and tag), in runs as long as the receive
// ring has room; each run's values are stored before the receive write position moves past them.
// The array parts are read once per run.
void CommitRaw(LuaArrAccess64& send, LuaArrAccess64& receive, int32_t n) {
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

}  // namespace

void FightCSData::CommitData() {
    if (!send || !receive || send == receive) return;
    int32_t n = Ext::HowManyCanRead(*send);
    if (n <= 0) return;
    auto* s64 = dynamic_cast<LuaArrAccess64*>(send.get());
    auto* r64 = dynamic_cast<LuaArrAccess64*>(receive.get());
    if (s64 && r64 && s64->TableRawPtr && r64->TableRawPtr && s64->TableRawPtr != r64->TableRawPtr)
        CommitRaw(*s64, *r64, n);
    else
        CommitSlots(*send, *receive, n);
}
