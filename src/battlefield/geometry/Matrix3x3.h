#pragma once
// A 3 x 3 matrix used as a 2D affine transform: element mRC is row R, column C, and a point
// (x, y) maps to (m00*x + m01*y + m02, m10*x + m11*y + m12).
#include <string>

#include "platform/engine/MathTypes.h"

namespace Vantor::Algorithm {

struct Matrix3x3 {
    float m00 = 0, m01 = 0, m02 = 0;
    float m10 = 0, m11 = 0, m12 = 0;
    float m20 = 0, m21 = 0, m22 = 0;

    Matrix3x3() = default;
    Matrix3x3(float m00_, float m01_, float m02_, float m10_, float m11_, float m12_, float m20_, float m21_,
              float m22_)
        : m00(m00_), m01(m01_), m02(m02_), m10(m10_), m11(m11_), m12(m12_), m20(m20_), m21(m21_), m22(m22_) {}
    Matrix3x3(const Matrix3x3&) = default;
    Matrix3x3& operator=(const Matrix3x3&) = default;

    static Matrix3x3 identity() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

    float GetDeterminant() const;
    // The adjugate over the determinant; a determinant of exactly 0 throws std::domain_error
    // "Can't invert matrix with determinant 0".
    Matrix3x3 Inverse() const;
    Matrix3x3 Transpose() const;

    static Engine::Vector2 MultiplyVector2(const Matrix3x3& m1, Engine::Vector2 inVector);
    // x and y as MultiplyVector2; z passed through.
    static Engine::Vector3 MultiplyVector3(const Matrix3x3& m1, Engine::Vector3 inVector);
    static Matrix3x3 MultiplyMatrix3x3(const Matrix3x3& m1, const Matrix3x3& m2);

    Matrix3x3 operator*(const Matrix3x3& o) const { return MultiplyMatrix3x3(*this, o); }
    Engine::Vector2 operator*(Engine::Vector2 v) const { return MultiplyVector2(*this, v); }
    Engine::Vector3 operator*(Engine::Vector3 v) const { return MultiplyVector3(*this, v); }

    std::string ToString() const;
};

}  // namespace Vantor::Algorithm
