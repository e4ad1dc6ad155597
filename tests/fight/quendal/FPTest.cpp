/*
 * Checks the number type behind the fight's maths, which computes on a float but has a serialised
 * form, the value times 2^32 as a 64-bit integer. Much of its behaviour follows from that form:
 * comparisons truncate to it, so tiny floats count as zero, and out-of-range values saturate. The
 * vector tests build on the same rules, and the last test covers conversion to and from engine
 * vectors. Expected values are mostly compared through the raw float or the raw integer, because
 * the type's own equality would hide small differences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fight/quendal/FP.h"
#include "fight/quendal/QnMath.h"
#include "fight/quendal/QnVector2.h"

using Quendal::FP;
using Quendal::QnMath;
using Quendal::QnVector2;

TEST(FP, ArithmeticRules) {
    struct Case {
        const char* name;
        FP got;
        float expected;
    } cases[] = {
        {"5/0", FP(5) / FP(0), 2142823424.0f},
        {"-5/0", FP(-5) / FP(0), 2142823424.0f},
        {"0/0", FP(0) / FP(0), 0.0f},
        {"0/7", FP(0) / FP(7), 0.0f},
        {"1e-10/5", FP(1e-10f) / FP(5), 0.0f},
        {"1/1e-10", FP(1) / FP(1e-10f), 2142823424.0f},
        {"2e9+2e9", FP(2e9f) + FP(2e9f), 2142823424.0f},
        {"-2e9-2e9", FP(-2e9f) - FP(2e9f), -4e9f},
        {"-MinValue", -FP::MinValue, 2142823424.0f},
        {"FromRaw(2^32)", FP::FromRaw(4294967296LL), 1.0f},
        {"int64 2^32 as number", FP(int64_t{4294967296LL}), 4294967296.0f},
        {"Round(-2.5)", FP::Round(FP(-2.5f)), -2.0f},
        {"Round(2.5)", FP::Round(FP(2.5f)), 3.0f},
        {"Round(2.4)", FP::Round(FP(2.4f)), 2.0f},
        {"-7 % 3", FP(-7) % FP(3), -1.0f},
        {"Abs(-0.5)", FP::Abs(FP(-0.5f)), 0.5f},
        {"NormalizeAngle(540)", QnMath::NormalizeAngle(FP(540)), -180.0f},
        {"NormalizeAngle(-90)", QnMath::NormalizeAngle(FP(-90)), -90.0f},
        {"NormalizeAngle(180)", QnMath::NormalizeAngle(FP(180)), -180.0f},
        {"Repeat(-1, 360)", QnMath::Repeat(FP(-1), FP(360)), 359.0f},
    };
    for (auto& c : cases) EXPECT_EQ(c.got._floatValue, c.expected) << c.name;
}

TEST(FP, SerialisedFormSaturatesAndComparesTruncated) {
    EXPECT_EQ(FP(-1.5f).RawValue(), -6442450944LL);
    EXPECT_EQ(FP(1).ToString(), "4294967296");
    EXPECT_EQ(FP(-1.5f).AsInt(), -2);
    EXPECT_EQ(FP(-1.5f).AsLong(), -2);
    EXPECT_EQ(FP(std::numeric_limits<float>::infinity()).RawValue(), INT64_MAX);
    EXPECT_EQ(FP(-std::numeric_limits<float>::infinity()).RawValue(), INT64_MIN);
    EXPECT_EQ(FP(std::numeric_limits<float>::quiet_NaN()).RawValue(), 0);
    // 3e9 times 2^32 is about 1.29e19, above the int64 limit of about 9.22e18. MaxValue itself
    // still fits, so its raw value is exact.
    EXPECT_EQ(FP(3e9f).RawValue(), INT64_MAX);
    EXPECT_EQ(FP::MaxValue.RawValue(), 9203356527182741504LL);
    EXPECT_TRUE(FP(1e-10f) == 0);
    EXPECT_EQ(FP::Sign(FP(1e-10f)), 0);
    EXPECT_EQ(FP::Sign(FP(-3)), -1);
    // IsNaN goes by the serialised form, where the lowest int64 marks NaN. MinValue therefore
    // counts as NaN, while a real float NaN serialises to 0 and does not.
    EXPECT_TRUE(FP::IsNaN(FP::MinValue));
    EXPECT_TRUE(FP::IsNaN(FP(-3e9f)));  // every value at or below -2^31 saturates
    EXPECT_FALSE(FP::IsNaN(FP(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(FP::IsInfinity(FP::MaxValue));
    EXPECT_TRUE(FP(1) < FP(2));
    EXPECT_EQ(FP(2).CompareTo(FP(1)), 1);
    FP v;
    v._serializedValue(6442450944LL);
    EXPECT_EQ(v._floatValue, 1.5f);
    EXPECT_EQ(FP(1).GetHashCode(), 1);
    EXPECT_FLOAT_EQ(FP::Deg2Rad._floatValue, 0.0174532924f);
    EXPECT_FLOAT_EQ(FP::Rad2Deg._floatValue, 57.2957764f);
    EXPECT_FLOAT_EQ(FP::LutInterval._floatValue, 131071.094f);
    EXPECT_EQ(FP::EN3._floatValue, 0.001f);
    // A float above MaxValue given to the constructor is kept.
    EXPECT_EQ(FP(3e9f)._floatValue, 3e9f);
}

// The result passes through the 2^32 form on its way out. Nothing is lost here, as the lowest bit
// of 1/3 as a float is 2^-25, far coarser than 2^-32.
TEST(FP, OutParametersStoreThroughSerialisedValue) {
    FP r;
    QnMath::Repeat(FP(1.0f / 3.0f), FP(10), r);
    EXPECT_EQ(r.RawValue(), FP(1.0f / 3.0f).RawValue());
    FP len;
    QnVector2(FP(3), FP(4)).Length(len);
    EXPECT_EQ(len._floatValue, 5.0f);
}

TEST(QnVector2, Operations) {
    QnVector2 a(FP(3), FP(4));
    EXPECT_EQ(a.magnitude()._floatValue, 5.0f);
    EXPECT_EQ((a * QnVector2(FP(1), FP(2)))._floatValue, 11.0f);  // dot
    QnVector2 n = a.normalized();
    EXPECT_FLOAT_EQ(n.x._floatValue, 0.6f);
    EXPECT_EQ(QnVector2::Normalize(QnVector2::zero), QnVector2::zero);
    EXPECT_EQ(QnVector2::zero.ToString(), "(0.0, 0.0)");
    EXPECT_EQ(QnVector2(FP(1.26f), FP(-2)).ToString(), "(1.3, -2.0)");
    QnVector2 d = a / FP(0);
    EXPECT_EQ(d.x, FP::MaxValue);
    EXPECT_EQ((QnVector2::zero / FP(0)), QnVector2::zero);
    EXPECT_FLOAT_EQ(QnVector2::Angle(QnVector2::up)._floatValue, 90.0f);
    // Across the wrap at pi the angle is the short way round, signed by the order.
    EXPECT_FLOAT_EQ(QnVector2::Angle(QnVector2(FP(-1), FP(-0.01f)), QnVector2(FP(-1), FP(0.01f)))._floatValue,
                    -QnVector2::Angle(QnVector2(FP(-1), FP(0.01f)), QnVector2(FP(-1), FP(-0.01f)))._floatValue);
    // Both vectors lie about 0.573 degrees from the half turn, on opposite sides, so the short way
    // is 1.146 degrees and not 358.854.
    EXPECT_NEAR(QnVector2::Angle(QnVector2(FP(-1), FP(0.01f)), QnVector2(FP(-1), FP(-0.01f)))._floatValue, 1.146f,
                0.01f);
    QnVector2 r = QnVector2::Rotate(QnVector2::right, FP(90));
    EXPECT_NEAR(r.x._floatValue, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y._floatValue, 1.0f, 1e-6f);
    // The factor 2 is clamped to 1, so the result stops at the end point.
    EXPECT_EQ(QnVector2::Lerp(QnVector2::zero, QnVector2(FP(10), FP(10)), FP(2)), QnVector2(FP(10), FP(10)));
    EXPECT_EQ(QnVector2::ClampMagnitude(a, FP(1)).magnitude(), FP(1));
    // IsZero is wider than equality with zero: 1e-8 still has a raw value of about 42.
    EXPECT_TRUE(QnVector2(FP(1e-8f), FP(0)).IsZero());
    FP dir;
    QnVector2::DirAngle(QnVector2::zero, QnVector2::left, dir);
    EXPECT_FLOAT_EQ(dir._floatValue, 180.0f);
    QnVector2 s;
    // The raw values are divided by 2^32, giving 1 and -0.5.
    s.SetSerializedValue(4294967296LL, -2147483648LL);
    EXPECT_EQ(s, QnVector2(FP(1), FP(-0.5f)));
    EXPECT_EQ(s.ySerializedValue(), -2147483648LL);
}

#include "fight/quendal/Utils.h"

// Going to the engine sets z to 0, and coming back drops it, so the 5 is lost.
TEST(Utils, EngineVectorConversions) {
    QnVector2 v(FP(1.5f), FP(-2));
    Engine::Vector3 e = Quendal::Utils::ToEngineVector3(v);
    EXPECT_EQ(e.x, 1.5f);
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_EQ(Quendal::Utils::ToQnVector2(Engine::Vector3(3, 4, 5)), QnVector2(FP(3), FP(4)));
    Engine::Vector3 a = Quendal::Utils::Abs(Engine::Vector3(-1, 2, -3));
    EXPECT_EQ(a.z, 3.0f);
}
