/*
 * Reads body state from the physics world into script rings, and turns modifier totals into plain
 * numbers. The two transform queries share one template: it parses the request, resolves each id
 * to a body and hands both to a lambda that emits the record, so the queries differ only in the
 * fields they put. The distance query has its own loop and goes item by item. Each batch query
 * loads the world manager once and holds it until it returns, because the body pointers it works
 * with are borrowed from that manager's map.
 */
#include "fight/helpers/FightHelper.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/sharedarray/LuaArrRingBatch.h"
#include "fight/helpers/FightDistanceQuery.h"
#include "fight/helpers/FightMotionRecord.h"
#include "fight/helpers/FightTransformRecord.h"
#include "fight/helpers/FightTransformRequest.h"
#include "fight/quendal/B2Convert.h"
#include "fight/quendal/Physics2DWorldManager.h"

using Quendal::Body;
using Quendal::FP;
using Quendal::QnVector2;

namespace {

// The query name goes into the message, as in "FightHelper.GetAllTransformData: entity 7 has no
// body". Since it does not return, callers may dereference the body right after their null check.
[[noreturn]] void ThrowNoBody(const char* query, int32_t entityId) {
    throw std::invalid_argument(std::string("FightHelper.") + query + ": entity " + std::to_string(entityId) +
                                " has no body");
}

// Body::Position, Angle and LinearVelocity read in line from the solver body (the batch reads
// call them for every body), falling back to the accessors for a body without one.
[[gnu::always_inline]] inline QnVector2 PositionOf(const Body& body) {
    const b2Body* b = body._solver();
    return b ? Quendal::detail::FromB2(b->GetPosition()) : body.Position();
}
[[gnu::always_inline]] inline QnVector2 VelocityOf(const Body& body) {
    const b2Body* b = body._solver();
    return b ? Quendal::detail::FromB2(b->GetLinearVelocity()) : body.LinearVelocity();
}
// An angle supplied by the request passes through unchanged, being a serialised value already. For
// OwnAngle the solver's radians are turned into degrees before the raw value is taken, so a solver
// angle of pi/2 is reported as about 90 degrees. The raw value -1 is thereby reserved and cannot
// be requested as an angle.
[[gnu::always_inline]] inline int64_t AngleItem(const Body& body, int64_t requested) {
    if (requested != FightTransformRequest::OwnAngle) return requested;
    const b2Body* b = body._solver();
    return (b ? FP(b->GetAngle()) * FP::Rad2Deg : body.Angle()).RawValue();
}

}  // namespace

// Returns its own shared reference, so the body stays alive for the caller even if the map drops
// it later. Lookup below only borrows. Without a manager the result is null, as for an unknown id.
std::shared_ptr<Body> FightHelper::FindBody(int32_t entityId) {
    auto m = Quendal::Physics2DWorldManager::instance.load();
    if (!m) return nullptr;
    const auto* body = m->bodyMap.Find(entityId);
    return body ? *body : nullptr;
}

namespace {

// The body of an entity id in the manager's bodyMap, or null.
[[gnu::always_inline]] inline const Body* Lookup(const Quendal::Physics2DWorldManager* m, int32_t entityId) {
    // With no manager every id counts as missing, so callers need a single null check for both
    // cases.
    const auto* body = m ? m->bodyMap.Find(entityId) : nullptr;
    return body ? body->get() : nullptr;
}

// Reads one FightTransformRequest and has fill write each entry's record through put(item)
// (`Slots` items, the entity id first), in request order.
//
// Bound Lua 5.3 rings holding the whole request and room for all its records are read and
// written in place, their positions stored once; any other rings go item by item through
// LuaArrAccessExtension, which raises the ring errors where they occur. Either way a missing
// body raises after the records before it, with its entry read.
template <int32_t Slots, class Fill>
void ForEachRequested(const char* query, LuaArrAccess& input, LuaArrAccess& output, Fill fill) {
    // Held for the whole call: m and the body pointers below do not own what they point to.
    auto manager = Quendal::Physics2DWorldManager::instance.load();
    const Quendal::Physics2DWorldManager* m = manager.get();
    LuaArrRingBatch in, out;
    // The in-place path needs two different tables, since each batch keeps its own positions until
    // its commit. At least one readable item is required before the count can be peeked.
    if (in.Open(input) && out.Open(output) && in.Table() != out.Table() && in.Readable() >= 1) {
        // Peeked rather than read: if the size check below fails, the item-by-item path must still
        // find the count in the ring.
        int32_t count = in.PeekInt();
        // 64-bit, so that the products below cannot overflow: 500,000,000 entries of 6 slots are
        // 3,000,000,000 items, beyond int32. A negative count is treated as no entries.
        int64_t entries = count > 0 ? count : 0;
        // A count of 3 needs 6 readable items after the count itself and, with 6 slots per record,
        // room for 18.
        if (in.Readable() - 1 >= 2 * entries && out.Writable() >= Slots * entries) {
            in.ReadInt();
            // In batches: the bodies of a batch are looked up and fetched from memory together,
            // so that their cache misses overlap.
            constexpr int32_t kBatch = 16;
            FightTransformRequest::Entry entries[kBatch];
            const Body* bodies[kBatch];
            // A count of 40 runs as batches of 16, 16 and 8. A count below 1 skips the loop, and
            // the commits after it still consume the count item.
            for (int32_t done = 0; done < count;) {
                int32_t n = std::min(kBatch, count - done), found = 0;
                // Stops at the first missing body, after reading both items of its entry. found is
                // then the number of usable bodies and also the index of the failing entry.
                for (; found < n; ++found) {
                    entries[found].entityId = in.ReadInt();
                    entries[found].angle = in.ReadLong();
                    bodies[found] = Lookup(m, entries[found].entityId);
                    if (!bodies[found]) break;
                    bodies[found]->_prefetchFields();
                }
                // A separate pass, so that the field prefetches of the whole batch are issued
                // before the first solver prefetch.
                for (int32_t k = 0; k < found; ++k) bodies[k]->_prefetchSolver();
                for (int32_t k = 0; k < found; ++k) {
                    // Without a run pointer the record goes out item by item. The lambda takes run
                    // by reference so that the position carries over from one item to the next.
                    if (uint8_t* run = out.WriteRun(Slots)) {
                        fill(entries[k], *bodies[k], [&run](int64_t x) __attribute__((always_inline)) { LuaArrRingBatch::Put(run, x); });
                    } else {
                        fill(entries[k], *bodies[k], [&out](int64_t x) __attribute__((always_inline)) { out.WriteLong(x); });
                    }
                }
                // Commits before throwing, or the finished records would be lost and the request
                // left unread. If the sixth entry of the first batch has no body, five records are
                // written and six entries are read.
                if (found < n) {
                    in.CommitRead();
                    out.CommitWrite();
                    ThrowNoBody(query, entries[found].entityId);
                }
                done += n;
            }
            in.CommitRead();
            out.CommitWrite();
            return;
        }
    }
    // Starts again from the count, as nothing has been consumed yet. There is no size check here,
    // so records written before a ring error stay in the output.
    int32_t count = FightTransformRequest::ReadCount(input);
    for (int32_t i = 0; i < count; ++i) {
        FightTransformRequest::Entry e = FightTransformRequest::ReadEntry(input);
        const Body* body = Lookup(m, e.entityId);
        if (!body) ThrowNoBody(query, e.entityId);
        // Counts the items of one record: the first is the entity id and is written as an int32,
        // the others as int64.
        int32_t item = 0;
        fill(e, *body, [&output, &item](int64_t x) {
            if (item++ == 0) LuaArrAccessExtension::WriteInt(output, static_cast<int32_t>(x));
            else LuaArrAccessExtension::WriteLong(output, x);
        });
    }
}

}  // namespace

// The order of the puts is the layout that FightTransformRecord::Read expects, and their number
// must equal Slots, because the in-place path reserves exactly that much per record.
void FightHelper::GetAllTransformData(LuaArrAccess& input, LuaArrAccess& output) {
    ForEachRequested<FightTransformRecord::Slots>(
        "GetAllTransformData", input, output,
        [](const FightTransformRequest::Entry& e, const Body& body, auto&& put) __attribute__((always_inline)) {
            put(e.entityId);
            QnVector2 pos = PositionOf(body);
            put(pos.x.RawValue());
            put(pos.y.RawValue());
            QnVector2 scale = body.Scale();
            put(scale.x.RawValue());
            put(scale.y.RawValue());
            put(AngleItem(body, e.angle));
        });
}

// Here the angle comes before the velocity and there is no scale. Both record types have six
// slots, so a reader using the wrong one would not be caught by the item count.
void FightHelper::GetAllTransformAndVelocityData(LuaArrAccess& input, LuaArrAccess& output) {
    ForEachRequested<FightMotionRecord::Slots>(
        "GetAllTransformAndVelocityData", input, output,
        [](const FightTransformRequest::Entry& e, const Body& body, auto&& put) __attribute__((always_inline)) {
            put(e.entityId);
            QnVector2 pos = PositionOf(body);
            put(pos.x.RawValue());
            put(pos.y.RawValue());
            put(AngleItem(body, e.angle));
            QnVector2 velocity = VelocityOf(body);
            put(velocity.x.RawValue());
            put(velocity.y.RawValue());
        });
}

bool FightHelper::GetDistance(int32_t entityId, LuaArrAccess& input, LuaArrAccess& output) {
    auto manager = Quendal::Physics2DWorldManager::instance.load();
    const Body* source = Lookup(manager.get(), entityId);
    if (!source) return false;
    // Read once, so all distances of the call start from the same point.
    QnVector2 from = source->Position();
    int32_t count = FightDistanceQuery::ReadCount(input);
    for (int32_t i = 0; i < count; ++i) {
        const Body* target = Lookup(manager.get(), FightDistanceQuery::ReadId(input));
        // Bodies at (0, 0) and (3, 4) are 5 apart and give 50000. A missing target does not stop
        // the query: it gets NoBody, which keeps the output aligned with the ids.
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

// Four groups of four: gm9 to v9, for instance, is handled by the third call. Each modifier must
// keep the position of its output.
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

// Converts straight from FP to int, without passing through float. The last two outputs come from
// plain values, not from modifiers.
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
