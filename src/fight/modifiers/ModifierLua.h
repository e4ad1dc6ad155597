#pragma once
// A pinned entry crosses into scripts as a value (copied in and out).
#include <type_traits>

#include "fight/modifiers/Modifier.h"
#include "platform/lua/Stack.h"

template <>
struct Engine::Lua::IsValueClass<Modifier::BuffModifier> : std::true_type {};
