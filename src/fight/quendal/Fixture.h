#pragma once
// A shape attached to a body, with the game's filter (32-bit categories and an ignore set of
// fixture ids), its local transform and scale, and its path for the pose records.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fight/quendal/Collision.h"
#include "fight/quendal/MathUtils.h"
#include "fight/quendal/Settings.h"
#include "fight/quendal/Shape.h"

class b2Fixture;

namespace Quendal {

class Body;
class QnCollision2D;
class World;

struct Filter {
    int CategoryBits = Settings::DefaultFixtureCollisionCategories;
    int MaskBits = Settings::DefaultFixtureCollidesWith;
    int16_t GroupIndex = 0;
};

struct FixtureDef {
    std::shared_ptr<Quendal::Shape> Shape;
    FP Friction = FP(0.2f);
    FP Restitution = FP::Zero;
    FP Density = FP::Zero;
    bool IsSensor = false;
    Quendal::Filter Filter;
    std::string Path;
    std::any UserData;
};

class Fixture : public std::enable_shared_from_this<Fixture> {
public:
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // What a world manager keeps on the fixture for its contact path, on one cache line the
    // path reads anyway: its body's registration and the last record asked for with this
    // fixture first (its partner known by `identity`, which no other fixture ever has, as a new
    // fixture may take a removed one's memory), good only while `owner` is that manager's serial
    // (and the stay bits only while `stayVersion` is its count of stay changes); and the contact
    // events the fixture reported in the manager's current step (a bit per kind), good only
    // while `step` is that step's serial. Physics2DWorldManager keeps it.
    struct alignas(64) _ManagerTag {
        uint64_t identity;
        uint64_t owner = 0;
        uint64_t stayVersion = 0;
        uint64_t step = 0;
        int entityId = 0;
        uint8_t stays = 0;
        uint8_t reported = 0;
        uint64_t lastPartner = 0;  // its identity
        QnCollision2D* lastRecord = nullptr;
        std::shared_ptr<QnCollision2D>* lastHandle = nullptr;
    };
    _ManagerTag _managerTag{NewIdentity()};

    // Game fields.
    std::string Path;
    int FixtureId() const { return _fixtureId; }
    Quendal::Transform Transform;  // local position and rotation relative to the body
    QnVector2 scale = QnVector2::one;
    bool isChanged = false;
    QnVector2 _bodyScale = QnVector2::one;
    std::any UserData;

    std::shared_ptr<Quendal::Body> Body() const;
    std::shared_ptr<Quendal::Shape> Shape() const { return _shape; }
    Quendal::ShapeType ShapeType() const { return _shape->ShapeType(); }
    bool IsDisposed() const { return _parts.empty(); }

    FP Density() const { return _density; }
    void Density(FP value);
    FP Friction() const { return _friction; }
    void Friction(FP value);
    FP Restitution() const { return _restitution; }
    void Restitution(FP value);
    bool IsSensor() const { return _isSensor; }
    void IsSensor(bool value);

    Quendal::Filter Filter() const { return _filter; }
    void Filter(const Quendal::Filter& filter);
    int CategoryBits() const { return _filter.CategoryBits; }
    int MaskBits() const { return _filter.MaskBits; }
    int16_t GroupIndex() const { return _filter.GroupIndex; }
    void SetFilterMaskBits(int value);
    // Marks this fixture's contacts for refiltering and its proxies as moved.
    void Refilter();

    void IgnoreCollisionWith(const std::shared_ptr<Fixture>& other);
    void RestoreCollisionWith(const std::shared_ptr<Fixture>& other);
    bool IsFixtureIgnored(const std::shared_ptr<Fixture>& other) const;

    // Stores the local transform (angle in degrees); the shape is rebuilt by UpdateTransform.
    void SetLocalTransform(const QnVector2& localPos, const QnVector2& localScale, FP localAngle);
    // Rebuilds the working shape from its template when the local transform or the body scale
    // changed. Throws std::invalid_argument (keeping the old shape) when the result is unfit.
    void UpdateTransform();

    bool TestPoint(const QnVector2& point) const;
    bool RayCast(RayCastOutput& output, const RayCastInput& input, int childIndex = 0) const;
    // The broad-phase boxes: none for a fixture of an inactive or removed body (GetAABB then
    // throws std::out_of_range, as for any child index beyond ProxyCount).
    void GetAABB(AABB& aabb, int childIndex = 0) const;
    void GetMassData(MassData& massData) const;
    int ProxyCount() const;
    std::vector<AABB> Proxies() const;

    void Dispose();

    // Internal: the solver fixtures of this fixture (several for a polygon above 8 vertices).
    const std::vector<b2Fixture*>& _solverParts() const { return _parts; }
    static Fixture* _fromSolver(b2Fixture* f);
    static bool _shouldCollide(const Fixture& a, const Fixture& b);

private:
    friend class Body;
    friend class World;
    Fixture() = default;
    static uint64_t NewIdentity();
    void WriteGeometry();
    void Detach();

    std::weak_ptr<Quendal::Body> _body;
    std::shared_ptr<Quendal::Shape> _shape;
    std::vector<b2Fixture*> _parts;
    int _fixtureId = 0;
    FP _density, _friction, _restitution;
    bool _isSensor = false;
    Quendal::Filter _filter;
    std::vector<int> _ignored;  // sorted fixture ids
    FP _localAngle;  // radians
};

}  // namespace Quendal
