#pragma once
// The triangle argument form crosses into scripts as a value.
#include <type_traits>

#include "battlefield/clipping/DelaunayTriangle.h"
#include "platform/lua/Stack.h"

template <>
struct Engine::Lua::IsValueClass<Delaunay::Triangle> : std::true_type {};
