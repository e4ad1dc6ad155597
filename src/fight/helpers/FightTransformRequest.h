#pragma once
// The request of the two transform queries, written by the fight scripts into a ring: an int32
// count, then per entry an int32 entity id and an int64 angle (a serialised value to report in
// place of the body's angle, or OwnAngle). One ring slot per item.
#include <cstdint>

#include "core/sharedarray/LuaArrAccess.h"
#include "core/sharedarray/LuaArrAccessExtension.h"

struct FightTransformRequest {
    // The angle item asking for the body's own angle.
    static constexpr int64_t OwnAngle = -1;

    struct Entry {
        int32_t entityId = 0;
        int64_t angle = OwnAngle;
    };

    static int32_t ReadCount(LuaArrAccess& ring) { return LuaArrAccessExtension::ReadInt(ring); }
    static Entry ReadEntry(LuaArrAccess& ring) {
        Entry e;
        e.entityId = LuaArrAccessExtension::ReadInt(ring);
        e.angle = LuaArrAccessExtension::ReadLong(ring);
        return e;
    }
    static void WriteCount(LuaArrAccess& ring, int32_t count) { LuaArrAccessExtension::WriteInt(ring, count); }
    static void WriteEntry(LuaArrAccess& ring, const Entry& e) {
        LuaArrAccessExtension::WriteInt(ring, e.entityId);
        LuaArrAccessExtension::WriteLong(ring, e.angle);
    }
};
