#pragma once
// The distance query: in, an int32 count and that many int32 entity ids; out, one int32 per id,
// the distance in 1/10000 of the world unit (the distance as a float, times 10000 as a float,
// floored, saturating at the int32 limits), or NoBody when the id has no body.
#include <cmath>
#include <cstdint>

#include "core/sharedarray/LuaArrAccess.h"
#include "core/sharedarray/LuaArrAccessExtension.h"
#include "fight/quendal/QnVector2.h"

struct FightDistanceQuery {
    static constexpr int32_t NoBody = 2147483647;

    // The distance as float arithmetic gives it: the scalar's operators, without the clamp of
    // the squared distance at FP.MaxValue (which would cut distances above about 46290).
    static float Distance(const Quendal::QnVector2& a, const Quendal::QnVector2& b) {
        float dx = a.x._floatValue - b.x._floatValue, dy = a.y._floatValue - b.y._floatValue;
        return std::sqrt(dx * dx + dy * dy);
    }

    // floor(value * 10000) as an int32: saturating, NaN as 0.
    static int32_t ToUnits(float value) {
        float scaled = std::floor(value * 10000.0f);
        if (scaled != scaled) return 0;
        if (scaled >= 2147483648.0f) return INT32_MAX;
        if (scaled < -2147483648.0f) return INT32_MIN;
        return static_cast<int32_t>(scaled);
    }

    static int32_t ReadCount(LuaArrAccess& ring) { return LuaArrAccessExtension::ReadInt(ring); }
    static int32_t ReadId(LuaArrAccess& ring) { return LuaArrAccessExtension::ReadInt(ring); }
    static void WriteCount(LuaArrAccess& ring, int32_t count) { LuaArrAccessExtension::WriteInt(ring, count); }
    static void WriteId(LuaArrAccess& ring, int32_t id) { LuaArrAccessExtension::WriteInt(ring, id); }
    static void WriteDistance(LuaArrAccess& ring, int32_t units) { LuaArrAccessExtension::WriteInt(ring, units); }
    static int32_t ReadDistance(LuaArrAccess& ring) { return LuaArrAccessExtension::ReadInt(ring); }
};
