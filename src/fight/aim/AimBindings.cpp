/*
 * Makes the aim line, the point line and the bullet trail usable from Lua by binding their C++
 * members under script names. RegisterAimBindings is the entry: it first requires the bindings of
 * the scene, physics and Quendal types, then registers each class through its own helper. Plain
 * members are bound directly; lambdas step in where the C++ signature does not fit a script call,
 * as with reference parameters, default arguments and fixed-size arrays.
 */
#include "fight/aim/AimBindings.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "fight/aim/AimLineRenderer.h"
#include "fight/aim/MyLineRenderer.h"
#include "fight/aim/TrailBulletRenderer.h"
#include "fight/quendal/QuendalBindings.h"
#include "fight/quendal/QuendalLua.h"
#include "platform/lua/Binder.h"
#include "platform/lua/EngineSceneBindings.h"
#include "platform/lua/EngineSceneLua.h"
#include "platform/physics2d/Physics2DSceneBindings.h"

using namespace Engine::Lua;
using Engine::Vector2;
using Engine::Vector3;
using Vantor::AimLineRenderer;
using Vantor::MyLineRenderer;

namespace {

using V3s = std::vector<Vector3>;
using Pred = std::function<bool(int)>;

// filterPosArr, up, down and verts have getters that return copies and no setters: scripts can
// read them, but writing into the result leaves the component unchanged. That also keeps scripts
// from resizing filterPosArr, whose 300 entries the filter methods index without a size check.
// Play's step may be left out and then counts as 1, since a default argument is not part of a C++
// function's type; its two forms differ in the kind of renderer they feed.
void RegisterAimLine(LuaEnv& env) {
    using A = AimLineRenderer;
    Class<A>(env, "Vantor.AimLineRenderer")
        .Base<Engine::Behaviour>()
        .StaticGetter("MaxSteps", []() { return A::MaxSteps; })
        .Field("lines", &A::lines)
        .Field("myLine", &A::myLine)
        .Field("maxLength", &A::maxLength)
        .Field("stepTime", &A::stepTime)
        .Field("posArr", &A::posArr)
        .Field("posCount", &A::posCount)
        .Getter("filterPosArr", [](A& a) { return a.filterPosArr; })
        .Field("filterFunc", &A::filterFunc)
        .Field("mapWidth", &A::mapWidth)
        .Field("mapHeight", &A::mapHeight)
        .Field("_lastLinePosArr", &A::_lastLinePosArr)
        .Field("aimLineType", &A::aimLineType)
        .Field("interval", &A::interval)
        .Field("heightPixel", &A::heightPixel)
        .Field("aimLineCollistionSwitch", &A::aimLineCollistionSwitch)
        .Field("lineLength", &A::lineLength)
        .Getter("up", [](A& a) { return std::vector<Vector2>(a.up.begin(), a.up.end()); })
        .Getter("down", [](A& a) { return std::vector<Vector2>(a.down.begin(), a.down.end()); })
        .Getter("verts", [](A& a) { return std::vector<Quendal::QnVector2>(a.verts.begin(), a.verts.end()); })
        .Method("UpdateLine",
                [](A& a, Vector3 s, Vector3 v, float g, Ref<Vector3>& high, Ref<Vector3>& end) {
                    // high and end carry values in as well as out: high only rises from what the
                    // script passed, and both keep the z they came with. A script that passes high
                    // with y = 0 for a shot staying below 0 gets y = 0 back.
                    return a.UpdateLine(s, v, g, high.value, end.value);
                },
                [](A& a, Vector3 s, Vector3 v, float g, Pred f, Ref<Vector3>& high, Ref<Vector3>& end) {
                    return a.UpdateLine(s, v, g, f, high.value, end.value);
                })
        .Method("UpdateCameraLine",
                [](A& a, Vector3 s, Vector3 v, float g, Ref<Vector3>& high, Ref<Vector3>& end) {
                    return a.UpdateCameraLine(s, v, g, high.value, end.value);
                })
        .Method("isOutWorld", &A::isOutWorld)
        .Method("FilterAndSetAimLinePos", &A::FilterAndSetAimLinePos)
        .Method("FilterAndSetAimLinePosAutoScale", &A::FilterAndSetAimLinePosAutoScale)
        .Method("FilterAndSetAimLinePosAutoScale2", &A::FilterAndSetAimLinePosAutoScale2)
        .Method("RecordPosition", &A::RecordPosition)
        .Method("Play",
                [](A& a, Engine::LineRenderer& t, std::optional<int> step) { return a.Play(t, step.value_or(1)); },
                [](A& a, MyLineRenderer& t, std::optional<int> step) { return a.Play(t, step.value_or(1)); })
        .Method("UpdateCollider", &A::UpdateCollider)
        .Method("CauqulateUpDownPos", [](A&, Ref<Vector2>& up, Ref<Vector2>& down, Vector2 pos, Vector2 next,
                                         float height) { A::CauqulateUpDownPos(up.value, down.value, pos, next, height); });
    RegisterComponentType<A>(env);
}

void RegisterPointLine(LuaEnv& env) {
    using M = MyLineRenderer;
    Class<M>(env, "Vantor.MyLineRenderer")
        .Base<Engine::Behaviour>()
        .Field("positionCount", &M::positionCount)
        .Field("basePoint", &M::basePoint)
        .Field("points", &M::points)
        .Field("startScale", &M::startScale)
        .Field("endScale", &M::endScale)
        .Field("startColor", &M::startColor)
        .Field("endColor", &M::endColor)
        .Field("move", &M::move)
        .Field("moveSpeed", &M::moveSpeed)
        .Field("curPosArr", &M::curPosArr)
        .Field("tempScaleVec", &M::tempScaleVec)
        .Field("movedDis", &M::movedDis)
        .Method("SetPositions", &M::SetPositions)
        .Method("GetPositions", [](M& m, V3s posArr) {
            // posArr is the lambda's own parameter, so what GetPositions writes into it reaches
            // the script only through the return value.
            m.GetPositions(posArr);
            return posArr;
        })
        .Method("MovePoints", &M::MovePoints);
    RegisterComponentType<M>(env);
}

void RegisterTrail(LuaEnv& env) {
    using T = TrailBulletRenderer;
    // Copies the three path points into a vector, so scripts see a snapshot of the path. The
    // getters capture this helper by value because they outlive the function.
    auto path = [](const std::array<Vector3, 3>& p) { return V3s(p.begin(), p.end()); };
    Class<T>(env, "TrailBulletRenderer")
        .Base<Engine::Behaviour>()
        .Field("bornPos", &T::bornPos)
        .Field("targetPos", &T::targetPos)
        .Field("flashTrail", &T::flashTrail)
        .Field("flashTrail2", &T::flashTrail2)
        .Field("duration", &T::duration)
        .Field("amplitude", &T::amplitude)
        .Field("shakeStength", &T::shakeStength)
        .Field("mode", &T::mode)
        .Getter("pathPos", [path](T& t) { return path(t.pathPos); })
        .Getter("pathPos2", [path](T& t) { return path(t.pathPos2); })
        .Field("distance", &T::distance)
        .Field("pastTime", &T::pastTime)
        .Field("finish", &T::finish)
        .Field("interval", &T::interval)
        .Field("index", &T::index)
        .Field("curPos", &T::curPos)
        .Method("BulletDie", &T::BulletDie);
    RegisterComponentType<T>(env);
}

}  // namespace

void RegisterAimBindings(LuaEnv& env) {
    // These come before the classes below, which use their types: Engine::Behaviour as the base,
    // Engine::LineRenderer in Play, and Quendal::QnVector2 in verts.
    Require(env, &RegisterEngineSceneBindings);
    Require(env, &RegisterPhysics2DSceneBindings);
    Require(env, &RegisterQuendalBindings);
    RegisterPointLine(env);
    RegisterAimLine(env);
    RegisterTrail(env);
}
