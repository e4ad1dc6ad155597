/*
 * Builds affine matrices for column vectors, with the translation in the last column and a bottom
 * row of 0, 0, 1.
 */
#include "battlefield/geometry/Matrix3x3Helpers.h"

#include <cmath>

namespace Vantor::Algorithm {

Matrix3x3 Matrix3x3Helpers::CreateTranslation(float x, float y) { return {1, 0, x, 0, 1, y, 0, 0, 1}; }

Matrix3x3 Matrix3x3Helpers::CreateRotation(float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c, -s, 0, s, c, 0, 0, 0, 1};
}

Matrix3x3 Matrix3x3Helpers::CreateScale(Engine::Vector2 scale) { return {scale.x, 0, 0, 0, scale.y, 0, 0, 0, 1}; }

Matrix3x3 Matrix3x3Helpers::CreateTRS(Engine::Vector2 translation, float rotation, Engine::Vector2 scale) {
    float r = rotation * 0.017453292f;
    float c = std::cos(r), s = std::sin(r);
    // The scale acts after the rotation: with 90 degrees and scale (2, 1), point (0, 1) turns to
    // (-1, 0) and then becomes (-2, 0).
    return {scale.x * c, -scale.x * s, translation.x, scale.y * s, scale.y * c, translation.y, 0, 0, 1};
}

}  // namespace Vantor::Algorithm
