/*
 * Supplies the inert defaults of the view interface: the view reports itself invalid with capacity
 * 0, and indices are ignored, so no index error arises here.
 */
#include "core/sharedarray/LuaArrAccess.h"

std::string LuaArrAccess::ToString() const { return "LuaArrAccess Unknown Type"; }
void LuaArrAccess::OnPin(void*) {}
void LuaArrAccess::OnGC() {}
// LuaArrAccess64 overrides the other members but keeps this empty one.
void LuaArrAccess::AutoDetectArch() {}
bool LuaArrAccess::IsValid() const { return false; }
int32_t LuaArrAccess::GetArrayCapacity() const { return 0; }
int32_t LuaArrAccess::GetInt(int32_t) const { return 0; }
void LuaArrAccess::SetInt(int32_t, int32_t) {}
int64_t LuaArrAccess::GetLong(int32_t) const { return 0; }
void LuaArrAccess::SetLong(int32_t, int64_t) {}
double LuaArrAccess::GetDouble(int32_t) const { return 0; }
void LuaArrAccess::SetDouble(int32_t, double) {}
