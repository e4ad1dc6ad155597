/*
 * Affine arithmetic on nine floats, where a product composes two transforms and Inverse undoes
 * one. The vector products read just the top two rows, so they agree with the full matrix product
 * while the bottom row is 0, 0, 1.
 */
#include "battlefield/geometry/Matrix3x3.h"

#include <stdexcept>
#include <vector>

#include "platform/engine/StringFormat.h"

namespace Vantor::Algorithm {

float Matrix3x3::GetDeterminant() const {
    return m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
}

Matrix3x3 Matrix3x3::Inverse() const {
    float det = GetDeterminant();
    if (det == 0) throw std::domain_error("Can't invert matrix with determinant 0");
    float k = 1 / det;
    // The minors are laid out already transposed, so no Transpose call is needed. For a scale of
    // (2, 2), det is 4, k is 0.25 and the new m00 is 2 * 0.25 = 0.5.
    return {(m11 * m22 - m12 * m21) * k, (m02 * m21 - m01 * m22) * k, (m01 * m12 - m02 * m11) * k,
            (m12 * m20 - m10 * m22) * k, (m00 * m22 - m02 * m20) * k, (m02 * m10 - m00 * m12) * k,
            (m10 * m21 - m11 * m20) * k, (m01 * m20 - m00 * m21) * k, (m00 * m11 - m01 * m10) * k};
}

Matrix3x3 Matrix3x3::Transpose() const { return {m00, m10, m20, m01, m11, m21, m02, m12, m22}; }

Engine::Vector2 Matrix3x3::MultiplyVector2(const Matrix3x3& m1, Engine::Vector2 v) {
    // The point has an implied third coordinate of 1, which is how m02 and m12 move it.
    return {m1.m00 * v.x + m1.m01 * v.y + m1.m02, m1.m10 * v.x + m1.m11 * v.y + m1.m12};
}

Engine::Vector3 Matrix3x3::MultiplyVector3(const Matrix3x3& m1, Engine::Vector3 v) {
    return {m1.m00 * v.x + m1.m01 * v.y + m1.m02, m1.m10 * v.x + m1.m11 * v.y + m1.m12, v.z};
}

Matrix3x3 Matrix3x3::MultiplyMatrix3x3(const Matrix3x3& a, const Matrix3x3& b) {
    // Order matters: (a * b) * v applies b first and then a.
    return {a.m00 * b.m00 + a.m01 * b.m10 + a.m02 * b.m20, a.m00 * b.m01 + a.m01 * b.m11 + a.m02 * b.m21,
            a.m00 * b.m02 + a.m01 * b.m12 + a.m02 * b.m22, a.m10 * b.m00 + a.m11 * b.m10 + a.m12 * b.m20,
            a.m10 * b.m01 + a.m11 * b.m11 + a.m12 * b.m21, a.m10 * b.m02 + a.m11 * b.m12 + a.m12 * b.m22,
            a.m20 * b.m00 + a.m21 * b.m10 + a.m22 * b.m20, a.m20 * b.m01 + a.m21 * b.m11 + a.m22 * b.m21,
            a.m20 * b.m02 + a.m21 * b.m12 + a.m22 * b.m22};
}

std::string Matrix3x3::ToString() const {
    // The determinant goes last as argument 9, though the format prints it first.
    std::vector<Engine::FormatArg> args{m00, m01, m02, m10, m11, m12, m20, m21, m22, GetDeterminant()};
    return Engine::CompositeFormat(
        "[Matrix3x3: det={9} m00={0}, m01={1}, m02={2}, m10={3}, m11={4}, m12={5}, m20={6}, m21={7}, m22={8}]",
        args);
}

}  // namespace Vantor::Algorithm
