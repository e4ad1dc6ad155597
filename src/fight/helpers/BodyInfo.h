#pragma once
// A pooled pose record in 1/10000 integer units: a body's root (top record) or one collider
// under it (child record). A record owns its child records: resetting it gives every child back
// to the pool, recursively. Records are reused: after Return a record may come back from Get
// with another content at any time, so a record is returned only once nobody reads it any more.
// The pool is safe for both threads; one record is used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fight/quendal/Body.h"
#include "fight/quendal/Fixture.h"
#include "fight/quendal/ObjectPool.h"
#include "platform/engine/Transform.h"

class BodyInfo : public std::enable_shared_from_this<BodyInfo> {
public:
    using Pool = Quendal::Physics2D::Common::ObjectPool<BodyInfo>;
    // Makes empty records, resets a record when it comes back, keeps at most 1024. A record
    // held by the shared object registry only counts as free.
    static Pool& pool();

    int32_t x = 0, y = 0;
    int32_t scaleX = 0, scaleY = 0;
    int32_t angle = 0;  // degrees
    bool hasPath = false;
    std::string path;  // for a collider record, its path under the skeleton root
    std::vector<std::shared_ptr<BodyInfo>> fixtures;  // owned
    std::shared_ptr<Engine::Transform> transform;
    std::shared_ptr<Quendal::Body> body;
    std::vector<std::shared_ptr<Quendal::Fixture>> fixture2ds;  // not owned

    // Same transform, body and path, every integer difference below its tolerance (in record
    // units), the same child count and every child pair equal by the same test.
    bool IsEqual(const std::shared_ptr<BodyInfo>& obj, float posEpsilon, float scaleEpsilon, float angleEpsilon) const;
    // Gives the children back and clears everything, the body included.
    void Reset();
    // A copy of the tree from the pool; every record of the copy is registered in the shared
    // object registry (the fight state takes it by index).
    std::shared_ptr<BodyInfo> Clone() const;
    static void Return(const std::shared_ptr<BodyInfo>& bodyInfo);

    // floor(value * 10000) as a 32-bit float product, saturated to int32 (NaN gives 0).
    static int32_t ToUnits(float value);
};
