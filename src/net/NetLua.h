#pragma once
// Script-side value types of the socket library; include wherever these types cross into Lua.
#include "net/IPAddress.h"
#include "net/LuaByteBuffer.h"
#include "platform/lua/Stack.h"

template <>
struct Engine::Lua::IsValueClass<Pelorin::LuaByteBuffer> : std::true_type {};
template <>
struct Engine::Lua::IsValueClass<Pelorin::IPAddress> : std::true_type {};
template <>
struct Engine::Lua::IsValueClass<Pelorin::IPEndPoint> : std::true_type {};
