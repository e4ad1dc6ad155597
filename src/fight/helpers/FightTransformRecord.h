#pragma once
// One body pose of a transform batch: entity id (int32), then x, y, scale x, scale y and the
// angle in degrees (int64 serialised values), one ring slot each. A batch ends with one int32
// BatchEnd in the place of an entity id; the fight scripts write it after the frame's records.
#include <cstdint>

#include "core/sharedarray/LuaArrAccess.h"
#include "core/sharedarray/LuaArrAccessExtension.h"

struct FightTransformRecord {
    static constexpr int32_t BatchEnd = -1;
    static constexpr int32_t Slots = 6;

    int32_t entityId = 0;
    int64_t x = 0;
    int64_t y = 0;
    int64_t scaleX = 0;
    int64_t scaleY = 0;
    int64_t angle = 0;

    void Write(LuaArrAccess& ring) const {
        using Ext = LuaArrAccessExtension;
        Ext::WriteInt(ring, entityId);
        Ext::WriteLong(ring, x);
        Ext::WriteLong(ring, y);
        Ext::WriteLong(ring, scaleX);
        Ext::WriteLong(ring, scaleY);
        Ext::WriteLong(ring, angle);
    }
    static FightTransformRecord Read(LuaArrAccess& ring) {
        FightTransformRecord r;
        r.entityId = LuaArrAccessExtension::ReadInt(ring);
        r.ReadPose(ring);
        return r;
    }
    // Reads the next record of a batch into r; false (having read the terminator) at its end.
    static bool ReadNext(LuaArrAccess& ring, FightTransformRecord& r) {
        int32_t id = LuaArrAccessExtension::ReadInt(ring);
        if (id == BatchEnd) return false;
        r.entityId = id;
        r.ReadPose(ring);
        return true;
    }

private:
    void ReadPose(LuaArrAccess& ring) {
        using Ext = LuaArrAccessExtension;
        x = Ext::ReadLong(ring);
        y = Ext::ReadLong(ring);
        scaleX = Ext::ReadLong(ring);
        scaleY = Ext::ReadLong(ring);
        angle = Ext::ReadLong(ring);
    }
};
