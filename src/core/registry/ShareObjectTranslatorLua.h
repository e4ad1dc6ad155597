#pragma once
// Registry objects crossing the script boundary: any host reference object (userdata) in, the
// same object out in whichever state asks. nil and other values are argument errors.
#include "core/registry/ShareObjectTranslator.h"

template <>
struct Engine::Lua::Stack<ShareObjectTranslator::Object> {
    static ShareObjectTranslator::Object Get(lua_State* L, int idx) {
        Box* b = ToBox(L, idx);
        if (!b || !b->ptr) ThrowTypeError(L, idx, "host object");
        return {b->cls, b->ptr};
    }
    static void Push(lua_State* L, const ShareObjectTranslator::Object& obj) {
        if (!obj.ptr) lua_pushnil(L);
        else PushShared(L, obj.cls, obj.ptr);
    }
    static bool Is(lua_State* L, int idx) {
        Box* b = ToBox(L, idx);
        return b && b->ptr;
    }
};
