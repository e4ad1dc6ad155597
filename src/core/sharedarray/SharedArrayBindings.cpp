/*
 * Makes the shared-array views, their ring operations and the related switches available to
 * scripts under their class names. Most entries hand a host function or static field straight to
 * the binder. Lambdas and small wrappers stand in where a script call needs more, such as an index
 * check or the release of a pinned table. PinFunction alone is placed in its class table by hand,
 * under the state's lock, because it works on the Lua stack itself.
 */
#include "core/sharedarray/SharedArrayBindings.h"

#include "core/registry/LuaStringSet.h"
#include "core/registry/ShareObjectTranslatorLua.h"
#include "core/sharedarray/LuaAdapterException.h"
#include "core/sharedarray/LuaArrAccess64.h"
#include "core/sharedarray/LuaArrAccessAPI.h"
#include "core/sharedarray/LuaArrAccessExtension.h"
#include "core/sharedarray/LuaJitArrAccess.h"
#include "core/sharedarray/LuaJitType.h"
#include "platform/lua/Binder.h"

using namespace Engine::Lua;
using Ext = LuaArrAccessExtension;

namespace {

// An unbound view, whose pointer is null, shows up in scripts as 0.
int64_t AddressOf(const void* p) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p)); }

// The unchecked reads stay host-only; scripts get them with the checks of the checked reads
// (0 while unbound, an index error outside the array).
int32_t ScriptIntFast(LuaJitArrAccess& v, int32_t i) {
    // This test has to come first: on an unbound view the checked read returns 0 without throwing,
    // and the fast read would then go through a null table address.
    if (!v.IsValid()) return 0;
    (void)v.GetInt(i);
    // Reached only when the checked read above, called just for its index check, did not throw.
    return v.GetIntFast(i);
}
double ScriptDoubleFast(LuaJitArrAccess& v, int32_t i) {
    if (!v.IsValid()) return 0;
    (void)v.GetDouble(i);
    // The raw word is taken as a double, so a tagged integer such as 32167 comes out as
    // not-a-number here, while GetDouble converts it.
    return v.GetDoubleFast(i);
}

}  // namespace

void RegisterSharedArrayBindings(LuaEnv& env) {
    // The methods that LuaJitArrAccess overrides are virtual, so a call through these base-class
    // entries reaches the code of the concrete view.
    Class<LuaArrAccess>(env, "LuaArrAccess")
        .Method("ToString", &LuaArrAccess::ToString)
        .Method("OnGC",
                [](LuaArrAccess& v, lua_State* L) {
                    // The view lets go of the address before the registry reference is cleared; in
                    // the other order the table could become collectable while the view still
                    // pointed at it.
                    v.OnGC();
                    // The view's address is the key under which PinFunction stored the table, so
                    // only this view's entry is cleared.
                    LuaArrAccessAPI::ReleasePin(L, &v);
                })
        .Method("AutoDetectArch", &LuaArrAccess::AutoDetectArch)
        .Method("IsValid", &LuaArrAccess::IsValid)
        .Method("GetArrayCapacity", &LuaArrAccess::GetArrayCapacity)
        .Method("GetInt", &LuaArrAccess::GetInt)
        .Method("SetInt", &LuaArrAccess::SetInt)
        .Method("GetLong", &LuaArrAccess::GetLong)
        .Method("SetLong", &LuaArrAccess::SetLong)
        .Method("GetDouble", &LuaArrAccess::GetDouble)
        .Method("SetDouble", &LuaArrAccess::SetDouble);

    Class<LuaArrAccess64>(env, "LuaArrAccess64")
        .Base<LuaArrAccess>()
        .Getter("TableRawPtr", [](LuaArrAccess64& v) { return AddressOf(v.TableRawPtr); });

    Class<LuaJitArrAccess>(env, "LuaJitArrAccess")
        .Base<LuaArrAccess>()
        .Getter("TableRawPtr", [](LuaJitArrAccess& v) { return AddressOf(v.TableRawPtr); })
        .Method("GetIntFast", &ScriptIntFast)
        .Method("GetDoubleFast", &ScriptDoubleFast);

    // These switches are process-wide: AutoDetectArch, called on one view, changes how every
    // LuaJitArrAccess reads its slots.
    Class<LuaJitType>(env, "LuaJitType")
        .StaticField("LJ_TISNUM", &LuaJitType::LJ_TISNUM)
        .StaticGetter("LJ_TNUMX", &LuaJitType::LJ_TNUMX)
        .StaticField("LJ_DUALNUM", &LuaJitType::LJ_DUALNUM)
        .StaticField("GC64", &LuaJitType::GC64);

    // IsLuajit is consulted only when CreateLuaShareAccess makes a view; views that exist already
    // keep their kind.
    Class<LuaArrAccessAPI>(env, "LuaArrAccessAPI")
        .StaticField("IsLuajit", &LuaArrAccessAPI::IsLuajit)
        .Static("Init", &LuaArrAccessAPI::Init)
        .Static("CreateLuaShareAccess", &LuaArrAccessAPI::CreateLuaShareAccess)
        .Static("RegisterPinFunc", &LuaArrAccessAPI::RegisterPinFunc);
    {
        // PinFunction is the very C function of "lua_safe_pin_bind".
        StateLock lock(env.core().get());
        lua_State* L = env.L();
        GetClassPart(L, ClassOf<LuaArrAccessAPI>(), "class");
        // Binding through this entry and through the global share one registry table and one
        // layout verdict, so OnGC releases a table bound by either.
        lua_pushcfunction(L, &LuaArrAccessAPI::PinFunction);
        RawSetField(L, "PinFunction");
        lua_pop(L, 1);
    }

    // Each function takes the view as its first parameter and works through the LuaArrAccess
    // interface. ReadLong and WriteLong need a view with 64-bit integer access, which
    // LuaJitArrAccess lacks.
    Extension<Ext, LuaArrAccess>(env, "LuaArrAccessExtension", "LuaArrAccess")
        .Member("GetReadPosition", &Ext::GetReadPosition)
        .Member("SetReadPosition", &Ext::SetReadPosition)
        .Member("GetWritePosition", &Ext::GetWritePosition)
        .Member("SetWritePosition", &Ext::SetWritePosition)
        .Member("HowManyCanRead", &Ext::HowManyCanRead)
        .Member("HowManyCanWrite", &Ext::HowManyCanWrite)
        .Member("MoveReadPosition", &Ext::MoveReadPosition)
        .Member("MoveWritePosition", &Ext::MoveWritePosition)
        .Member("ReadInt", &Ext::ReadInt)
        .Member("ReadLong", &Ext::ReadLong)
        .Member("WriteInt", &Ext::WriteInt)
        .Member("WriteLong", &Ext::WriteLong);
    // One value serves all rings, so it has to be settled before any ring holds data. With
    // capacity 10, r = 9 and w = 4, going from 2 to 3 would turn 3 readable slots into 2. Below 2,
    // the data would wrap onto the slot of the write position.
    Class<Ext>(env, "LuaArrAccessExtension").StaticField("HeadSize", &Ext::HeadSize);

    Class<LuaStringSet>(env, "LuaStringSet")
        .Static("GetIndex", &LuaStringSet::GetIndex)
        .Static("GetStr", &LuaStringSet::GetStr)
        .Static("RemoveStr", &LuaStringSet::RemoveStr);

    Class<ShareObjectTranslator>(env, "ShareObjectTranslator")
        .StaticGetter("inst", &ShareObjectTranslator::inst)
        .Static("Clear", &ShareObjectTranslator::Clear)
        .Method("AddObject", [](ShareObjectTranslator& self, const ShareObjectTranslator::Object& obj) {
            return self.AddObject(obj);
        })
        .Method("GetObject", &ShareObjectTranslator::GetObject)
        .Method("GetIndex", &ShareObjectTranslator::GetIndex);
}
