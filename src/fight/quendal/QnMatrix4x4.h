/*
 * Declares the matrix value type, its operators and its factory functions. The operators forward
 * to the static Multiply and Add, so the arithmetic is written once. Factories return new matrices
 * that are combined with operator*, and TransformPoint applies the result to a point.
 */
#pragma once
// 4 by 4 matrix over FP, row by row; vectors multiply as rows (v' = v M).
#include "fight/quendal/FP.h"
#include "fight/quendal/QnQuaternion.h"
#include "fight/quendal/QnVector.h"
#include "fight/quendal/QnVector4.h"

namespace Quendal {

struct QnMatrix4x4 {
    // The declaration order is part of the contract: indexed access counts fields from M11, and
    // its row and column start at 0 while these names start at 1.
    FP M11, M12, M13, M14;
    FP M21, M22, M23, M24;
    FP M31, M32, M33, M34;
    FP M41, M42, M43, M44;

    static const QnMatrix4x4 Identity, Zero;

    constexpr QnMatrix4x4() = default;

    FP Get(int row, int column) const;
    void Set(int row, int column, FP value);

    friend QnMatrix4x4 operator*(const QnMatrix4x4& a, const QnMatrix4x4& b) { return Multiply(a, b); }
    friend QnMatrix4x4 operator*(const QnMatrix4x4& a, FP s) { return Multiply(a, s); }
    friend QnMatrix4x4 operator+(const QnMatrix4x4& a, const QnMatrix4x4& b) { return Add(a, b); }
    friend QnMatrix4x4 operator-(const QnMatrix4x4& a, const QnMatrix4x4& b);
    friend bool operator==(const QnMatrix4x4& a, const QnMatrix4x4& b);
    // Defined through == so that the two can never disagree.
    friend bool operator!=(const QnMatrix4x4& a, const QnMatrix4x4& b) { return !(a == b); }

    static QnMatrix4x4 Multiply(const QnMatrix4x4& a, const QnMatrix4x4& b);
    static QnMatrix4x4 Multiply(const QnMatrix4x4& a, FP s);
    static QnMatrix4x4 Add(const QnMatrix4x4& a, const QnMatrix4x4& b);
    FP Determinant() const;
    FP Trace() const { return M11 + M22 + M33 + M44; }
    static QnMatrix4x4 Inverse(const QnMatrix4x4& m);
    // Works in place because Inverse returns a finished copy before the assignment; the same
    // nonzero determinant is required.
    void Invert() { *this = Inverse(*this); }
    static QnMatrix4x4 Transpose(const QnMatrix4x4& m);

    // Radians.
    static QnMatrix4x4 CreateRotationX(FP radians);
    static QnMatrix4x4 CreateRotationY(FP radians);
    static QnMatrix4x4 CreateRotationZ(FP radians);
    // Degrees.
    static QnMatrix4x4 AngleAxis(FP angle, const QnVector& axis);
    static QnMatrix4x4 Rotate(const QnQuaternion& q);
    static QnMatrix4x4 Translate(const QnVector& translation);
    static QnMatrix4x4 Scale(const QnVector& scale);
    // Scale, then rotation, then translation.
    static QnMatrix4x4 TRS(const QnVector& translation, const QnQuaternion& rotation, const QnVector& scale);
    static QnVector TransformPoint(const QnVector& point, const QnMatrix4x4& m);
};

// Defined outside the struct because the type is still incomplete inside its own body.
inline constexpr QnMatrix4x4 QnMatrix4x4::Zero{};

}  // namespace Quendal
