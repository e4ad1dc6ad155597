/*
 * Counts the bytes each Lua state holds by routing its allocations through a realloc and free
 * wrapper that adjusts one atomic counter. The counters sit in a process-wide list behind a mutex.
 * Alloc writes through the raw pointer that Open returned, so Close may run only once the state
 * can no longer allocate.
 */
#include "platform/lua/LuaMemory.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace Engine::Lua {
namespace {
// Allocated once and never freed, so a state closed during static destruction still finds its
// mutex.
std::mutex& RegistryMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<std::unique_ptr<LuaMemory::Counter>>& Live() {
    static auto* v = new std::vector<std::unique_ptr<LuaMemory::Counter>>;
    return *v;
}
}  // namespace

void* LuaMemory::Alloc(void* counter, void* ptr, size_t oldSize, size_t newSize) {
    auto* c = static_cast<Counter*>(counter);
    // Without a block, oldSize names the kind of object, not a size.
    std::int64_t held = ptr ? static_cast<std::int64_t>(oldSize) : 0;
    if (newSize == 0) {
        std::free(ptr);
        c->bytes.fetch_sub(held, std::memory_order_relaxed);
        return nullptr;
    }
    void* out = std::realloc(ptr, newSize);
    // A failed realloc leaves the old block in place, so the count stays. Growing 100 bytes to 160
    // adds 60.
    if (out) c->bytes.fetch_add(static_cast<std::int64_t>(newSize) - held, std::memory_order_relaxed);
    return out;
}

LuaMemory::Counter* LuaMemory::Open() {
    std::lock_guard lock(RegistryMutex());
    Live().push_back(std::make_unique<Counter>());
    return Live().back().get();
}

void LuaMemory::Close(void* counter) {
    std::lock_guard lock(RegistryMutex());
    std::erase_if(Live(), [counter](const auto& c) { return c.get() == counter; });
}

std::vector<std::int64_t> LuaMemory::LiveStates() {
    std::lock_guard lock(RegistryMutex());
    std::vector<std::int64_t> out;
    for (auto& c : Live()) out.push_back(c->bytes.load(std::memory_order_relaxed));
    return out;
}

std::int64_t LuaMemory::HostResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long long size = 0, resident = 0;
    // The second field of statm counts pages: 500 pages of 4096 bytes give 2048000.
    int n = std::fscanf(f, "%lld %lld", &size, &resident);
    std::fclose(f);
    long page = sysconf(_SC_PAGESIZE);
    if (n != 2 || page <= 0) return -1;
    return static_cast<std::int64_t>(resident) * page;
}

}  // namespace Engine::Lua
