#pragma once
// Process-wide object indexes shared by both script states: every registered host object gets
// an index from 0 upward and is kept alive until Clear. Objects are told apart by identity.
// Safe for both threads; Clear swaps the registry in one atomic store, and a caller that kept
// the old registry keeps using the old one.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/engine/SharedSlot.h"
#include "platform/lua/Stack.h"

class ShareObjectTranslator {
public:
    // A host object as the script bridge holds it: its bound class and shared ownership.
    struct Object {
        Engine::Lua::ClassInfo* cls = nullptr;
        std::shared_ptr<void> ptr;
    };

    // The registry in use (created on first use).
    static std::shared_ptr<ShareObjectTranslator> inst();
    // Replaces the registry with a new, empty one.
    static void Clear();

    // The index already recorded for this very object, or a new one.
    int32_t AddObject(const Object& obj);
    // The object at the index; nothing when the index is negative or not handed out.
    std::optional<Object> GetObject(int32_t index) const;
    // The recorded index of this very object, or -1.
    int32_t GetIndex(const Object& obj) const;
    // The same by address; takes no reference.
    int32_t IndexOf(const void* ptr) const;

    template <class T>
    int32_t AddObject(const std::shared_ptr<T>& p) {
        return AddObject(Object{Engine::Lua::RequireClass<std::remove_const_t<T>>(), std::const_pointer_cast<std::remove_const_t<T>>(p)});
    }

private:
    mutable std::mutex _lock;
    std::vector<Object> objects;
    std::unordered_map<const void*, int32_t> reverseMap;

    static Engine::SharedSlot<ShareObjectTranslator>& Slot();
};
