/*
 * Drives the FightHelper queries from Lua and decodes what they write. A script fills a request
 * ring with a count and its entries, the query looks up each entity's body in the world manager
 * and appends fixed-size records to an output ring, and the C++ side reads these back as records
 * or item by item. Entity ids must be registered through Make before a query can find them. The
 * checks cover values, leftover items after errors, wrapped rings and saturation, since a caller
 * has to know how far both rings have advanced.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "HelperFixture.h"
#include "fight/helpers/FightDistanceQuery.h"
#include "fight/helpers/FightHelper.h"
#include "fight/helpers/FightMotionRecord.h"
#include "fight/helpers/FightTransformRecord.h"
#include "fight/helpers/FightTransformRequest.h"

using Ext = LuaArrAccessExtension;

namespace {

// 90 degrees as a raw fixed-point value: the low 32 bits are the fraction, so a whole number is
// shifted left by 32.
constexpr int64_t kRaw90 = 90LL << 32;

class FightHelperTest : public HelperFixture {};

TEST_F(FightHelperTest, TransformRecordsCrossTheChannelAndDecodeToTheBodyPoses) {
    auto a = Make(11, 1.5f, -2.25f, 30);
    auto b = Make(12, -100.125f, 40.0f);
    // The body is turned to -45 degrees while its request entry carries 0, so an angle of 0 in the
    // record can come from the request alone. SetPosAngleScale takes radians, hence Deg2Rad.
    b->SetPosAngleScale(b->Position(), FP(-45) * FP::Deg2Rad, QnVector2(FP(-1), FP(2.5f)));
    // Turned to 10 degrees, while its request entry asks for 90, so the two sources of the angle
    // can be told apart.
    auto c = Make(13, 0.001f, 7.0f, 10);
    // The request is a count followed by an int id and a long angle per entity. Records go to the
    // send ring, and they are read from the receive ring after CommitToMainThread. The -1 written
    // after the last record takes the place of an entity id and ends the ReadNext loop.
    env.DoString("s = FightCSDataSet() s.transformData.send = Ring(64) s.transformData.receive = Ring(64) "
                 "req = Ring(32) req:WriteInt(3) "
                 "req:WriteInt(11) req:WriteLong(-1) req:WriteInt(12) req:WriteLong(0) "
                 "req:WriteInt(13) req:WriteLong(" + std::to_string(kRaw90) + ") "
                 "FightHelper.GetAllTransformData(req, s.transformData.send) "
                 "s.transformData.send:WriteInt(-1) s:CommitToMainThread()");
    EXPECT_EQ(Lua("return req:HowManyCanRead()"), "0");

    auto ring = View("s.transformData.receive");
    std::vector<FightTransformRecord> got;
    FightTransformRecord r;
    while (FightTransformRecord::ReadNext(*ring, r)) got.push_back(r);
    EXPECT_EQ(Ext::HowManyCanRead(*ring), 0);  // the terminator was the last item
    ASSERT_EQ(got.size(), 3u);

    struct Want {
        std::shared_ptr<Body> body;
        int id;
    };
    Want want[] = {{a, 11}, {b, 12}, {c, 13}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& body = *want[i].body;
        EXPECT_EQ(got[i].entityId, want[i].id);
        // The tolerance grows with the coordinate because floats near 100 are much coarser than
        // those near 0.001; the 1e-9 keeps it above zero for a coordinate of 0.
        EXPECT_NEAR(Decode(got[i].x), body.Position().x.AsFloat(), 1e-6 * std::fabs(body.Position().x.AsFloat()) + 1e-9);
        EXPECT_NEAR(Decode(got[i].y), body.Position().y.AsFloat(), 1e-6 * std::fabs(body.Position().y.AsFloat()) + 1e-9);
        EXPECT_FLOAT_EQ(Decode(got[i].scaleX), body.Scale().x.AsFloat());
        EXPECT_FLOAT_EQ(Decode(got[i].scaleY), body.Scale().y.AsFloat());
    }
    EXPECT_NEAR(Decode(got[0].angle), 30.0f, 1e-4);  // -1: the body's own angle, in degrees
    EXPECT_EQ(got[1].angle, 0);                       // any other value is copied, 0 included
    EXPECT_EQ(got[2].angle, kRaw90);
    EXPECT_NEAR(Decode(got[1].scaleX), -1.0f, 1e-7);  // flipped
}

TEST_F(FightHelperTest, MotionRecordsCrossTheChannel) {
    auto a = Make(5, 2.0f, 3.0f, 60);
    a->LinearVelocity(QnVector2(FP(3), FP(-4.5f)));
    auto b = Make(6, -8.0f, 0.5f);
    b->LinearVelocity(QnVector2(FP(-0.25f), FP(0)));
    // The second entry's angle is the raw value 7, a tiny fraction of a degree, which shows that a
    // supplied angle is copied bit for bit without any conversion.
    env.DoString("s = FightCSDataSet() s.worldData.send = Ring(40) s.worldData.receive = Ring(40) "
                 "req = Ring(16) req:WriteInt(2) req:WriteInt(5) req:WriteLong(-1) req:WriteInt(6) req:WriteLong(7) "
                 "FightHelper.GetAllTransformAndVelocityData(req, s.worldData.send) s:CommitToMainThread()");
    auto ring = View("s.worldData.receive");
    // No terminator is written here, so the ring holds exactly the two records.
    EXPECT_EQ(Ext::HowManyCanRead(*ring), 2 * FightMotionRecord::Slots);
    auto r1 = FightMotionRecord::Read(*ring), r2 = FightMotionRecord::Read(*ring);
    EXPECT_EQ(r1.entityId, 5);
    EXPECT_FLOAT_EQ(Decode(r1.x), 2.0f);
    EXPECT_FLOAT_EQ(Decode(r1.y), 3.0f);
    EXPECT_NEAR(Decode(r1.angle), 60.0f, 1e-4);
    EXPECT_FLOAT_EQ(Decode(r1.velocityX), 3.0f);
    EXPECT_FLOAT_EQ(Decode(r1.velocityY), -4.5f);
    EXPECT_EQ(r2.entityId, 6);
    EXPECT_FLOAT_EQ(Decode(r2.x), -8.0f);
    EXPECT_EQ(r2.angle, 7);
    EXPECT_FLOAT_EQ(Decode(r2.velocityX), -0.25f);
    EXPECT_EQ(r2.velocityY, 0);
}

TEST_F(FightHelperTest, AnEmptyRequestReadsOnlyItsCount) {
    Make(1, 0, 0);
    for (const char* query : {"GetAllTransformData", "GetAllTransformAndVelocityData"}) {
        SCOPED_TRACE(query);
        // The 77 after the zero count stands where an entity id would be; it must still be in the
        // request afterwards.
        env.DoString(std::string("req = Ring(8) out = Ring(8) req:WriteInt(0) req:WriteInt(77) FightHelper.") + query +
                     "(req, out)");
        // The count is taken before ReadInt, because reading the 77 would lower it to 0.
        EXPECT_EQ(Lua("return req:HowManyCanRead() .. ' ' .. req:ReadInt() .. ' ' .. out:HowManyCanRead()"), "1 77 0");
    }
}

TEST_F(FightHelperTest, AnIdWithoutAnEntryRaisesAndKeepsTheRecordsBeforeIt) {
    Make(1, 0, 0);
    for (const char* query : {"GetAllTransformData", "GetAllTransformAndVelocityData"}) {
        SCOPED_TRACE(query);
        // The unknown id sits between two valid entries, so the failure point shows in both rings:
        // one record of six items is written, and one entry of two items is left unread.
        env.DoString("req = Ring(16) out = Ring(32) req:WriteInt(3) req:WriteInt(1) req:WriteLong(-1) "
                     "req:WriteInt(99) req:WriteLong(-1) req:WriteInt(1) req:WriteLong(-1)");
        EXPECT_EQ(Lua(std::string("return Err(FightHelper.") + query + ", req, out)"),
                  std::string("FightHelper.") + query + ": entity 99 has no body");
        // The first record stays written; the third entry is not read.
        EXPECT_EQ(Lua("return out:HowManyCanRead() .. ' ' .. out:ReadInt() .. ' ' .. req:HowManyCanRead()"), "6 1 2");
    }
    // Without a world manager no id has a body.
    env.DoString("Quendal.Physics2DWorldManager.instance = nil");
    env.DoString("req = Ring(8) out = Ring(16) req:WriteInt(1) req:WriteInt(1) req:WriteLong(-1)");
    EXPECT_EQ(Lua("return Err(FightHelper.GetAllTransformData, req, out)"),
              "FightHelper.GetAllTransformData: entity 1 has no body");
}

TEST_F(FightHelperTest, ARemovedEntityReportsTheLastPoseOfItsBody) {
    Make(1, 0, 0);
    auto gone = Make(2, 5, 5, 30);
    gone->LinearVelocity(QnVector2(FP(3), FP(0)));
    // One step with velocity and gravity moves the body away from where Make placed it, so the
    // values saved next are its last pose and not its starting pose.
    manager->UpdateStep();
    QnVector2 pos = gone->Position(), velocity = gone->LinearVelocity();
    FP angle = gone->Angle();
    manager->RemoveBody(gone);  // the manager still maps id 2 to the disposed body
    ASSERT_TRUE(gone->IsDisposed());
    ASSERT_EQ(manager->GetBody(2), gone);
    // The removed entity is asked for first and the live one second, to show that a disposed body
    // does not end the query.
    env.DoString("req = Ring(16) out = Ring(32) req:WriteInt(2) req:WriteInt(2) req:WriteLong(-1) "
                 "req:WriteInt(1) req:WriteLong(-1) FightHelper.GetAllTransformData(req, out)");
    auto out = View("out");
    auto r = FightTransformRecord::Read(*out);
    EXPECT_EQ(r.entityId, 2);
    // Raw values are compared exactly: the record must hold the very pose saved before the
    // removal.
    EXPECT_EQ(r.x, pos.x.RawValue());
    EXPECT_EQ(r.y, pos.y.RawValue());
    EXPECT_EQ(r.angle, angle.RawValue());
    EXPECT_EQ(FightTransformRecord::Read(*out).entityId, 1);
    env.DoString("req = Ring(16) out = Ring(32) req:WriteInt(1) req:WriteInt(2) req:WriteLong(-1) "
                 "FightHelper.GetAllTransformAndVelocityData(req, out)");
    auto m = FightMotionRecord::Read(*View("out"));
    EXPECT_EQ(m.x, pos.x.RawValue());
    EXPECT_EQ(m.velocityX, velocity.x.RawValue());

    // Removed inside a contact handler, during the step: the request after the step finds it.
    auto floor = Make(3, 0, -20, 0, false);
    // The floor is made without a fixture so that it can be turned static before it gets its wide
    // box. That box reaches 1 above its centre, so its top is at y = -19.
    floor->BodyType(Quendal::BodyType::Static);
    auto wide = std::make_shared<Quendal::PolygonShape>();
    wide->SetAsBox(FP(50), FP(1));
    floor->CreateFixture(wide, FP::One);
    // The unit box reaches 0.5 below its centre, to -18.9, so it starts 0.1 above the floor and
    // has to fall before a contact is reported.
    auto faller = Make(4, 0, -18.4f);
    // The handler removes body 4 while UpdateStep is still running, and the query follows once the
    // loop has ended.
    env.DoString("local m = Quendal.Physics2DWorldManager.instance "
                 "m.OnCollisionDetected:Add(function(name, a, b) "
                 "  if name == 'OnSyncedCollisionEnter' and a == 4 then m:RemoveBody(m:GetBody(4)) end end) "
                 "for i = 1, 20 do m:UpdateStep() end "
                 "req = Ring(8) out = Ring(16) req:WriteInt(1) req:WriteInt(4) req:WriteLong(-1) "
                 "FightHelper.GetAllTransformData(req, out)");
    // Proves that the contact happened within the 20 steps; without it the pose check below would
    // pass for a body that was never removed.
    ASSERT_TRUE(faller->IsDisposed());
    EXPECT_EQ(FightTransformRecord::Read(*View("out")).y, faller->Position().y.RawValue());
}

TEST_F(FightHelperTest, RingErrorsStopTheQueryAfterTheRecordsWritten) {
    Make(1, 0, 0);
    // The count runs past the request's data.
    env.DoString("req = Ring(8) out = Ring(32) req:WriteInt(2) req:WriteInt(1) req:WriteLong(-1)");
    EXPECT_EQ(Lua("return Err(FightHelper.GetAllTransformData, req, out)"), LuaArrAccessExtension::kReadError);
    EXPECT_EQ(Lua("return out:HowManyCanRead()"), "6");
    // The output has room for five items only.
    env.DoString("req = Ring(8) out = Ring(8) req:WriteInt(1) req:WriteInt(1) req:WriteLong(-1)");
    EXPECT_EQ(Lua("return Err(FightHelper.GetAllTransformAndVelocityData, req, out)"),
              LuaArrAccessExtension::kWriteError);
    // Views are required.
    EXPECT_NE(Lua("return Err(FightHelper.GetAllTransformData, nil, out)").find("bad argument #1"), std::string::npos);
}

// Records written in place (bound rings with room for the whole request) and item by item
// (any other ring) are the same, wherever the rings wrap.
TEST_F(FightHelperTest, RecordsAreTheSameWhereverTheRingsWrap) {
    std::vector<std::shared_ptr<Body>> bodies;
    for (int i = 0; i < 3; ++i) bodies.push_back(Make(21 + i, 1.5f * static_cast<float>(i), -2.0f, 10.0f * static_cast<float>(i)));
    struct Case {
        const char* name;
        const char* setup;  // makes req (a three-entry request) and out
        const char* output;  // the ring the records are read from
    };
    // The request takes 7 items, which exactly fill Ring(10), and the output takes 18. Starting at
    // position 20 of Ring(24) leaves four slots before the end, so the first record is split
    // there. Ring(18) takes 15 items, so the third record is cut after three.
    const Case cases[] = {
        {"plain rings", "req = Ring(16) out = Ring(32)", "out"},
        {"the output wraps inside a record", "req = Ring(16) out = Ring(24) out:SetReadPosition(20) out:SetWritePosition(20)",
         "out"},
        {"the request wraps", "req = Ring(10) req:SetReadPosition(6) req:SetWritePosition(6) out = Ring(32)", "out"},
        {"the output has no room for all: item by item", "req = Ring(16) out = Ring(18)", "out"},
        {"one ring for both: item by item", "req = Ring(40) out = req", "req"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last entry carries the raw angle 5 where the others ask for the body's own angle.
        env.DoString(std::string(c.setup) +
                     " req:WriteInt(3) req:WriteInt(21) req:WriteLong(-1) req:WriteInt(22) req:WriteLong(-1) "
                     "req:WriteInt(23) req:WriteLong(5)");
        std::string error = Lua("return Err(FightHelper.GetAllTransformData, req, out)");
        auto ring = View(c.output);
        if (std::string(c.name).find("no room") != std::string::npos) {
            EXPECT_EQ(error, LuaArrAccessExtension::kWriteError);
            EXPECT_EQ(Ext::HowManyCanRead(*ring), 15);  // two records and what fit of the third
        } else {
            EXPECT_EQ(error, "ok");
            EXPECT_EQ(Ext::HowManyCanRead(*ring), 3 * FightTransformRecord::Slots);
        }
        bool oneRing = std::string(c.output) == "req";
        // The request is used up even when the output is too small, because the third entry is
        // read before its record is written. With one ring for both, the 18 items left are the
        // records, which were appended behind the request.
        EXPECT_EQ(Lua("return req:HowManyCanRead()"), oneRing ? "18" : "0");  // the request is read
        // Two records are compared in full, since in the case without room the third is
        // incomplete. Its id is still there and is checked after the loop.
        for (int i = 0; i < 2; ++i) {
            auto r = FightTransformRecord::Read(*ring);
            const Body& body = *bodies[static_cast<size_t>(i)];
            EXPECT_EQ(r.entityId, 21 + i);
            EXPECT_EQ(r.x, body.Position().x.RawValue());
            EXPECT_EQ(r.y, body.Position().y.RawValue());
            EXPECT_EQ(r.scaleX, body.Scale().x.RawValue());
            EXPECT_EQ(r.scaleY, body.Scale().y.RawValue());
            EXPECT_EQ(r.angle, body.Angle().RawValue());
        }
        EXPECT_EQ(Ext::ReadInt(*ring), 23);
    }
}

// A missing body after more entries than the in-place path looks up at once: every record
// before it is written, the request read up to and including its entry.
TEST_F(FightHelperTest, AMissingBodyLateInALongRequestKeepsEveryRecordBeforeIt) {
    for (int id = 1; id <= 30; ++id) Make(id, static_cast<float>(id), 0);
    std::string request = "req = Ring(80) out = Ring(200) req:WriteInt(25)";
    // Entry 20 of 25 names the unknown id 99, which leaves 19 good entries before it and 5 unread
    // ones after it.
    for (int i = 1; i <= 25; ++i) request += " req:WriteInt(" + std::to_string(i == 20 ? 99 : i) + ") req:WriteLong(-1)";
    for (const char* query : {"GetAllTransformData", "GetAllTransformAndVelocityData"}) {
        SCOPED_TRACE(query);
        env.DoString(request);
        EXPECT_EQ(Lua(std::string("return Err(FightHelper.") + query + ", req, out)"),
                  std::string("FightHelper.") + query + ": entity 99 has no body");
        // 19 records of six items make 114 written, and 5 entries of two items make 10 unread.
        EXPECT_EQ(Lua("return out:HowManyCanRead() .. ' ' .. req:HowManyCanRead()"),
                  std::to_string(19 * 6) + " " + std::to_string(5 * 2));
        auto out = View("out");
        for (int i = 1; i <= 19; ++i) {
            int32_t id = Ext::ReadInt(*out);
            ASSERT_EQ(id, i);
            EXPECT_FLOAT_EQ(Decode(Ext::ReadLong(*out)), static_cast<float>(i));
            // Skips the four longs that follow the id and x, so that the next pass starts on a
            // record's id.
            for (int k = 0; k < 4; ++k) Ext::ReadLong(*out);
        }
    }
}

TEST_F(FightHelperTest, SerialisedItemsSaturate) {
    // A raw value is the number times 2^32 in an int64, so the range ends at 2^31, about 2.147e9;
    // 3e9 lies beyond it on either side. 1e-12 times 2^32 is about 0.004 and becomes 0.
    Make(1, 3e9f, 0, 0, false);
    Make(2, -3e9f, 1e-12f, 0, false);
    env.DoString("req = Ring(16) out = Ring(32) req:WriteInt(2) req:WriteInt(1) req:WriteLong(-1) "
                 "req:WriteInt(2) req:WriteLong(-1) FightHelper.GetAllTransformData(req, out)");
    auto out = View("out");
    auto r1 = FightTransformRecord::Read(*out), r2 = FightTransformRecord::Read(*out);
    EXPECT_EQ(r1.x, INT64_MAX);
    EXPECT_EQ(r2.x, INT64_MIN);
    EXPECT_EQ(r2.y, 0);  // below 2^-32: truncated toward zero
}

TEST_F(FightHelperTest, DistancesAreFlooredInTenThousandthsAndUnknownTargetsAreTheLargestInt) {
    Make(1, 0, 0);
    Make(2, 1.23456f, 0);
    Make(3, 0, -2.5f);
    auto gone = Make(4, 1, 1);
    manager->RemoveBody(gone);  // still in bodyMap: its last position counts
    // Exact beyond sqrt(FP.MaxValue) = 46290.64 (where a clamped squared distance would stop),
    // up to the int32 saturation of the units at 214748.3647.
    Make(5, 100000.0f, 0, 0, false);
    Make(6, 0, 200000.0f, 0, false);
    Make(7, 300000.0f, 0, 0, false);
    // A distance request is a count and plain ids, with no angles. The answers keep the request's
    // order, one int each, and the source itself may be asked for and gives 0.
    env.DoString("q = Ring(16) out = Ring(16) q:WriteInt(8) "
                 "for _, id in ipairs({2, 3, 99, 4, 5, 6, 7, 1}) do q:WriteInt(id) end");
    // The result is true although id 99 is unknown: an unknown target is reported in its own slot
    // and does not stop the query.
    EXPECT_EQ(Lua("return tostring(FightHelper.GetDistance(1, q, out)) .. ' ' .. q:HowManyCanRead()"), "true 0");
    // Position (1, 1) gives 1.41421, hence 14142. Id 99 and the body at 300000 both yield
    // 2147483647, so a reader cannot tell an unknown target from one that is too far away.
    EXPECT_EQ(Lua("local t = {} while out:HowManyCanRead() > 0 do t[#t + 1] = out:ReadInt() end "
                  "return table.concat(t, ',')"),
              "12345,25000,2147483647,14142,1000000000,2000000000,2147483647,0");

    // A source without a body: false, the request left unread.
    for (int source : {99}) {
        SCOPED_TRACE(source);
        env.DoString("q = Ring(8) out = Ring(8) q:WriteInt(1) q:WriteInt(2)");
        // The source is looked up before anything is read: the count and the id are both still
        // there and the read position has not moved from 2.
        EXPECT_EQ(Lua("return tostring(FightHelper.GetDistance(" + std::to_string(source) +
                      ", q, out)) .. ' ' .. q:HowManyCanRead() .. ' ' .. q:GetReadPosition() .. ' ' .. "
                      "out:HowManyCanRead()"),
                  "false 2 2 0");
    }
    // A count below 1 writes nothing.
    for (int count : {0, -3}) {
        SCOPED_TRACE(count);
        // Unlike the case of a missing source, the count is consumed here and the call returns
        // true.
        env.DoString("q = Ring(8) out = Ring(8) q:WriteInt(" + std::to_string(count) + ")");
        EXPECT_EQ(Lua("return tostring(FightHelper.GetDistance(1, q, out)) .. ' ' .. q:HowManyCanRead() .. ' ' .. "
                      "out:HowManyCanRead()"),
                  "true 0 0");
    }
}

TEST(FightDistanceQueryUnits, FloorAndSaturate) {
    struct Case {
        float value;
        int32_t units;
    };
    // Flooring differs from truncation below zero: -0.00001 is -0.1 units and gives -1, not 0.
    // 214748.36 lies just under the limit of 214748.3647, yet its product with 10000 rounds up to
    // 2^31 in float arithmetic and saturates. NaN gives 0.
    Case cases[] = {
        {1.23456f, 12345},      {0.99999f, 9999},        {-0.00001f, -1},
        {0.0f, 0},              {214748.36f, INT32_MAX}, {3e5f, INT32_MAX},
        {-3e5f, INT32_MIN},     {std::numeric_limits<float>::infinity(), INT32_MAX},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FightDistanceQuery::ToUnits(c.value), c.units) << c.value;
}

TEST_F(FightHelperTest, GetPropertyValueTurnsTotalsIntoNumbers) {
    // Modifier i totals i * 1.5, so a result in the wrong position shows at once. Values joins the
    // results with %g, which drops trailing zeros.
    env.DoString("m = {} for i = 1, 16 do m[i] = GameModifier(i * 1.5) end "
                 "function Values(...) local t = {...} for i = 1, #t do t[i] = string.format('%g', t[i]) end "
                 "return table.concat(t, ',') end");
    struct Case {
        int n;
        const char* want;
    };
    // The argument counts tried here each return one number per modifier, in argument order, with
    // fractions kept.
    Case cases[] = {
        {2, "1.5,3"},
        {4, "1.5,3,4.5,6"},
        {5, "1.5,3,4.5,6,7.5"},
        {6, "1.5,3,4.5,6,7.5,9"},
        {16, "1.5,3,4.5,6,7.5,9,10.5,12,13.5,15,16.5,18,19.5,21,22.5,24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Lua("return Values(FightHelper.GetPropertyValue(table.unpack(m, 1, " + std::to_string(c.n) + ")))"),
                  c.want);
    }
    // Four totals and two scalars as integers (floors); the scalars may be numbers or FP.
    EXPECT_EQ(Lua("local g = {GameModifier(1.5), GameModifier(-2.5), GameModifier(3.99), GameModifier(7)} "
                  "local r = {FightHelper.GetPropertyValue(g[1], g[2], g[3], g[4], 2.75, Quendal.FP(-0.5))} "
                  "return table.concat(r, ',') .. ' ' .. math.type(r[1])"),
              "1,-3,3,7,2,-1 integer");
    // Three modifiers match none of the accepted argument lists, so the call raises an error and
    // does not return a partial result.
    EXPECT_EQ(Lua("return Err(FightHelper.GetPropertyValue, m[1], m[2], m[3])"),
              "invalid arguments to FightHelper.GetPropertyValue");
}

}  // namespace
