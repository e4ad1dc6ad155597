/*
 * Exposes the fight helpers to Lua as classes with static functions, and the body helpers also as
 * members of the types they work on. Functions whose C++ signature suits scripts are bound by
 * pointer; small lambdas adapt the others by packing outputs into a tuple, filling in omitted
 * arguments or keeping a script's user data. One entry point registers the packages these bindings
 * build on and then each group in turn.
 */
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
    // The string only tells whether a value was given; what is stored is a reference to the Lua
    // argument at index. An omitted value empties the slot, so no earlier user data remains.
    if (value) slot = LuaRef(L, index);
    else slot.reset();
}

// ---- the body and fixture members, shared by the extended types and BodyExtensions

auto GetRect = [](const Body& b) {
    // Packs the four outputs of BE::GetRect into one tuple in the order x, y, width, height.
    float x = 0, y = 0, w = 0, h = 0;
    BE::GetRect(b, x, y, w, h);
    return std::tuple(x, y, w, h);
};

// The user data is argument 6 on the Lua stack: the body is 1 and the four integers are 2 to 5,
// while lua_State takes no script argument. Adding a parameter before it means changing that
// index.
auto UpdateBodyInfo = [](Body& b, int linearDamping, int angularDamping, int gravityScale, int mass,
                         std::optional<std::string> userData, lua_State* L) {
    // Runs before KeepScriptValue, so that the script's own value is what the slot holds at the
    // end. Omitted user data is passed on as an empty string.
    BE::UpdateBodyInfo(b, linearDamping, angularDamping, gravityScale, mass, userData.value_or(std::string()));
    KeepScriptValue(b.UserData, L, 6, userData);
};

// Works like UpdateBodyInfo, with the user data at index 10: the fixture is 1, isSensor is 2, and
// the seven integers from x to bounciness are 3 to 9.
auto UpdateFixtureInfo = [](Fixture& f, bool isSensor, int x, int y, int scaleX, int scaleY, int rotation,
                            int friction, int bounciness, std::optional<std::string> userData, lua_State* L) {
    BE::UpdateFixtureInfo(f, isSensor, x, y, scaleX, scaleY, rotation, friction, bounciness,
                          userData.value_or(std::string()));
    KeepScriptValue(f.UserData, L, 10, userData);
};

// The rotation flag may be left out by a script and then counts as false.
auto UpdateDirectionFromTransform = [](Engine::Transform& to, const Engine::Transform& from,
                                       std::optional<bool> updateRotation) {
    BE::UpdateDirectionFromTransform(to, from, updateRotation.value_or(false));
};

void RegisterBodyExtensions(LuaEnv& env) {
    // Members of the extended types, and statics of their own class with the object first.
    // Body's own GetPosition and GetTransform stay its members (an instance member wins over an
    // extension of the same name): those two are statics only.
    Extension<BE, Body>(env, "BodyExtensions", "Quendal.Body")
        .Member("GetLinearVelocity", &BE::GetLinearVelocity)
        .Member("GetTransformSerializedValue", &BE::GetTransformSerializedValue)
        .Member("GetTransformAndVelocity", &BE::GetTransformAndVelocity)
        .Member("GetTransformAndVelocityAndAngle", &BE::GetTransformAndVelocityAndAngle)
        .Member("GetTransformAndAngle", &BE::GetTransformAndAngle)
        .Member("GetGravityScale", &BE::GetGravityScale)
        .Member("IsFlipX", &BE::IsFlipX)
        .Member("GetRect", GetRect)
        .Member("UpdateBodyInfo", UpdateBodyInfo)
        .Member("UpdateBodyTransform", &BE::UpdateBodyTransform)
        .Member("CreateCircleFixture", &BE::CreateCircleFixture)
        .Member("CreatePolygonFixture", &BE::CreatePolygonFixture)
        .Member("SetGravityScale", &BE::SetGravityScale)
        .Member("SetBounciness", &BE::SetBounciness)
        .Member("UpdateFromTransform", &BE::UpdateFromTransform);
    Extension<BE, Fixture>(env, "BodyExtensions", "Quendal.Fixture").Member("UpdateFixtureInfo", UpdateFixtureInfo);
    // All these chains name the same BodyExtensions class, so functions for bodies, fixtures and
    // transforms share one set of names there and must not collide.
    Extension<BE, Engine::Transform>(env, "BodyExtensions", "Engine.Transform")
        .Member("UpdatePositionFromTransform", &BE::UpdatePositionFromTransform)
        .Member("UpdateRotationFromTransform", &BE::UpdateRotationFromTransform)
        .Member("UpdateScaleFromTransform", &BE::UpdateScaleFromTransform)
        .Member("UpdateDirectionFromTransform", UpdateDirectionFromTransform)
        .Member("UpdateRotationAndScaleFromTransform", &BE::UpdateRotationAndScaleFromTransform);
    // GetPosition is overloaded, so the cast selects the form that writes into a QnVector2.
    Class<BE>(env, "BodyExtensions")
        .Static("GetPosition", static_cast<void (*)(const Body&, QnVector2&)>(&BE::GetPosition))
        .Static("GetTransform", &BE::GetTransform);
}

// The casts name each GetPropertyValue overload by its full signature. The overload with six
// modifiers and the integer one both take 12 parameters; they differ in the fifth and sixth,
// modifiers in one and FP values in the other. FindBody is not bound here.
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

// The random getter loads the slot on each access, so a script sees the generator set by the
// latest Init, or the cleared slot after Clear, and not one captured at registration.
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

// The required packages come first, because the extensions attach to Quendal.Body and
// Quendal.Fixture, and the bound signatures use rings and modifiers.
void RegisterFightHelperBindings(LuaEnv& env) {
    Require(env, &RegisterSharedArrayBindings);
    Require(env, &RegisterQuendalBindings);
    Require(env, &RegisterModifierBindings);
    RegisterBodyExtensions(env);
    RegisterFightHelper(env);
    RegisterChangeMotionHelper(env);
    // Only the entity id is bound, with no constructor.
    Class<Accelerator>(env, "Accelerator").Field("entityId", &Accelerator::entityId);
}
