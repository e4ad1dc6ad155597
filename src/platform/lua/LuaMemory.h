#pragma once
// The memory of the Lua states: every state allocates through a counting allocator, so the
// bytes a state holds can be read from any thread without its lock. Also the host process's
// resident memory.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::Lua {

class LuaMemory {
public:
    struct Counter {
        std::atomic<std::int64_t> bytes{0};
    };
    // The allocator of lua_newstate, with a counter from Open as its user data.
    static void* Alloc(void* counter, void* ptr, size_t oldSize, size_t newSize);
    // A counter for a new state, counted as live until Close (after lua_close).
    static Counter* Open();
    static void Close(void* counter);
    // Bytes held by each live state, in the order they were opened.
    static std::vector<std::int64_t> LiveStates();
    // The host process's resident memory in bytes; -1 when the system does not say.
    static std::int64_t HostResidentBytes();
};

}  // namespace Engine::Lua
