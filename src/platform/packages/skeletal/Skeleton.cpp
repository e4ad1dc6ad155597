/*
 * Holds the live pose of a skeleton and turns local bone values into world transforms. The
 * constructor links bones and slots to the shared data by pointer; callers then change local
 * values, and ComputeWorld derives the world matrices in a single pass. Accessors to bones, slots
 * and the draw order refuse to work while the busy flag is set, whereas ComputeWorld uses the
 * members directly so that a worker can run it on a busy skeleton.
 */
#include "platform/packages/skeletal/Skeleton.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Engine::Skeletal {

void Bone::ResetToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

// Both vectors reach their final size before any address is taken, because parents, slot bones and
// the draw order are raw pointers into them. Resizing either one later would leave those pointers
// dangling.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {
    if (!_data) throw std::invalid_argument("skeleton data must not be null");
    _bones.resize(_data->bones.size());
    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone& b = _bones[i];
        b.data = &_data->bones[i];
        b.index = static_cast<int>(i);
        // A negative parent index marks a root. ComputeWorld walks the bones in this order, so a
        // parent has to stand before its children.
        b.parent = b.data->parent >= 0 ? &_bones[static_cast<size_t>(b.data->parent)] : nullptr;
    }
    _slots.resize(_data->slots.size());
    for (size_t i = 0; i < _slots.size(); ++i) {
        Slot& s = _slots[i];
        s.data = &_data->slots[i];
        s.index = static_cast<int>(i);
        s.bone = &_bones[static_cast<size_t>(s.data->bone)];
        _drawOrder.push_back(&s);
    }
    ResetToSetupPose();
}

void Skeleton::CheckNotBusy() const {
    if (busy())
        throw SkeletonBusyError("the bones of skeleton '" + _data->name +
                                "' are being computed on a worker; use them after the late update");
}

std::vector<Bone>& Skeleton::bones() {
    CheckNotBusy();
    return _bones;
}
std::vector<Slot>& Skeleton::slots() {
    CheckNotBusy();
    return _slots;
}
std::vector<Slot*>& Skeleton::drawOrder() {
    CheckNotBusy();
    return _drawOrder;
}

// An index from the shared data is valid here because the bones were built one for one from it. An
// unknown name returns null before the busy check is reached.
Bone* Skeleton::FindBone(std::string_view name) {
    int i = _data->FindBone(name);
    return i < 0 ? nullptr : &bones()[static_cast<size_t>(i)];
}

Slot* Skeleton::FindSlot(std::string_view name) {
    int i = _data->FindSlot(name);
    return i < 0 ? nullptr : &slots()[static_cast<size_t>(i)];
}

// Only changes where later attachment lookups search; slots keep showing what they showed until
// something sets them again. An unknown name throws before _skin is touched.
void Skeleton::SetSkin(std::string_view name) {
    if (name.empty()) {
        _skin = nullptr;
        return;
    }
    const Skin* s = _data->FindSkin(name);
    if (!s) throw std::invalid_argument("skeleton '" + _data->name + "' has no skin '" + std::string(name) + "'");
    _skin = s;
}

// A name the current skin lacks falls through to the default skin, so a skin needs to hold only
// the attachments it replaces. Null means that neither has it.
const RegionAttachment* Skeleton::GetAttachment(int slot, const std::string& name) const {
    if (_skin)
        if (auto* a = _skin->Find(slot, name)) return a;
    if (auto* def = _data->defaultSkin()) return def->Find(slot, name);
    return nullptr;
}

void Skeleton::SetDrawOrder(const std::vector<std::string>& slotNames) {
    CheckNotBusy();
    if (slotNames.size() != _slots.size())
        throw std::invalid_argument("the draw order of skeleton '" + _data->name + "' needs its " +
                                    std::to_string(_slots.size()) + " slots, got " + std::to_string(slotNames.size()));
    // The order is built aside and moved in at the end, so a throw halfway leaves the old one
    // intact. Equal size, known names and no repeats together guarantee a full permutation: for
    // three slots, "a, b, b" fails at the second b.
    std::vector<Slot*> order;
    std::vector<bool> seen(_slots.size(), false);
    for (const auto& n : slotNames) {
        int i = _data->FindSlot(n);
        if (i < 0) throw std::invalid_argument("skeleton '" + _data->name + "' has no slot '" + n + "'");
        if (seen[static_cast<size_t>(i)])
            throw std::invalid_argument("the draw order of skeleton '" + _data->name + "' names slot '" + n + "' twice");
        seen[static_cast<size_t>(i)] = true;
        order.push_back(&_slots[static_cast<size_t>(i)]);
    }
    _drawOrder = std::move(order);
    drawOrderChanged = true;
}

bool Skeleton::RecordRenderIndices() {
    CheckNotBusy();
    bool changed = false;
    for (size_t i = 0; i < _drawOrder.size(); ++i) {
        if (_drawOrder[i]->RenderIndex != static_cast<int>(i)) {
            _drawOrder[i]->RenderIndex = static_cast<int>(i);
            changed = true;
        }
    }
    return changed;
}

// Restores local bone values and attachments only. The skin, the draw order and the world
// transforms stay as they are, so ComputeWorld must follow before positions are read.
void Skeleton::ResetToSetupPose() {
    CheckNotBusy();
    for (auto& b : _bones) b.ResetToSetupPose();
    for (auto& s : _slots) s.attachment = s.data->attachment.empty() ? nullptr : GetAttachment(s.index, s.data->attachment);
}

void Skeleton::ComputeWorld() {
    constexpr float kRad = std::numbers::pi_v<float> / 180;
    for (auto& b : _bones) {
        float r = b.rotation * kRad;
        // The local matrix is rotation times scale. A bone turned 90 degrees with scaleX 2 and
        // scaleY 1 gives about (0 -1; 2 0), so under an unscaled skeleton a child at x 10, y 0
        // lands 20 above it in y.
        float la = std::cos(r) * b.scaleX, lb = -std::sin(r) * b.scaleY;
        float lc = std::sin(r) * b.scaleX, ld = std::cos(r) * b.scaleY;
        // The skeleton's own scale and position enter at the roots only; children receive them
        // through the parent's matrix, and applying them again would count them twice.
        if (!b.parent) {
            b.a = la * scaleX;
            b.b = lb * scaleX;
            b.c = lc * scaleY;
            b.d = ld * scaleY;
            b.worldX = b.x * scaleX + x;
            b.worldY = b.y * scaleY + y;
        } else {
            const Bone& p = *b.parent;
            b.worldX = p.a * b.x + p.b * b.y + p.worldX;
            b.worldY = p.c * b.x + p.d * b.y + p.worldY;
            b.a = p.a * la + p.b * lc;
            b.b = p.a * lb + p.b * ld;
            b.c = p.c * la + p.d * lc;
            b.d = p.c * lb + p.d * ld;
        }
    }
    // Relaxed order is enough because this is a plain counter; no other data is published through
    // it.
    _worldUpdates.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace Engine::Skeletal
