#pragma once
// Marker types without members.

struct ToString {};
struct FromString {};
