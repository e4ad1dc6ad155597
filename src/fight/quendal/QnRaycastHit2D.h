#pragma once
// A query result (pooled by the world manager; the scripts return it to raycastHitPool).
#include <memory>

#include "fight/quendal/QnVector2.h"

namespace Engine {
class Behaviour;
class SceneObject;
}  // namespace Engine

namespace Quendal {

class Fixture;
class FSBodyComponent;
class FSTransformComponent;

// FSTransformComponent lives in a layer above this one; that layer fills these at static
// initialisation (while they are unset a hit takes no transform).
struct TransformComponentSeam {
    using Find = std::shared_ptr<FSTransformComponent> (*)(const Engine::SceneObject&);
    using AsBehaviour = std::shared_ptr<Engine::Behaviour> (*)(const std::shared_ptr<FSTransformComponent>&);
    static inline Find find = nullptr;
    static inline AsBehaviour asBehaviour = nullptr;
};

class QnRaycastHit2D {
public:
    std::shared_ptr<Engine::SceneObject> sceneObject;  // not filled by the queries
    int entityId = 0;
    QnVector2 point;
    QnVector2 normal;
    std::shared_ptr<Fixture> fixture;
    std::shared_ptr<FSBodyComponent> rigidbody;
    std::shared_ptr<FSTransformComponent> transform;

    // With a scene object, also takes its body and transform components (null when it has none).
    void Init(const std::shared_ptr<Engine::SceneObject>& object, const std::shared_ptr<Fixture>& f, int id,
              const QnVector2& at, const QnVector2& towards) {
        sceneObject = object;
        fixture = f;
        entityId = id;
        point = at;
        normal = towards;
        if (object) TakeComponents(*object);
    }
    void Reset() {
        sceneObject.reset();
        entityId = 0;
        point = normal = QnVector2::zero;
        fixture.reset();
        rigidbody.reset();
        transform.reset();
    }
    // The transform component as a behaviour (for the bindings); null when there is none.
    std::shared_ptr<Engine::Behaviour> TransformAsBehaviour() const;

private:
    void TakeComponents(const Engine::SceneObject& object);
};

}  // namespace Quendal
