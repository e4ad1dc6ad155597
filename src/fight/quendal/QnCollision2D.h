#pragma once
// The collision record handed to the scripts with a contact event. Records are pooled and
// reused from step to step: read them during the event, do not keep them.
#include <memory>
#include <vector>

#include "fight/quendal/QnVector2.h"

namespace Quendal {

class Body;
class Fixture;
class FSBodyComponent;

struct QnContactPoint2D {
    QnVector2 point;
    QnVector2 normal;
};

// The handles the world manager compares on every event lead, on a cache line of their own.
class alignas(64) QnCollision2D {
public:
    std::shared_ptr<Body> bodyA;
    std::shared_ptr<Body> bodyB;
    std::shared_ptr<Fixture> fixtureA;
    std::shared_ptr<Fixture> fixtureB;
    int entityAId = -1;
    int entityBId = -1;
    QnVector2 relativeVelocity;
    std::vector<QnContactPoint2D> contacts;
    std::shared_ptr<FSBodyComponent> rigidbody;  // not filled by the world manager

    // (0, 0) when the record has no such contact.
    void GetContactPoint(int index, QnVector2& point) const {
        point = index >= 0 && index < static_cast<int>(contacts.size()) ? contacts[index].point : QnVector2::zero;
    }
    // (0, 1) when the record has no such contact.
    void GetContactNormal(int index, QnVector2& normal) const {
        normal = index >= 0 && index < static_cast<int>(contacts.size()) ? contacts[index].normal : QnVector2::up;
    }
    void GetRelativeVelocity(QnVector2& velocity) const { velocity = relativeVelocity; }

    void Reset() {
        contacts.clear();
        entityAId = entityBId = -1;
        bodyA.reset();
        bodyB.reset();
        fixtureA.reset();
        fixtureB.reset();
        rigidbody.reset();
        relativeVelocity = QnVector2::zero;
    }
};

}  // namespace Quendal
