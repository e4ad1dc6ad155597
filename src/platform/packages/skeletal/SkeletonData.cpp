/*
 * Turns a JSON text into one SkeletonData, checking as it reads, and answers lookups and timeline
 * samples on the result. FromJson goes through bones, slots, skins and animations in that order,
 * since later sections refer to bones or slots by name and store the index found. Small reader
 * functions check type, size and range and throw through Fail, so a caller gets either complete
 * data or an exception. Absent optional fields fall back to defaults, while a field present with
 * the wrong type is refused.
 */
#include "platform/packages/skeletal/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace Engine::Skeletal {

using nlohmann::json;

const RegionAttachment* Skin::Find(int slot, const std::string& name) const {
    auto it = attachments.find({slot, name});
    return it == attachments.end() ? nullptr : &it->second;
}

std::vector<const RegionAttachment*> Skin::EntriesForSlot(int slot) const {
    std::vector<const RegionAttachment*> out;
    // The map is ordered by slot index and then by name, so one slot's entries lie together. The
    // empty name sorts before other names, which makes lower_bound land on the slot's first entry;
    // the loop ends at the first key of another slot.
    for (auto it = attachments.lower_bound({slot, std::string()}); it != attachments.end() && it->first.first == slot; ++it)
        out.push_back(&it->second);
    return out;
}

float BoneTimeline::Sample(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The two checks above leave a time strictly between the first and last key, so next is
    // neither begin nor end and prev exists. With keys (1, 10) and (3, 20), time 2 gives f = 0.5
    // and the value 15. Where two keys share a time in mid-list, upper_bound passes both, so the
    // later one takes over at that very time and the value jumps.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    auto prev = next - 1;
    float span = next->time - prev->time;
    float f = span > 0 ? (time - prev->time) / span : 1;
    return prev->value + (next->value - prev->value) * f;
}

namespace {

[[noreturn]] void Fail(const std::string& what) { throw SkeletonDataError("skeleton data: " + what); }

float Number(const json& j, const char* key, float fallback, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) Fail(where + "." + key + " must be a number");
    double v = it->get<double>();
    // The range is tested on the double, before narrowing, so the cast to float cannot overflow.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) Fail(where + "." + key + " is out of range");
    return static_cast<float>(v);
}

std::string Text(const json& j, const char* key, const std::string& where, bool required) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) Fail(where + "." + key + " is missing");
        return {};
    }
    if (!it->is_string()) Fail(where + "." + key + " must be a text");
    return it->get<std::string>();
}

const json& Array(const json& j, const char* key, size_t max, const std::string& where) {
    // Static, because the function returns a reference: an absent key needs an array that outlives
    // the call. Otherwise the reference points into j, which must stay alive while it is used.
    static const json empty = json::array();
    auto it = j.find(key);
    if (it == j.end()) return empty;
    if (!it->is_array()) Fail(where + "." + key + " must be an array");
    if (it->size() > max) Fail(where + "." + key + " has more than " + std::to_string(max) + " entries");
    return *it;
}

std::vector<Keyframe> Keys(const json& j, const std::string& where, size_t& total) {
    if (!j.is_array()) Fail(where + " must be an array of [time, value]");
    // The caller's total runs across lists, so the limit holds for the timelines of the whole
    // text. It is checked before copying: after 60000 keys, a list of 50000 more makes 110000 and
    // is refused unread.
    total += j.size();
    if (total > SkeletonData::kMaxKeys) Fail("more than " + std::to_string(SkeletonData::kMaxKeys) + " keys");
    std::vector<Keyframe> keys;
    for (const auto& k : j) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
            Fail(where + " must be an array of [time, value]");
        Keyframe key{k[0].get<float>(), k[1].get<float>()};
        if (!std::isfinite(key.time) || !std::isfinite(key.value) || key.time < 0) Fail(where + " has a bad key");
        // Equal times pass, which allows a jump in value; a step back in time is refused because
        // Sample finds its place by binary search.
        if (!keys.empty() && key.time < keys.back().time) Fail(where + " keys must be in time order");
        keys.push_back(key);
    }
    return keys;
}

}  // namespace

std::shared_ptr<const SkeletonData> SkeletonData::FromJson(std::string_view text) {
    if (text.size() > kMaxTextBytes) Fail("the text is larger than " + std::to_string(kMaxTextBytes) + " bytes");
    // With exceptions turned off, the parser returns a discarded value on bad syntax, which the
    // next line turns into the same error type as other faults.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) Fail("not valid JSON");
    if (!root.is_object()) Fail("the top level must be an object");
    auto data = std::make_shared<SkeletonData>();
    data->name = Text(root, "name", "skeleton", false);

    for (const auto& b : Array(root, "bones", kMaxBones, "skeleton")) {
        std::string where = "bone " + std::to_string(data->bones.size());
        if (!b.is_object()) Fail(where + " must be an object");
        BoneData bone;
        bone.name = Text(b, "name", where, true);
        if (data->FindBone(bone.name) >= 0) Fail("two bones are named '" + bone.name + "'");
        std::string parent = Text(b, "parent", where, false);
        if (!parent.empty()) {
            // Searching only the bones read so far forces a parent to have a lower index than its
            // child, so a single forward pass over the list meets parents first and a cycle cannot
            // form. A first bone that names a parent fails here too, as the list is still empty.
            bone.parent = data->FindBone(parent);
            if (bone.parent < 0) Fail("the parent '" + parent + "' of bone '" + bone.name + "' must come before it");
        } else if (!data->bones.empty()) {
            Fail("bone '" + bone.name + "' has no parent; only the first bone is a root");
        }
        bone.x = Number(b, "x", 0, where);
        bone.y = Number(b, "y", 0, where);
        bone.rotation = Number(b, "rotation", 0, where);
        bone.scaleX = Number(b, "scaleX", 1, where);
        bone.scaleY = Number(b, "scaleY", 1, where);
        data->bones.push_back(std::move(bone));
    }

    for (const auto& s : Array(root, "slots", kMaxSlots, "skeleton")) {
        std::string where = "slot " + std::to_string(data->slots.size());
        if (!s.is_object()) Fail(where + " must be an object");
        SlotData slot;
        slot.name = Text(s, "name", where, true);
        if (data->FindSlot(slot.name) >= 0) Fail("two slots are named '" + slot.name + "'");
        std::string bone = Text(s, "bone", where, true);
        slot.bone = data->FindBone(bone);
        if (slot.bone < 0) Fail("slot '" + slot.name + "' names no bone '" + bone + "'");
        // The name is kept without looking for it in a skin; skins are read later, as they need
        // the slot indices.
        slot.attachment = Text(s, "attachment", where, false);
        data->slots.push_back(std::move(slot));
    }

    for (const auto& k : Array(root, "skins", kMaxSlots, "skeleton")) {
        std::string where = "skin " + std::to_string(data->skins.size());
        if (!k.is_object()) Fail(where + " must be an object");
        Skin skin;
        skin.name = Text(k, "name", where, true);
        auto att = k.find("attachments");
        if (att != k.end()) {
            if (!att->is_object()) Fail(where + ".attachments must be an object");
            for (const auto& [slotName, byName] : att->items()) {
                int slot = data->FindSlot(slotName);
                if (slot < 0) Fail(where + " names no slot '" + slotName + "'");
                if (!byName.is_object()) Fail(where + "." + slotName + " must be an object");
                for (const auto& [name, a] : byName.items()) {
                    if (skin.attachments.size() >= kMaxKeys) Fail(where + " has too many attachments");
                    std::string w = where + "." + slotName + "." + name;
                    if (!a.is_object()) Fail(w + " must be an object");
                    RegionAttachment r;
                    r.name = name;
                    r.x = Number(a, "x", 0, w);
                    r.y = Number(a, "y", 0, w);
                    r.rotation = Number(a, "rotation", 0, w);
                    r.scaleX = Number(a, "scaleX", 1, w);
                    r.scaleY = Number(a, "scaleY", 1, w);
                    r.width = Number(a, "width", 0, w);
                    r.height = Number(a, "height", 0, w);
                    skin.attachments.emplace(std::make_pair(slot, name), std::move(r));
                }
            }
        }
        data->skins.push_back(std::move(skin));
    }

    // Shared by the timelines of every animation and added to in Keys. Events are not counted in
    // it.
    size_t keys = 0;
    for (const auto& a : Array(root, "animations", kMaxAnimations, "skeleton")) {
        std::string where = "animation " + std::to_string(data->animations.size());
        if (!a.is_object()) Fail(where + " must be an object");
        auto anim = std::make_shared<Animation>();
        anim->name = Text(a, "name", where, true);
        if (data->FindAnimation(anim->name)) Fail("two animations are named '" + anim->name + "'");
        // Taken as written, with 0 when absent; it is not worked out from the last key or event.
        anim->duration = Number(a, "duration", 0, where);
        if (anim->duration < 0) Fail(where + ".duration must not be negative");
        auto bones = a.find("bones");
        if (bones != a.end()) {
            if (!bones->is_object()) Fail(where + ".bones must be an object");
            // The parser's objects iterate in key order, so timelines are stored by bone name and
            // then property name, whatever the order in the text.
            for (const auto& [boneName, props] : bones->items()) {
                int bone = data->FindBone(boneName);
                if (bone < 0) Fail(where + " names no bone '" + boneName + "'");
                if (!props.is_object()) Fail(where + "." + boneName + " must be an object");
                for (const auto& [prop, list] : props.items()) {
                    BoneTimeline t;
                    t.bone = bone;
                    if (prop == "rotate") t.property = BoneTimeline::Property::Rotate;
                    else if (prop == "x") t.property = BoneTimeline::Property::X;
                    else if (prop == "y") t.property = BoneTimeline::Property::Y;
                    else Fail(where + "." + boneName + " has an unknown timeline '" + prop + "'");
                    // An empty list is accepted and then samples as 0, an offset that leaves the
                    // setup pose as it is.
                    t.keys = Keys(list, where + "." + boneName + "." + prop, keys);
                    anim->timelines.push_back(std::move(t));
                }
            }
        }
        for (const auto& e : Array(a, "events", kMaxKeys, where)) {
            if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_string())
                Fail(where + ".events must be an array of [time, name]");
            EventKey key{e[0].get<float>(), e[1].get<std::string>()};
            if (!std::isfinite(key.time) || key.time < 0) Fail(where + " has a bad event time");
            if (!anim->events.empty() && key.time < anim->events.back().time) Fail(where + " events must be in time order");
            anim->events.push_back(std::move(key));
        }
        data->animations.push_back(std::move(anim));
    }
    return data;
}

int SkeletonData::FindBone(std::string_view n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSlot(std::string_view n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n) return static_cast<int>(i);
    return -1;
}

// The result points into skins, so it lasts only as long as this data. Where names repeat, the
// first skin wins.
const Skin* SkeletonData::FindSkin(std::string_view n) const {
    for (const auto& s : skins)
        if (s.name == n) return &s;
    return nullptr;
}

// Returns shared ownership, so an animation can outlive the data it came from.
std::shared_ptr<const Animation> SkeletonData::FindAnimation(std::string_view n) const {
    for (const auto& a : animations)
        if (a->name == n) return a;
    return nullptr;
}

}  // namespace Engine::Skeletal
