#pragma once
// The skeletal animation run time's data: bones in setup pose, slots, skins of region
// attachments and animations, read from our JSON form (docs/skeleton-data.md). Immutable once
// loaded, so skeletons on any thread may share it.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::Skeletal {

struct BoneData {
    std::string name;
    int parent = -1;  // index of the parent bone, -1 for a root; parents come first
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // local setup pose, degrees
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // shown in the setup pose, "" for none
};

struct RegionAttachment {
    std::string name;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
};

struct Skin {
    std::string name;
    // (slot index, attachment name) -> attachment
    std::map<std::pair<int, std::string>, RegionAttachment> attachments;

    const RegionAttachment* Find(int slot, const std::string& name) const;
    // The attachments of one slot, by name.
    std::vector<const RegionAttachment*> EntriesForSlot(int slot) const;
};

struct Keyframe {
    float time = 0, value = 0;
};

struct BoneTimeline {
    enum class Property { Rotate, X, Y };
    int bone = 0;
    Property property = Property::Rotate;
    std::vector<Keyframe> keys;  // by time; values are offsets from the setup pose

    // Linear between keys, held before the first and after the last.
    float Sample(float time) const;
};

struct EventKey {
    float time = 0;
    std::string name;
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> timelines;
    std::vector<EventKey> events;  // by time
};

class SkeletonDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SkeletonData {
public:
    // Bounds on what a data file may hold.
    static constexpr size_t kMaxBones = 1024, kMaxSlots = 1024, kMaxAnimations = 1024, kMaxKeys = 100000;
    static constexpr size_t kMaxTextBytes = 16 << 20;

    // Reads our JSON form; a malformed or out-of-bounds text is a SkeletonDataError naming
    // what is wrong.
    static std::shared_ptr<const SkeletonData> FromJson(std::string_view text);

    std::string name;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin> skins;  // the first is the default skin
    std::vector<std::shared_ptr<const Animation>> animations;

    int FindBone(std::string_view name) const;  // -1 when absent
    int FindSlot(std::string_view name) const;
    const Skin* FindSkin(std::string_view name) const;
    const Skin* defaultSkin() const { return skins.empty() ? nullptr : &skins.front(); }
    std::shared_ptr<const Animation> FindAnimation(std::string_view name) const;
};

}  // namespace Engine::Skeletal
