#pragma once
// A query result (pooled by the world manager; the scripts return it to raycastHitPool).
#include <memory>

#include "fight/quendal/QnVector2.h"

namespace Quendal {

class Fixture;
class FSBodyComponent;
class FSTransformComponent;

class QnRaycastHit2D {
public:
    int entityId = 0;
    QnVector2 point;
    QnVector2 normal;
    std::shared_ptr<Fixture> fixture;
    std::shared_ptr<FSBodyComponent> rigidbody;
    std::shared_ptr<FSTransformComponent> transform;

    void Init(const std::shared_ptr<Fixture>& f, int id, const QnVector2& at, const QnVector2& towards) {
        fixture = f;
        entityId = id;
        point = at;
        normal = towards;
    }
    void Reset() {
        entityId = 0;
        point = normal = QnVector2::zero;
        fixture.reset();
        rigidbody.reset();
        transform.reset();
    }
};

}  // namespace Quendal
