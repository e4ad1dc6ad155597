#pragma once
// A posed instance of skeleton data: bones with local poses and world transforms computed on
// demand, slots showing attachments, the draw order and the current skin.
//
// ComputeWorld touches only this skeleton (no shared scratch), so different skeletons
// may be computed on different threads at once. Everything else is main-thread state; while a
// worker computes a skeleton it is marked busy and its bones must not be read or written
// (CheckNotBusy raises a clear error).
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/packages/skeletal/SkeletonData.h"

namespace Engine::Skeletal {

class Skeleton;

struct Bone {
    const BoneData* data = nullptr;
    int index = 0;
    Bone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // local pose
    // World transform: (a b; c d) and the position, in the skeleton's space.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    void ResetToSetupPose();
};

struct Slot {
    const SlotData* data = nullptr;
    int index = 0;
    Bone* bone = nullptr;
    const RegionAttachment* attachment = nullptr;  // the one shown, or null
    bool attachmentActive = true;                  // false: drawn by someone else
    int RenderIndex = 0;                           // draw-order position last recorded
};

class SkeletonBusyError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& data() const { return *_data; }
    const std::shared_ptr<const SkeletonData>& dataPtr() const { return _data; }

    std::vector<Bone>& bones();
    std::vector<Slot>& slots();
    std::vector<Slot*>& drawOrder();
    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);

    // The current skin (null: only the default skin's attachments are found).
    const Skin* skin() const { return _skin; }
    // Sets the skin by name; "" clears it. An unknown name is invalid_argument.
    void SetSkin(std::string_view name);
    // The attachment of that name for the slot: the current skin's, else the default skin's.
    const RegionAttachment* GetAttachment(int slot, const std::string& name) const;

    float scaleX = 1, scaleY = 1, x = 0, y = 0;
    float time = 0;
    // Set by SetDrawOrder (and by the slot-node registration of the skeleton component);
    // cleared by whoever reorders what is drawn between the slots.
    bool drawOrderChanged = false;
    // Applies a draw-order change: the slots named, in that order, each once and all of them
    // (otherwise invalid_argument, and nothing changes). Sets drawOrderChanged.
    void SetDrawOrder(const std::vector<std::string>& slotNames);
    // Gives each slot of the draw order its index there as RenderIndex; true when any changed.
    bool RecordRenderIndices();

    void Update(float delta) { time += delta; }
    void ResetToSetupPose();
    // Computes every bone's world transform from its local pose, parents first.
    void ComputeWorld();
    int worldUpdates() const { return _worldUpdates.load(std::memory_order_relaxed); }

    // Marks the skeleton as being computed on a worker (see above).
    void SetBusy(bool busy) { _busy.store(busy, std::memory_order_release); }
    bool busy() const { return _busy.load(std::memory_order_acquire); }
    void CheckNotBusy() const;

private:
    std::shared_ptr<const SkeletonData> _data;
    std::vector<Bone> _bones;
    std::vector<Slot> _slots;
    std::vector<Slot*> _drawOrder;
    const Skin* _skin = nullptr;
    std::atomic<int> _worldUpdates{0};
    std::atomic<bool> _busy{false};
};

}  // namespace Engine::Skeletal
