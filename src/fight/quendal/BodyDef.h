/*
 * Plain data for describing a body, with no behaviour of its own: a default-constructed def is
 * static, awake and active.
 */
#pragma once
// What a body is made with (angles in radians).
#include <any>

#include "fight/quendal/FP.h"
#include "fight/quendal/QnVector2.h"

namespace Quendal {

enum class BodyType { Static = 0, Kinematic = 1, Dynamic = 2 };

// Each value is a separate bit, so several fit in one int: IsAwake and IsActive together make 2 +
// 32 = 34.
enum class BodyFlags {
    Island = 1,
    IsAwake = 2,
    AutoSleep = 4,
    IsBullet = 8,
    FixedRotation = 16,
    IsActive = 32,
    Toi = 64,
    IsHover = 128,
};

struct BodyDef {
    bool Active = true;
    bool AllowSleep = true;
    FP Angle = FP::Zero;
    FP AngularDamping = FP::Zero;
    FP AngularVelocity = FP::Zero;
    bool Awake = true;
    Quendal::BodyType BodyType = Quendal::BodyType::Static;
    bool Bullet = false;
    bool FixedRotation = false;
    FP GravityScale = FP::One;
    FP LinearDamping = FP::Zero;
    QnVector2 LinearVelocity;
    QnVector2 Position;
    std::any UserData;
};

}  // namespace Quendal
