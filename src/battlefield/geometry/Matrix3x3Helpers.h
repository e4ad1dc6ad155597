#pragma once
// Factories of 2D affine matrices.
#include "battlefield/geometry/Matrix3x3.h"

namespace Vantor::Algorithm {

class Matrix3x3Helpers {
public:
    // The identity with m02 = x, m12 = y.
    static Matrix3x3 CreateTranslation(float x, float y);
    static Matrix3x3 CreateTranslation(Engine::Vector2 translation) {
        return CreateTranslation(translation.x, translation.y);
    }
    // Counter-clockwise by the angle in radians.
    static Matrix3x3 CreateRotation(float radians);
    static Matrix3x3 CreateScale(Engine::Vector2 scale);
    // Rotation in degrees; the scale multiplies the rotation's rows (x the first, y the second).
    static Matrix3x3 CreateTRS(Engine::Vector2 translation, float rotation, Engine::Vector2 scale);
};

}  // namespace Vantor::Algorithm
