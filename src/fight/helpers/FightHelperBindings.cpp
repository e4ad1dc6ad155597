#include "fight/helpers/FightHelperBindings.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/sharedarray/SharedArrayBindings.h"
#include "fight/helpers/Accelerator.h"
#include "fight/helpers/BodyExtensions.h"
#include "fight/helpers/ChangeMotionHelper.h"
#include "fight/helpers/FightHelper.h"
#include "fight/modifiers/ModifierBindings.h"
#include "fight/modifiers/ModifierLua.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/QuendalLua.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using Quendal::Body;
using Quendal::FP;
using Quendal::Fixture;
using Quendal::QnVector2;
using BE = BodyExtensions;

namespace {


// User data set from a script keeps the script's own value, so the scripts read it back.
void KeepScriptValue(std::any& slot, lua_State* L, int index, const std::optional<std::string>& value) {
    if (value) slot = LuaRef(L, index);
    else slot.reset();
}

template <class T>
T& Require(T* p, const char* what) {
    if (!p) throw std::invalid_argument(std::string(what) + " is nil");
    return *p;
}

// ---- the body and fixture members, shared by the extended types and BodyExtensions

auto GetRect = [](const Body& b) {
    float x = 0, y = 0, w = 0, h = 0;
    BE::GetRect(b, x, y, w, h);
    return std::tuple(x, y, w, h);
};

auto UpdateBodyInfo = [](Body& b, int linearDamping, int angularDamping, int gravityScale, int mass,
                         std::optional<std::string> userData, lua_State* L) {
    BE::UpdateBodyInfo(b, linearDamping, angularDamping, gravityScale, mass, userData.value_or(std::string()));
    KeepScriptValue(b.UserData, L, 6, userData);
};

auto UpdateFixtureInfo = [](Fixture& f, bool isSensor, int x, int y, int scaleX, int scaleY, int rotation,
                            int friction, int bounciness, std::optional<std::string> userData, lua_State* L) {
    BE::UpdateFixtureInfo(f, isSensor, x, y, scaleX, scaleY, rotation, friction, bounciness,
                          userData.value_or(std::string()));
    KeepScriptValue(f.UserData, L, 10, userData);
};

auto UpdateDirectionFromTransform = [](Engine::Transform& to, const Engine::Transform& from,
                                       std::optional<bool> updateRotation) {
    BE::UpdateDirectionFromTransform(to, from, updateRotation.value_or(false));
};

template <class C>
void BodyMembers(C& c) {
    c.Method("GetLinearVelocity", &BE::GetLinearVelocity)
        .Method("GetTransformSerializedValue", &BE::GetTransformSerializedValue)
        .Method("GetTransformAndVelocity", &BE::GetTransformAndVelocity)
        .Method("GetTransformAndVelocityAndAngle", &BE::GetTransformAndVelocityAndAngle)
        .Method("GetTransformAndAngle", &BE::GetTransformAndAngle)
        .Method("GetGravityScale", &BE::GetGravityScale)
        .Method("IsFlipX", &BE::IsFlipX)
        .Method("GetRect", GetRect)
        .Method("UpdateBodyInfo", UpdateBodyInfo)
        .Method("UpdateBodyTransform", &BE::UpdateBodyTransform)
        .Method("CreateCircleFixture", &BE::CreateCircleFixture)
        .Method("CreatePolygonFixture", &BE::CreatePolygonFixture)
        .Method("SetGravityScale", &BE::SetGravityScale)
        .Method("SetBounciness", &BE::SetBounciness)
        .Method("UpdateFromTransform", &BE::UpdateFromTransform);
}

void RegisterBodyExtensions(LuaEnv& env) {
    // Members of the extended types. Body's own GetPosition and GetTransform stay its members
    // (an instance member wins over an extension of the same name).
    auto body = Class<Body>(env, "Quendal.Body");
    BodyMembers(body);
    Class<Fixture>(env, "Quendal.Fixture").Method("UpdateFixtureInfo", UpdateFixtureInfo);
    Class<Engine::Transform>(env, "Engine.Transform")
        .Method("UpdatePositionFromTransform", &BE::UpdatePositionFromTransform)
        .Method("UpdateRotationFromTransform", &BE::UpdateRotationFromTransform)
        .Method("UpdateScaleFromTransform", &BE::UpdateScaleFromTransform)
        .Method("UpdateDirectionFromTransform", UpdateDirectionFromTransform)
        .Method("UpdateRotationAndScaleFromTransform", &BE::UpdateRotationAndScaleFromTransform);

    // The same operations as statics of their own class, the object first.
    Class<BE>(env, "BodyExtensions")
        .Static("GetPosition", static_cast<void (*)(const Body&, QnVector2&)>(&BE::GetPosition))
        .Static("GetTransform", &BE::GetTransform)
        .Static("GetLinearVelocity", &BE::GetLinearVelocity)
        .Static("GetTransformSerializedValue", &BE::GetTransformSerializedValue)
        .Static("GetTransformAndVelocity", &BE::GetTransformAndVelocity)
        .Static("GetTransformAndVelocityAndAngle", &BE::GetTransformAndVelocityAndAngle)
        .Static("GetTransformAndAngle", &BE::GetTransformAndAngle)
        .Static("GetGravityScale", &BE::GetGravityScale)
        .Static("IsFlipX", &BE::IsFlipX)
        .Static("GetRect", GetRect)
        .Static("UpdateBodyInfo", UpdateBodyInfo)
        .Static("UpdateBodyTransform", &BE::UpdateBodyTransform)
        .Static("CreateCircleFixture", &BE::CreateCircleFixture)
        .Static("CreatePolygonFixture", &BE::CreatePolygonFixture)
        .Static("UpdateFixtureInfo", UpdateFixtureInfo)
        .Static("SetGravityScale", &BE::SetGravityScale)
        .Static("SetBounciness", &BE::SetBounciness)
        .Static("UpdateFromTransform", &BE::UpdateFromTransform)
        .Static("UpdatePositionFromTransform", &BE::UpdatePositionFromTransform)
        .Static("UpdateRotationFromTransform", &BE::UpdateRotationFromTransform)
        .Static("UpdateScaleFromTransform", &BE::UpdateScaleFromTransform)
        .Static("UpdateDirectionFromTransform", UpdateDirectionFromTransform)
        .Static("UpdateRotationAndScaleFromTransform", &BE::UpdateRotationAndScaleFromTransform);
}

void RegisterFightHelper(LuaEnv& env) {
    using GM = const GameModifier&;
    using F = float&;
    using I = int&;
    Class<FightHelper>(env, "FightHelper")
        .Static("GetAllTransformData", &FightHelper::GetAllTransformData)
        .Static("GetAllTransformAndVelocityData", &FightHelper::GetAllTransformAndVelocityData)
        .Static("GetDistance", &FightHelper::GetDistance)
        .Static("GetPropertyValue",
                static_cast<void (*)(GM, GM, F, F)>(&FightHelper::GetPropertyValue),
                static_cast<void (*)(GM, GM, GM, GM, F, F, F, F)>(&FightHelper::GetPropertyValue),
                static_cast<void (*)(GM, GM, GM, GM, GM, F, F, F, F, F)>(&FightHelper::GetPropertyValue),
                static_cast<void (*)(GM, GM, GM, GM, GM, GM, F, F, F, F, F, F)>(&FightHelper::GetPropertyValue),
                static_cast<void (*)(GM, GM, GM, GM, FP, FP, I, I, I, I, I, I)>(&FightHelper::GetPropertyValue),
                static_cast<void (*)(GM, GM, GM, GM, GM, GM, GM, GM, GM, GM, GM, GM, GM, GM, GM, GM, F, F, F, F, F,
                                     F, F, F, F, F, F, F, F, F, F, F)>(&FightHelper::GetPropertyValue));
}

void RegisterChangeMotionHelper(LuaEnv& env) {
    using H = ChangeMotionHelper;
    Class<H>(env, "ChangeMotionHelper")
        .StaticGetter("random", []() { return H::random.load(); })
        .Static("Init", [](std::shared_ptr<Quendal::QnRandom> tsRandom) { H::Init(std::move(tsRandom)); })
        .Static("Clear", &H::Clear)
        .Static("ChangeVelocity", &H::ChangeVelocity)
        .Static("GetVelocitySize", &H::GetVelocitySize)
        .Static("GetAngleForward_0", &H::GetAngleForward_0)
        .Static("GetAngleForward_1", &H::GetAngleForward_1)
        .Static("GetAngleForward_2", &H::GetAngleForward_2);
}

}  // namespace

void RegisterFightHelperBindings(LuaEnv& env) {
    Require(env, &RegisterSharedArrayBindings);
    Require(env, &RegisterQuendalBindings);
    Require(env, &RegisterModifierBindings);
    RegisterBodyExtensions(env);
    RegisterFightHelper(env);
    RegisterChangeMotionHelper(env);
    Class<Accelerator>(env, "Accelerator").Field("entityId", &Accelerator::entityId);
}
