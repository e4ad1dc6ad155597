/*
 * Turns, moves and multiplies plane vectors with small value types and static functions that share
 * no state. A rotation is stored as its sine and cosine, so trigonometry runs when an angle is set
 * or read back, and turning a vector takes just products and sums. A transform turns a vector
 * first and translates it second. MulT on a transform goes the other way, subtracting the position
 * before turning back, which brings world coordinates into the local frame.
 */
#pragma once
// Rotation, transform and 2x2 matrix of the rigid-body core, and its math helpers.
#include "fight/quendal/FP.h"
#include "fight/quendal/QnVector2.h"

namespace Quendal {

struct Rot {
    FP s = FP::Zero, c = FP::One;
    Rot() = default;
    explicit Rot(FP angle) : s(FP::Sin(angle)), c(FP::Cos(angle)) {}
    void Set(FP angle) { s = FP::Sin(angle); c = FP::Cos(angle); }
    void SetIdentity() { s = FP::Zero; c = FP::One; }
    // Whole turns are lost: a rotation set with 2 pi reads back as about 0.
    FP GetAngle() const { return FP::Atan2(s, c); }
    QnVector2 GetXAxis() const { return {c, s}; }
    QnVector2 GetYAxis() const { return {-s, c}; }
};

struct Transform {
    QnVector2 p;
    Rot q;
    Transform() = default;
    Transform(const QnVector2& position, const Rot& rotation) : p(position), q(rotation) {}
    void Set(const QnVector2& position, FP angle) { p = position; q.Set(angle); }
    void SetIdentity() { p = QnVector2::zero; q.SetIdentity(); }
};

struct Mat22 {
    // These are the columns, not the rows: Mul(A, v) is ex * v.x + ey * v.y.
    QnVector2 ex{FP::One, FP::Zero}, ey{FP::Zero, FP::One};
    Mat22() = default;
    Mat22(const QnVector2& c1, const QnVector2& c2) : ex(c1), ey(c2) {}
    Mat22 GetInverse() const;
    QnVector2 Solve(const QnVector2& b) const;
};

class MathUtils {
public:
    static FP Cross(const QnVector2& a, const QnVector2& b) { return a.x * b.y - a.y * b.x; }
    // Argument order decides the direction: with s = 1, (1, 0) becomes (0, -1) here and (0, 1) in
    // the overload below.
    static QnVector2 Cross(const QnVector2& a, FP s) { return {s * a.y, -s * a.x}; }
    static QnVector2 Cross(FP s, const QnVector2& a) { return {-s * a.y, s * a.x}; }
    static QnVector2 Mul(const Mat22& A, const QnVector2& v) {
        return {A.ex.x * v.x + A.ey.x * v.y, A.ex.y * v.x + A.ey.y * v.y};
    }
    static QnVector2 MulT(const Mat22& A, const QnVector2& v) { return {v * A.ex, v * A.ey}; }
    static QnVector2 Mul(const Transform& T, const QnVector2& v) {
        return {(T.q.c * v.x - T.q.s * v.y) + T.p.x, (T.q.s * v.x + T.q.c * v.y) + T.p.y};
    }
    // Undoes Mul. With p = (1, 0) and a quarter turn, Mul takes (2, 0) to (1, 2), and this takes
    // (1, 2) back to (2, 0).
    static QnVector2 MulT(const Transform& T, const QnVector2& v) {
        FP px = v.x - T.p.x, py = v.y - T.p.y;
        return {T.q.c * px + T.q.s * py, -T.q.s * px + T.q.c * py};
    }
    static QnVector2 Mul(const Rot& q, const QnVector2& v) { return {q.c * v.x - q.s * v.y, q.s * v.x + q.c * v.y}; }
    static QnVector2 MulT(const Rot& q, const QnVector2& v) { return {q.c * v.x + q.s * v.y, -q.s * v.x + q.c * v.y}; }
    static Rot Mul(const Rot& q, const Rot& r);
    static Rot MulT(const Rot& q, const Rot& r);
    static Transform Mul(const Transform& A, const Transform& B);
    static Transform MulT(const Transform& A, const Transform& B);
    static QnVector2 Mul22(const Mat22& A, const QnVector2& v) { return Mul(A, v); }
    // Twice the signed area of the triangle (a, b, c).
    static FP Area(const QnVector2& a, const QnVector2& b, const QnVector2& c);
    static bool IsCollinear(const QnVector2& a, const QnVector2& b, const QnVector2& c, FP tolerance = FP::Zero);
    // Expects low <= high; low is tested first, so Clamp(5, 10, 0) gives 10.
    static FP Clamp(FP a, FP low, FP high) { return a < low ? low : (a > high ? high : a); }
    static QnVector2 Clamp(const QnVector2& a, const QnVector2& low, const QnVector2& high);
    // Radians from p1 to p2, in (-pi, pi].
    static FP VectorAngle(const QnVector2& p1, const QnVector2& p2);
    static bool FPEquals(FP value1, FP value2) { return FP::Abs(value1 - value2) <= Settings_Epsilon(); }
    static bool FPEquals(FP value1, FP value2, FP delta) { return FP::Abs(value1 - value2) <= delta; }
    static bool FPInRange(FP value, FP min, FP max) { return value >= min && value <= max; }
    // x & (x - 1) clears the lowest set bit: 8 & 7 is 0, but 12 & 11 is 8. Zero has no bit to
    // clear and is ruled out first.
    static bool IsPowerOfTwo(uint32_t x) { return x > 0 && (x & (x - 1)) == 0; }
    static uint32_t NextPowerOfTwo(uint32_t x);

private:
    static FP Settings_Epsilon() { return FP::Epsilon; }
};

}  // namespace Quendal
