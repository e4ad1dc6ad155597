#pragma once
// Batch queries of the fight scripts: many bodies of the fight's world read in one call and
// written as fixed records into a ring, and several modifier totals turned into numbers.
// Bodies are looked up by entity id in the bodyMap of Physics2DWorldManager::instance, which
// keeps a removed entity's body until the id is registered again: such a body reports its last
// pose. Runs on the thread that steps the world.
#include <cstdint>
#include <memory>

#include "core/sharedarray/LuaArrAccess.h"
#include "fight/modifiers/Modifier.h"
#include "fight/quendal/Body.h"

class FightHelper {
public:
    using FP = Quendal::FP;

    // Reads one FightTransformRequest from input and writes one FightTransformRecord per entry to
    // output. An entity id without a bodyMap entry throws std::invalid_argument, the records
    // before it kept.
    // Ring errors (a request running past its data, an output without room) are the ring's.
    static void GetAllTransformData(LuaArrAccess& input, LuaArrAccess& output);
    // The same request, one FightMotionRecord per entry.
    static void GetAllTransformAndVelocityData(LuaArrAccess& input, LuaArrAccess& output);
    // FightDistanceQuery from the body of entityId. False, with input left unread, when that id
    // has no body; else true (a count below 1 writes nothing). Distances are exact up to the
    // int32 saturation of the units (214748.3647 world units).
    static bool GetDistance(int32_t entityId, LuaArrAccess& input, LuaArrAccess& output);

    // The body of an entity id in the current manager's bodyMap (a removed one included), or
    // null when the id has no entry.
    static std::shared_ptr<Quendal::Body> FindBody(int32_t entityId);

    // Totals as floats.
    static void GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, float& v1, float& v2);
    static void GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, const GameModifier& gm3,
                                 const GameModifier& gm4, float& v1, float& v2, float& v3, float& v4);
    static void GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, const GameModifier& gm3,
                                 const GameModifier& gm4, const GameModifier& gm5, float& v1, float& v2, float& v3,
                                 float& v4, float& v5);
    static void GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, const GameModifier& gm3,
                                 const GameModifier& gm4, const GameModifier& gm5, const GameModifier& gm6, float& v1,
                                 float& v2, float& v3, float& v4, float& v5, float& v6);
    static void GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, const GameModifier& gm3,
                                 const GameModifier& gm4, const GameModifier& gm5, const GameModifier& gm6,
                                 const GameModifier& gm7, const GameModifier& gm8, const GameModifier& gm9,
                                 const GameModifier& gm10, const GameModifier& gm11, const GameModifier& gm12,
                                 const GameModifier& gm13, const GameModifier& gm14, const GameModifier& gm15,
                                 const GameModifier& gm16, float& v1, float& v2, float& v3, float& v4, float& v5,
                                 float& v6, float& v7, float& v8, float& v9, float& v10, float& v11, float& v12,
                                 float& v13, float& v14, float& v15, float& v16);
    // AsInt of the four totals, then of fp1 and fp2.
    static void GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, const GameModifier& gm3,
                                 const GameModifier& gm4, FP fp1, FP fp2, int& v1, int& v2, int& v3, int& v4, int& v5,
                                 int& v6);
};
