#pragma once
// A contact as the world's listener sees it, valid during the callback only.
#include <array>
#include <memory>

#include "fight/quendal/Collision.h"
#include "fight/quendal/QnVector2.h"

class b2Contact;

namespace Quendal {

class Fixture;

class Contact {
public:
    explicit Contact(b2Contact* contact) : _c(contact) {}

    std::shared_ptr<Fixture> FixtureA() const;
    std::shared_ptr<Fixture> FixtureB() const;
    int ChildIndexA() const;
    int ChildIndexB() const;
    bool IsTouching() const;
    bool IsEnabled() const;
    void Enabled(bool value);
    Quendal::Manifold Manifold() const;
    // The world normal (from A to B) and points; returns the point count (0 for sensors,
    // whose normal and points are then zero).
    int GetWorldManifold(QnVector2& normal, std::array<QnVector2, 2>& points) const;

    b2Contact* _solver() const { return _c; }

private:
    b2Contact* _c;
};

// The listener a world reports its contacts to.
class IContactListener {
public:
    virtual ~IContactListener() = default;
    virtual void BeginContact(Contact& contact) = 0;
    virtual void EndContact(Contact& contact) = 0;
    // A contact that was touching before the update and still is.
    virtual void StayContact(Contact& contact) = 0;
};

}  // namespace Quendal
