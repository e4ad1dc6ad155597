/*
 * Keeps pooled pose records: it hands them out, compares them, copies whole trees and takes them
 * back. Clone draws each record from the pool and registers it with the shared object registry.
 * Return leads to Reset, which sends the children back in the same way, so one call releases a
 * tree.
 */
#include "fight/helpers/BodyInfo.h"

#include <cmath>
#include <limits>

#include "core/registry/ShareObjectTranslator.h"

BodyInfo::Pool& BodyInfo::pool() {
    // Never destroyed: the fight thread may return records during exit.
    static Pool* p = new Pool(
        [] { return std::make_shared<BodyInfo>(); },
        [](const std::shared_ptr<BodyInfo>& r) {
            r->Reset();
            return true;
        },
        1024,
        [](const std::shared_ptr<BodyInfo>& r) -> long {
            // This is the reference count at which a record counts as free: the pool's own
            // reference, plus one more while the registry holds it.
            return ShareObjectTranslator::inst()->IndexOf(r.get()) >= 0 ? 2 : 1;
        });
    return *p;
}

// Rounding is downwards, not towards zero: 0.5 gives 5000, but -0.00005 gives -1. NaN and
// out-of-range values are caught first because casting them to int32 is undefined.
int32_t BodyInfo::ToUnits(float value) {
    float f = std::floor(value * 10000.0f);
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

bool BodyInfo::IsEqual(const std::shared_ptr<BodyInfo>& obj, float posEpsilon, float scaleEpsilon,
                       float angleEpsilon) const {
    if (!obj) return false;
    if (obj->transform != transform || obj->body != body || obj->hasPath != hasPath || obj->path != path) return false;
    // The subtraction is done in 64 bits because two int32 values of opposite sign can overflow.
    // Reaching the tolerance counts as far, so with a tolerance of 0 even identical records
    // compare unequal.
    auto far = [](int32_t a, int32_t b, float eps) {
        return std::fabs(static_cast<float>(static_cast<int64_t>(a) - static_cast<int64_t>(b))) >= eps;
    };
    if (far(x, obj->x, posEpsilon) || far(y, obj->y, posEpsilon)) return false;
    if (far(scaleX, obj->scaleX, scaleEpsilon) || far(scaleY, obj->scaleY, scaleEpsilon)) return false;
    if (far(angle, obj->angle, angleEpsilon)) return false;
    if (fixtures.size() != obj->fixtures.size()) return false;
    for (size_t i = 0; i < fixtures.size(); ++i)
        if (!fixtures[i] || !fixtures[i]->IsEqual(obj->fixtures[i], posEpsilon, scaleEpsilon, angleEpsilon)) return false;
    return true;
}

void BodyInfo::Reset() {
    for (auto& child : fixtures) pool().Return(child);
    fixtures.clear();
    fixture2ds.clear();
    hasPath = false;
    path.clear();
    transform.reset();
    body.reset();
    x = y = scaleX = scaleY = angle = 0;
}

std::shared_ptr<BodyInfo> BodyInfo::Clone() const {
    auto copy = pool().Get();
    copy->x = x;
    copy->y = y;
    copy->scaleX = scaleX;
    copy->scaleY = scaleY;
    copy->angle = angle;
    copy->hasPath = hasPath;
    copy->path = path;
    copy->transform = transform;
    copy->body = body;
    // Only the pointers are copied, so the copy refers to the same fixtures, whereas child records
    // are cloned.
    copy->fixture2ds.insert(copy->fixture2ds.end(), fixture2ds.begin(), fixture2ds.end());
    for (const auto& child : fixtures)
        if (child) copy->fixtures.push_back(child->Clone());
    ShareObjectTranslator::inst()->AddObject(copy);
    return copy;
}

void BodyInfo::Return(const std::shared_ptr<BodyInfo>& bodyInfo) { pool().Return(bodyInfo); }
