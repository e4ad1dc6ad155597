/*
 * Copies components one by one, reading the package's numbers through _floatValue and wrapping
 * engine floats in FP on the way back. Going from two components to three sets z to 0, and going
 * from three to two drops z. The functions are static and share no state.
 */
#pragma once
// Conversions between the package's vectors and the engine's float vectors.
#include "fight/quendal/QnVector.h"
#include "fight/quendal/QnVector2.h"
#include "platform/engine/MathTypes.h"

namespace Quendal {

class Utils {
public:
    static Engine::Vector2 ToEngineVector2(const QnVector2& v) { return {v.x._floatValue, v.y._floatValue}; }
    static Engine::Vector3 ToEngineVector3(const QnVector2& v) { return {v.x._floatValue, v.y._floatValue, 0.0f}; }
    static Engine::Vector2 ToEngineVector2(const QnVector& v) { return {v.x._floatValue, v.y._floatValue}; }
    static Engine::Vector3 ToEngineVector3(const QnVector& v) {
        return {v.x._floatValue, v.y._floatValue, v.z._floatValue};
    }
    static QnVector2 ToQnVector2(const Engine::Vector2& v) { return {FP(v.x), FP(v.y)}; }
    static QnVector2 ToQnVector2(const Engine::Vector3& v) { return {FP(v.x), FP(v.y)}; }
    static Engine::Vector3 Abs(const Engine::Vector3& v);
};

}  // namespace Quendal
