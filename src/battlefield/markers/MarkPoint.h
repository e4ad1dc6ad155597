#pragma once
// Level-authoring markers: the nodes of the AI movement graph and their directed connections,
// straight walks or jumps along a parabola, each drawn as a line. Authoring actions are run by
// the level editor; in a running map the markers keep their labels and lines up to date.
// Main thread only.
#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TextLabel.h"

namespace Vantor {

enum class PathType { Line = 1, Parabola = 2 };

class MarkPoint;

// The number of a marker: the first run of decimal digits in its name; none without one or
// when it does not fit an int.
std::optional<int> MarkerNumber(std::string_view name);

// The smallest n >= 1 that the sorted numbers leave free (n-th smallest > n), else count + 1.
int NextFreeNumber(std::vector<int> numbers);

// Snaps a marker onto the ground with the engine's 2D ray cast (see MarkPoint::Adsorb).
void SnapToGround(Engine::Transform& marker, int adsorbAngle, float castDistance, bool verticalToGround);

// Mirrors the label's x and y scale signs to the marker's world scale and clears its rotation.
void KeepLabelReadable(Engine::Transform& marker, Engine::TextLabel& label);

class MarkPointConnection {
public:
    static inline float JumpOverHeight = 3.5f;
    std::weak_ptr<MarkPoint> From;
    std::weak_ptr<MarkPoint> To;
    std::shared_ptr<Engine::LineRenderer> Line;
    PathType pathType = PathType::Parabola;
    float OverHeight = 3.5f;
    int Group = 1;
    bool IsDefaultHeight = true;

    float GetJumpOverHeight() const { return IsDefaultHeight ? JumpOverHeight : OverHeight; }
    void OnOverHeightChanged() { IsDefaultHeight = false; }
    void OnTargetChanged() {}
    int DrawPathType() const { return 1; }

    // A connection whose line sits on a new object of that name under parent (local position
    // zero), material "Materials/ConnectLine", sorting layer "Map", order 1000.
    static std::shared_ptr<MarkPointConnection> Create(const std::string& name, Engine::Transform& parent);
    // The line renderer of such an object.
    static std::shared_ptr<Engine::LineRenderer> MakeLine(const std::string& name, Engine::Transform& parent);
};

// An authored curve: keys in rising time order, linear between neighbours and level beyond the
// ends (0 without keys).
struct MarkCurve {
    struct Key {
        float time = 0;
        float value = 0;
    };
    std::vector<Key> keys;
    float Evaluate(float t) const;
};

class MarkPoint : public Engine::Behaviour {
public:
    static inline Engine::Vector3 newMarkOffset{5, 0, 0};

    std::shared_ptr<Engine::TextLabel> text;
    std::vector<std::weak_ptr<MarkPoint>> fromMarkPoints;
    float gravity = -10;
    std::vector<std::shared_ptr<MarkPointConnection>> toMarkPointConnections;
    bool isFloating = true;
    int adsorbAngle = -90;
    bool verticalToGround = false;
    float castDistance = 3;
    bool isCurve = false;
    MarkCurve curve;
    int pointNum = 5;
    float Xdistance = 10;

    void Awake() override;
    void Update() override;

    void Adsorb();
    void onAdsorbAngleChange() { Adsorb(); }
    void onFloatingChange() {
        if (!isFloating) Adsorb();
    }
    // A connection object "line" under this marker, from this marker, in no list.
    std::shared_ptr<MarkPointConnection> AddConnection();
    // Adds from -> to unless that exact edge exists; nothing without both ends or their numbers.
    static std::shared_ptr<MarkPointConnection> CreateConnection(const std::shared_ptr<MarkPoint>& from,
                                                                 const std::shared_ptr<MarkPoint>& to, PathType type);
    void RemoveConnection(const std::shared_ptr<MarkPointConnection>& connection);
    // Whether `marker` has an edge to this one.
    bool HasFrom(const MarkPoint* marker) const;
    // Refreshes the gravity and every outgoing line.
    void UpdateLines();
    // The points of a jump from p to q (none when the flight cannot be computed).
    static std::vector<Engine::Vector3> ParabolaPoints(Engine::Vector3 p, Engine::Vector3 q, float height, float gravity);

    // The editor makes new markers; here there is none to connect.
    void NewLineMarkPoint() {}
    void NewLineMarkPoint2() {}
    void NewLineMarkPoint3() {}
    void NewProjectionMarkPoint() {}
    void NewProjectionMarkPoint2() {}
    void NewProjectionMarkPoint3() {}
    std::shared_ptr<MarkPoint> NewMarkPoint() { return nullptr; }
    std::shared_ptr<MarkPoint> NewMarkPoint(Engine::Vector3 offset);
    void CustomRemoveConnection() {}
    void NewMarkPoint4() {}
    void BuildMarkMesh() {}
    void SelectGrid() {}
    void Clear() {}
    void createPoint() {}

    // The next free number among the T components at or below parent, inactive ones included
    // (std::invalid_argument when one of their names has no number).
    template <class T>
    static int GetNumber(const Engine::SceneObject& parent) {
        std::vector<int> numbers;
        for (auto& c : parent.FindComponentsBelow<T>(true)) {
            auto n = MarkerNumber(c->sceneObject()->name());
            if (!n) throw std::invalid_argument("GetNumber: the name \"" + c->sceneObject()->name() + "\" has no number");
            numbers.push_back(*n);
        }
        return NextFreeNumber(std::move(numbers));
    }
};

class MarkPointConnectionRenderer : public Engine::Behaviour {
public:
    std::shared_ptr<MarkPointConnection> connect;
    void Update() override;
};

}  // namespace Vantor
