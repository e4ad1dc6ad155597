/*
 * Hands out indexes for host objects by appending them to a vector and noting each address in a
 * hash map, so an index is simply a position in the vector. Lookups by index read the vector,
 * lookups by object read the map, and one mutex per registry keeps the two in step. The vector's
 * shared ownership also keeps a registered address from being reused for another object while the
 * map still holds it.
 */
#include "core/registry/ShareObjectTranslator.h"

Engine::SharedSlot<ShareObjectTranslator>& ShareObjectTranslator::Slot() {
    // Never destroyed: the fight thread may use the registry during exit.
    static auto* inst = new Engine::SharedSlot<ShareObjectTranslator>(std::make_shared<ShareObjectTranslator>());
    return *inst;
}

std::shared_ptr<ShareObjectTranslator> ShareObjectTranslator::inst() { return Slot().load(); }

void ShareObjectTranslator::Clear() { Slot().store(std::make_shared<ShareObjectTranslator>()); }

int32_t ShareObjectTranslator::AddObject(const Object& obj) {
    std::lock_guard lock(_lock);
    const void* key = obj.ptr.get();
    // A repeated address returns its first index, and the class passed with the repeat is ignored.
    if (auto it = reverseMap.find(key); it != reverseMap.end()) return it->second;
    auto index = static_cast<int32_t>(objects.size());
    objects.push_back(obj);
    reverseMap.emplace(key, index);
    return index;
}

std::optional<ShareObjectTranslator::Object> ShareObjectTranslator::GetObject(int32_t index) const {
    std::lock_guard lock(_lock);
    if (index < 0 || static_cast<size_t>(index) >= objects.size()) return std::nullopt;
    return objects[static_cast<size_t>(index)];
}

int32_t ShareObjectTranslator::GetIndex(const Object& obj) const {
    std::lock_guard lock(_lock);
    auto it = reverseMap.find(obj.ptr.get());
    return it == reverseMap.end() ? -1 : it->second;
}

int32_t ShareObjectTranslator::IndexOf(const void* ptr) const {
    std::lock_guard lock(_lock);
    auto it = reverseMap.find(ptr);
    return it == reverseMap.end() ? -1 : it->second;
}
