#pragma once
// Wraps a state's allocator so that chosen allocations fail, as when memory runs out; the state
// gets its own allocator back when the wrapper goes.
#include "platform/lua/LuaEnv.h"

class FailingAllocator {
public:
    explicit FailingAllocator(lua_State* L) : _L(L) {
        _inner = lua_getallocf(L, &_innerUd);
        lua_setallocf(L, &Alloc, this);
    }
    ~FailingAllocator() { lua_setallocf(_L, _inner, _innerUd); }
    FailingAllocator(const FailingAllocator&) = delete;
    FailingAllocator& operator=(const FailingAllocator&) = delete;

    // The next two allocations that need memory fail: Lua's attempt and its retry after an
    // emergency collection, so that Lua raises its memory error.
    void Arm() { _failures = 2; }
    int pending() const { return _failures; }

private:
    static void* Alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
        auto* self = static_cast<FailingAllocator*>(ud);
        // For a new block osize is the type of the object, not a size.
        if (self->_failures > 0 && nsize > 0 && (ptr == nullptr || nsize > osize)) {
            --self->_failures;
            return nullptr;
        }
        return self->_inner(self->_innerUd, ptr, osize, nsize);
    }

    lua_State* _L;
    lua_Alloc _inner;
    void* _innerUd = nullptr;
    int _failures = 0;
};
