#pragma once
// The helpers' value types as they cross into scripts (copied in and out).
#include "platform/engine/DateTime.h"
#include "platform/lua/Stack.h"

template <>
struct Engine::Lua::IsValueClass<Engine::DateTime> : std::true_type {};
