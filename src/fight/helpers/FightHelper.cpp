#include "fight/helpers/FightHelper.h"

#include <stdexcept>
#include <string>

#include "fight/helpers/FightDistanceQuery.h"
#include "fight/helpers/FightMotionRecord.h"
#include "fight/helpers/FightTransformRecord.h"
#include "fight/helpers/FightTransformRequest.h"
#include "fight/quendal/Physics2DWorldManager.h"

using Quendal::Body;
using Quendal::FP;
using Quendal::QnVector2;

namespace {

[[noreturn]] void ThrowNoBody(const char* query, int32_t entityId) {
    throw std::invalid_argument(std::string("FightHelper.") + query + ": entity " + std::to_string(entityId) +
                                " has no body");
}

int64_t AngleItem(const Body& body, int64_t requested) {
    return requested == FightTransformRequest::OwnAngle ? body.Angle().RawValue() : requested;
}

}  // namespace

std::shared_ptr<Body> FightHelper::FindBody(int32_t entityId) {
    auto m = Quendal::Physics2DWorldManager::instance.load();
    if (!m) return nullptr;
    auto it = m->bodyMap.find(entityId);
    return it == m->bodyMap.end() ? nullptr : it->second;
}

namespace {

// Reads one FightTransformRequest and hands each entry's body to write, in request order.
template <class Write>
void ForEachRequested(const char* query, LuaArrAccess& input, Write write) {
    int32_t count = FightTransformRequest::ReadCount(input);
    for (int32_t i = 0; i < count; ++i) {
        FightTransformRequest::Entry e = FightTransformRequest::ReadEntry(input);
        auto body = FightHelper::FindBody(e.entityId);
        if (!body) ThrowNoBody(query, e.entityId);
        write(e, *body);
    }
}

}  // namespace

void FightHelper::GetAllTransformData(LuaArrAccess& input, LuaArrAccess& output) {
    ForEachRequested("GetAllTransformData", input, [&](const FightTransformRequest::Entry& e, const Body& body) {
        QnVector2 pos = body.Position(), scale = body.Scale();
        FightTransformRecord r;
        r.entityId = e.entityId;
        r.x = pos.x.RawValue();
        r.y = pos.y.RawValue();
        r.scaleX = scale.x.RawValue();
        r.scaleY = scale.y.RawValue();
        r.angle = AngleItem(body, e.angle);
        r.Write(output);
    });
}

void FightHelper::GetAllTransformAndVelocityData(LuaArrAccess& input, LuaArrAccess& output) {
    ForEachRequested("GetAllTransformAndVelocityData", input,
                     [&](const FightTransformRequest::Entry& e, const Body& body) {
                         QnVector2 pos = body.Position(), velocity = body.LinearVelocity();
                         FightMotionRecord r;
                         r.entityId = e.entityId;
                         r.x = pos.x.RawValue();
                         r.y = pos.y.RawValue();
                         r.angle = AngleItem(body, e.angle);
                         r.velocityX = velocity.x.RawValue();
                         r.velocityY = velocity.y.RawValue();
                         r.Write(output);
                     });
}

bool FightHelper::GetDistance(int32_t entityId, LuaArrAccess& input, LuaArrAccess& output) {
    auto source = FindBody(entityId);
    if (!source) return false;
    QnVector2 from = source->Position();
    int32_t count = FightDistanceQuery::ReadCount(input);
    for (int32_t i = 0; i < count; ++i) {
        auto target = FindBody(FightDistanceQuery::ReadId(input));
        int32_t units = target ? FightDistanceQuery::ToUnits(FightDistanceQuery::Distance(from, target->Position()))
                               : FightDistanceQuery::NoBody;
        FightDistanceQuery::WriteDistance(output, units);
    }
    return true;
}

// ---- modifier totals

namespace {
inline float F(const GameModifier& m) { return m.Total().AsFloat(); }
}  // namespace

void FightHelper::GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, float& v1, float& v2) {
    v1 = F(gm1);
    v2 = F(gm2);
}

void FightHelper::GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, const GameModifier& gm3,
                                   const GameModifier& gm4, float& v1, float& v2, float& v3, float& v4) {
    GetPropertyValue(gm1, gm2, v1, v2);
    GetPropertyValue(gm3, gm4, v3, v4);
}

void FightHelper::GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, const GameModifier& gm3,
                                   const GameModifier& gm4, const GameModifier& gm5, float& v1, float& v2, float& v3,
                                   float& v4, float& v5) {
    GetPropertyValue(gm1, gm2, gm3, gm4, v1, v2, v3, v4);
    v5 = F(gm5);
}

void FightHelper::GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, const GameModifier& gm3,
                                   const GameModifier& gm4, const GameModifier& gm5, const GameModifier& gm6, float& v1,
                                   float& v2, float& v3, float& v4, float& v5, float& v6) {
    GetPropertyValue(gm1, gm2, gm3, gm4, v1, v2, v3, v4);
    GetPropertyValue(gm5, gm6, v5, v6);
}

void FightHelper::GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, const GameModifier& gm3,
                                   const GameModifier& gm4, const GameModifier& gm5, const GameModifier& gm6,
                                   const GameModifier& gm7, const GameModifier& gm8, const GameModifier& gm9,
                                   const GameModifier& gm10, const GameModifier& gm11, const GameModifier& gm12,
                                   const GameModifier& gm13, const GameModifier& gm14, const GameModifier& gm15,
                                   const GameModifier& gm16, float& v1, float& v2, float& v3, float& v4, float& v5,
                                   float& v6, float& v7, float& v8, float& v9, float& v10, float& v11, float& v12,
                                   float& v13, float& v14, float& v15, float& v16) {
    GetPropertyValue(gm1, gm2, gm3, gm4, v1, v2, v3, v4);
    GetPropertyValue(gm5, gm6, gm7, gm8, v5, v6, v7, v8);
    GetPropertyValue(gm9, gm10, gm11, gm12, v9, v10, v11, v12);
    GetPropertyValue(gm13, gm14, gm15, gm16, v13, v14, v15, v16);
}

void FightHelper::GetPropertyValue(const GameModifier& gm1, const GameModifier& gm2, const GameModifier& gm3,
                                   const GameModifier& gm4, FP fp1, FP fp2, int& v1, int& v2, int& v3, int& v4,
                                   int& v5, int& v6) {
    v1 = gm1.Total().AsInt();
    v2 = gm2.Total().AsInt();
    v3 = gm3.Total().AsInt();
    v4 = gm4.Total().AsInt();
    v5 = fp1.AsInt();
    v6 = fp2.AsInt();
}
