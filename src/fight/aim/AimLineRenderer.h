#pragma once
// Previews a shot: integrates its flight from a start point, a velocity and a gravity into a
// polyline of bounded length, cut where it leaves the map (and, for the camera's look-ahead, where
// it meets ground), hands the points to the line renderers (or to a MyLineRenderer), records and
// replays lines, and builds the band polygon around the line. Main thread.
//
// Bounds: an integration takes at most MaxSteps steps (a shot with no speed and no gravity makes
// no progress); the resampled lines hold at most 300 points; replay never shows more points than
// were recorded; UpdateCollider refuses an interval of 0 or less.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "fight/aim/MyLineRenderer.h"
#include "fight/quendal/QnVector2.h"
#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Renderer.h"
#include "platform/physics2d/PhysicsWorld2D.h"

namespace Vantor {

class AimLineRenderer : public Engine::Behaviour {
public:
    static constexpr int MaxSteps = 10000;
    static constexpr int FilterCapacity = 300;

    std::vector<std::shared_ptr<Engine::LineRenderer>> lines;
    std::shared_ptr<MyLineRenderer> myLine;
    int maxLength = 10;
    float stepTime = 0.02f;
    std::vector<Engine::Vector3> posArr = std::vector<Engine::Vector3>(300);
    int posCount = 0;
    std::vector<Engine::Vector3> filterPosArr = std::vector<Engine::Vector3>(FilterCapacity);
    std::function<bool(int)> filterFunc;
    float mapWidth = 0, mapHeight = 0;
    std::vector<Engine::Vector3> _lastLinePosArr;
    int aimLineType = 1;
    int interval = 4;
    float heightPixel = 1;
    bool aimLineCollistionSwitch = false;
    float lineLength = 0;
    std::array<Engine::Vector2, 16> up{}, down{};
    std::array<Quendal::QnVector2, 32> verts{};

    void Awake() override;

    int UpdateLine(Engine::Vector3 startPos, Engine::Vector3 velocity, float g, Engine::Vector3& highestPos,
                   Engine::Vector3& endPos);
    int UpdateLine(Engine::Vector3 startPos, Engine::Vector3 velocity, float g, const std::function<bool(int)>& func,
                   Engine::Vector3& highestPos, Engine::Vector3& endPos);
    // Also stopped by the engine's colliders on the layers "Land" and "CameraBlock".
    int UpdateCameraLine(Engine::Vector3 startPos, Engine::Vector3 velocity, float g, Engine::Vector3& highestPos,
                         Engine::Vector3& endPos);
    bool isOutWorld(float x, float y) const;
    void FilterAndSetAimLinePos(const std::vector<Engine::Vector3>& OriPosArr, int count);
    void FilterAndSetAimLinePosAutoScale(const std::vector<Engine::Vector3>& OriPosArr, int count);
    void FilterAndSetAimLinePosAutoScale2(const std::vector<Engine::Vector3>& OriPosArr, int count);
    void RecordPosition();
    bool Play(Engine::LineRenderer& target, int step = 1);
    bool Play(MyLineRenderer& target, int step = 1);
    // Always nothing (the pass that would fill the id list has no content).
    std::optional<std::vector<int>> UpdateCollider(const std::function<bool(int)>& func, int interval,
                                                   float heightPixel);
    static void CauqulateUpDownPos(Engine::Vector2& up, Engine::Vector2& down, Engine::Vector2 pos,
                                   Engine::Vector2 nextPos, float height);

    // How many points the last band polygon had (2 per pair), for tests.
    int lastBandPoints = 0;

private:
    int Integrate(Engine::Vector3 startPos, Engine::Vector3 velocity, float g, Engine::Vector3& highestPos,
                  Engine::Vector3& endPos, bool camera);
    void SendToLines(const std::vector<Engine::Vector3>& points, int count);
    std::vector<Engine::LineHit2D> _hits;
    std::vector<Quendal::QnVector2> _band;
};

}  // namespace Vantor
