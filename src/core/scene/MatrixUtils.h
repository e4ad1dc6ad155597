#pragma once
// Reading a 4x4 transform matrix (elements m(row, column), points as column vectors) back into
// a scale, a position and a rotation.
#include "platform/engine/MathTypes.h"
#include "platform/engine/Transform.h"

class MatrixUtils {
public:
    // The lengths of the first three columns: the axis scales of a rotate-then-scale matrix,
    // whatever the rotation.
    static Engine::Vector3 GetScale(const Engine::Matrix4x4& m);
    // (m03, m13, m23).
    static Engine::Vector3 GetPostion(const Engine::Matrix4x4& m);
    // With u = column 1 and f = column 2: the identity when (f.x, f.y, |f.z|) is zero; else the
    // look rotation towards (f.x, f.y, |f.z|) with up (u.x, |u.y|, u.z), inverted when u.y < 0
    // or f.z < 0.
    static Engine::Quaternion GetRotation(const Engine::Matrix4x4& m);
    // True unless the triple product of the normalised first three rows is at least 0.
    static bool IsMirrored(const Engine::Matrix4x4& m);
    // Local scale = GetScale(m), then world rotation = GetRotation(m), then world position =
    // GetPostion(m).
    static void Matrix4x4(Engine::Transform& transform, const Engine::Matrix4x4& m);
};
