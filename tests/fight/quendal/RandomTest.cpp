/*
 * Checks the seeded random generator first, then the vector, quaternion and matrix types. Raw
 * draws are compared with fixed sequences and with std::mt19937, ranged draws with their bounds
 * and their step of one thousandth. The static Range and value calls draw from the generator
 * stored in QnRandom::instance, so the range test stores a seeded one there before using them,
 * while New gives generators with a state of their own. The last test passes rotations between
 * Euler angles, quaternions and matrices and expects the forms to agree within rounding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "fight/quendal/QnMatrix.h"
#include "fight/quendal/QnQuaternion.h"
#include "fight/quendal/QnRandom.h"
#include "fight/quendal/QnVector.h"

using namespace Quendal;

TEST(QnRandom, PublishedSequences) {
    auto r = QnRandom::New(5489);
    EXPECT_EQ(r->GenRandInt32(), 3499211612u);
    EXPECT_EQ(r->GenRandInt32(), 581869302u);
    EXPECT_EQ(r->GenRandInt32(), 3890346734u);
    // Next is the raw draw shifted right by one bit, which keeps it non-negative: 3499211612 / 2 =
    // 1749605806.
    EXPECT_EQ(QnRandom::New(5489)->Next(), 1749605806);
    QnRandom unseeded(std::vector<int>{0x123, 0x234, 0x345, 0x456});
    for (uint32_t expected : {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u})
        EXPECT_EQ(unseeded.GenRandInt32(), expected);
    // The Mersenne Twister refills its 624-word state in blocks, so 2000 draws pass several
    // refills that the short lists above don't reach.
    std::mt19937 oracle(42);
    auto g = QnRandom::New(42);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(g->GenRandInt32(), oracle());
}

TEST(QnRandom, RangesAndDeterminism) {
    QnRandom::instance.store(QnRandom::New(7));
    // The copy has its own state at the same point of the sequence, so it shows below whether a
    // call on the shared generator used up a draw.
    QnRandom copy = *QnRandom::instance.load();
    EXPECT_EQ(QnRandom::Range(3, 3), 3);
    EXPECT_EQ(QnRandom::instance.load()->Next(), copy.Next());  // Range(3, 3) drew nothing
    for (int i = 0; i < 500; ++i) {
        int d = QnRandom::Range(1, 6);
        EXPECT_TRUE(d >= 1 && d <= 6);
        // With the bounds reversed both ends are left out: Range(10, 5) has to land in 6 to 9.
        int s = QnRandom::Range(10, 5);
        EXPECT_TRUE(s >= 6 && s <= 9);
        FP f = QnRandom::Range(0.5f, 1.5f);
        // Float ranges move in thousandths, so the value times 1000 must be nearly whole. The
        // upper limit of 1501 below allows one step above 1.5.
        double k = f._floatValue * 1000.0;
        EXPECT_NEAR(k, std::round(k), 1e-3);
        EXPECT_TRUE(std::round(k) >= 500 && std::round(k) <= 1501);
        FP u = QnRandom::value();
        EXPECT_TRUE(u >= FP(0) && u <= FP(1));
    }
    // Empty and overflowing ranges give sound results.
    EXPECT_EQ(QnRandom::Range(5, 4), 5);
    // The widest range does not collapse (its size does not fit 32 bits): draws spread over it.
    int64_t lowest = INT64_MAX, highest = INT64_MIN;
    for (int i = 0; i < 200; ++i) {
        // Held in 64 bits because the distance between two such draws can exceed what an int
        // holds.
        const int64_t wide = QnRandom::Range(INT32_MIN, INT32_MAX);
        lowest = std::min(lowest, wide);
        highest = std::max(highest, wide);
    }
    EXPECT_GT(highest - lowest, int64_t{1} << 30);
    int top = QnRandom::Range(INT32_MAX - 1, INT32_MAX);
    EXPECT_TRUE(top >= INT32_MAX - 1);
    // Integer, float and FP draws are interleaved, so both generators must also use up their state
    // alike across the three kinds of call.
    auto a = QnRandom::New(42), b = QnRandom::New(42);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a->Next(0, 100), b->Next(0, 100));
        ASSERT_EQ(a->Next(-2.5f, 2.5f), b->Next(-2.5f, 2.5f));
        ASSERT_EQ(a->NextFP(), b->NextFP());
    }
}

TEST(QnRandom, ScalarRangesScaleInSinglePrecision) {
    // 0.7f * 1000 is 700 in single precision (699.99998 in double, which truncated to 699 and
    // drew values below the minimum); likewise for other values not exact in binary.
    auto r = QnRandom::New(3);
    for (float v : {0.7f, 0.9f, 2.3f, 0.1f, 1.1f, -0.3f}) {
        SCOPED_TRACE(v);
        int k = static_cast<int>(v * 1000.0f);
        // Next(v, v) may give the step k or the one after it: 0.7 or 0.701 for 0.7f, and -0.3 or
        // -0.299 for -0.3f.
        FP lowest = FP(k) / FP(1000), highest = FP(k + 1) / FP(1000);
        EXPECT_EQ(lowest, FP(v));
        for (int i = 0; i < 200; ++i) {
            FP x = r->Next(v, v);
            EXPECT_TRUE(x == lowest || x == highest) << x._floatValue;
            EXPECT_GE(x, FP(v));
        }
    }
    EXPECT_EQ(r->Next(0.7f, 0.7f), FP(700) / FP(1000));
}

TEST(QnMath3D, VectorsAndRotations) {
    // A zero vector has no direction; normalizing it must give zero back, not a division by its
    // length.
    EXPECT_EQ(QnVector::Normalize(QnVector::zero), QnVector::zero);
    EXPECT_EQ(QnVector::Angle(QnVector::right, QnVector(FP(2), FP(0), FP(0))), FP(0));
    EXPECT_FLOAT_EQ(QnVector::Angle(QnVector::right, QnVector::left)._floatValue, 180.0f);
    EXPECT_EQ(QnVector::right % QnVector::up, QnVector::forward);
    QnQuaternion q = QnQuaternion::Euler(FP(0), FP(90), FP(0));
    EXPECT_NEAR(q.x._floatValue, 0.0f, 1e-6f);
    // A quaternion holds half the angle: 90 degrees about y gives sin 45 and cos 45, both about
    // 0.7071.
    EXPECT_NEAR(q.y._floatValue, std::sin(M_PI / 4), 1e-6f);
    EXPECT_NEAR(q.w._floatValue, std::cos(M_PI / 4), 1e-6f);
    QnVector e = QnQuaternion::Euler(FP(30), FP(40), FP(50)).eulerAngles();
    EXPECT_NEAR(e.x._floatValue, 30.0f, 1e-3f);
    EXPECT_NEAR(e.y._floatValue, 40.0f, 1e-3f);
    EXPECT_NEAR(e.z._floatValue, 50.0f, 1e-3f);
    // A rotation and its matrix move a vector alike.
    QnQuaternion r = QnQuaternion::Euler(FP(10), FP(20), FP(30));
    QnVector v(FP(1), FP(2), FP(3));
    QnVector byQ = r * v, byM = QnVector::Transform(v, QnMatrix::CreateFromQuaternion(r));
    EXPECT_NEAR(byQ.x._floatValue, byM.x._floatValue, 1e-5f);
    EXPECT_NEAR(byQ.z._floatValue, byM.z._floatValue, 1e-5f);
    QnQuaternion back = QnMatrix::CreateFromQuaternion(r).ToQuaternion();
    // A quaternion and its negative are the same rotation, so the way back through the matrix may
    // flip the sign; hence the absolute value.
    EXPECT_NEAR(std::fabs(QnQuaternion::Dot(back, r)._floatValue), 1.0f, 1e-5f);
    // Slerp of equal rotations and the angle between them are sound.
    QnQuaternion s = QnQuaternion::Slerp(r, r, FP(0.5f));
    EXPECT_NEAR(QnQuaternion::Dot(s, r)._floatValue, 1.0f, 1e-5f);
    // Near equal rotations, a dot product off by 1e-7 already means about 0.05 degrees, so this
    // tolerance is wide.
    EXPECT_NEAR(QnQuaternion::Angle(r, r)._floatValue, 0.0f, 0.1f);
    EXPECT_NEAR(QnQuaternion::Angle(QnQuaternion::identity, q)._floatValue, 90.0f, 1e-3f);
    QnMatrix m = QnMatrix::CreateFromYawPitchRoll(FP(0.3f), FP(0.2f), FP(0.1f));
    QnMatrix id = m * QnMatrix::Inverse(m);
    EXPECT_NEAR(id.M11._floatValue, 1.0f, 1e-5f);
    EXPECT_NEAR(id.M12._floatValue, 0.0f, 1e-5f);
    QnQuaternion look = QnQuaternion::LookRotation(QnVector::right);
    // LookRotation turns forward onto the given direction, so forward must come out as right, with
    // x = 1.
    QnVector f = look * QnVector::forward;
    EXPECT_NEAR(f.x._floatValue, 1.0f, 1e-5f);
}
