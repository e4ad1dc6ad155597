#pragma once
// One body's motion: entity id (int32), then x, y, the angle in degrees, velocity x and
// velocity y (int64 serialised values), one ring slot each.
#include <cstdint>

#include "core/sharedarray/LuaArrAccess.h"
#include "core/sharedarray/LuaArrAccessExtension.h"

struct FightMotionRecord {
    static constexpr int32_t Slots = 6;

    int32_t entityId = 0;
    int64_t x = 0;
    int64_t y = 0;
    int64_t angle = 0;
    int64_t velocityX = 0;
    int64_t velocityY = 0;

    void Write(LuaArrAccess& ring) const {
        using Ext = LuaArrAccessExtension;
        Ext::WriteInt(ring, entityId);
        Ext::WriteLong(ring, x);
        Ext::WriteLong(ring, y);
        Ext::WriteLong(ring, angle);
        Ext::WriteLong(ring, velocityX);
        Ext::WriteLong(ring, velocityY);
    }
    static FightMotionRecord Read(LuaArrAccess& ring) {
        using Ext = LuaArrAccessExtension;
        FightMotionRecord r;
        r.entityId = Ext::ReadInt(ring);
        r.x = Ext::ReadLong(ring);
        r.y = Ext::ReadLong(ring);
        r.angle = Ext::ReadLong(ring);
        r.velocityX = Ext::ReadLong(ring);
        r.velocityY = Ext::ReadLong(ring);
        return r;
    }
};
