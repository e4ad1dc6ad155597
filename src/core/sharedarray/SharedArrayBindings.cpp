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

int64_t AddressOf(const void* p) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p)); }

// The unchecked reads stay host-only; scripts get them with the checks of the checked reads
// (0 while unbound, an index error outside the array).
int32_t ScriptIntFast(LuaJitArrAccess* v, int32_t i) {
    if (!v->IsValid()) return 0;
    (void)v->GetInt(i);
    return v->GetIntFast(i);
}
double ScriptDoubleFast(LuaJitArrAccess* v, int32_t i) {
    if (!v->IsValid()) return 0;
    (void)v->GetDouble(i);
    return v->GetDoubleFast(i);
}

template <class C>
void ExtensionMethods(C& cls) {
    cls.Method("GetReadPosition", &Ext::GetReadPosition)
        .Method("SetReadPosition", &Ext::SetReadPosition)
        .Method("GetWritePosition", &Ext::GetWritePosition)
        .Method("SetWritePosition", &Ext::SetWritePosition)
        .Method("HowManyCanRead", &Ext::HowManyCanRead)
        .Method("HowManyCanWrite", &Ext::HowManyCanWrite)
        .Method("MoveReadPosition", &Ext::MoveReadPosition)
        .Method("MoveWritePosition", &Ext::MoveWritePosition)
        .Method("ReadInt", &Ext::ReadInt)
        .Method("ReadLong", &Ext::ReadLong)
        .Method("WriteInt", &Ext::WriteInt)
        .Method("WriteLong", &Ext::WriteLong);
}

}  // namespace

void RegisterSharedArrayBindings(LuaEnv& env) {
    auto view = Class<LuaArrAccess>(env, "LuaArrAccess");
    view.Method("ToString", &LuaArrAccess::ToString)
        .Method("OnGC",
                [](LuaArrAccess& v, lua_State* L) {
                    v.OnGC();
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
    ExtensionMethods(view);

    Class<LuaArrAccess64>(env, "LuaArrAccess64")
        .Base<LuaArrAccess>()
        .Getter("TableRawPtr", [](LuaArrAccess64* v) { return AddressOf(v->TableRawPtr); });

    Class<LuaJitArrAccess>(env, "LuaJitArrAccess")
        .Base<LuaArrAccess>()
        .Getter("TableRawPtr", [](LuaJitArrAccess* v) { return AddressOf(v->TableRawPtr); })
        .Method("GetIntFast", &ScriptIntFast)
        .Method("GetDoubleFast", &ScriptDoubleFast);

    Class<LuaJitType>(env, "LuaJitType")
        .StaticProperty(
            "LJ_TISNUM", []() { return LuaJitType::LJ_TISNUM.load(); }, [](uint32_t v) { LuaJitType::LJ_TISNUM = v; })
        .StaticGetter("LJ_TNUMX", []() { return LuaJitType::LJ_TNUMX; })
        .StaticProperty(
            "LJ_DUALNUM", []() { return LuaJitType::LJ_DUALNUM.load(); }, [](bool v) { LuaJitType::LJ_DUALNUM = v; })
        .StaticProperty(
            "GC64", []() { return LuaJitType::GC64.load(); }, [](bool v) { LuaJitType::GC64 = v; });

    Class<LuaArrAccessAPI>(env, "LuaArrAccessAPI")
        .StaticProperty(
            "IsLuajit", []() { return LuaArrAccessAPI::IsLuajit.load(); }, [](bool v) { LuaArrAccessAPI::IsLuajit = v; })
        .Static("Init", &LuaArrAccessAPI::Init)
        .Static("CreateLuaShareAccess", &LuaArrAccessAPI::CreateLuaShareAccess)
        .Static("RegisterPinFunc", [](LuaEnv& state) { LuaArrAccessAPI::RegisterPinFunc(state); });
    {
        // PinFunction is the very C function of "lua_safe_pin_bind".
        StateLock lock(env.core().get());
        lua_State* L = env.L();
        GetClassPart(L, ClassOf<LuaArrAccessAPI>(), "class");
        lua_pushcfunction(L, &LuaArrAccessAPI::PinFunction);
        RawSetField(L, "PinFunction");
        lua_pop(L, 1);
    }

    auto ext = Class<LuaArrAccessExtension>(env, "LuaArrAccessExtension");
    ext.StaticProperty(
           "HeadSize", []() { return Ext::HeadSize.load(); }, [](int32_t v) { Ext::HeadSize = v; })
        .Static("GetReadPosition", &Ext::GetReadPosition)
        .Static("SetReadPosition", &Ext::SetReadPosition)
        .Static("GetWritePosition", &Ext::GetWritePosition)
        .Static("SetWritePosition", &Ext::SetWritePosition)
        .Static("HowManyCanRead", &Ext::HowManyCanRead)
        .Static("HowManyCanWrite", &Ext::HowManyCanWrite)
        .Static("MoveReadPosition", &Ext::MoveReadPosition)
        .Static("MoveWritePosition", &Ext::MoveWritePosition)
        .Static("ReadInt", &Ext::ReadInt)
        .Static("ReadLong", &Ext::ReadLong)
        .Static("WriteInt", &Ext::WriteInt)
        .Static("WriteLong", &Ext::WriteLong);

    Class<LuaStringSet>(env, "LuaStringSet")
        .Static("GetIndex", &LuaStringSet::GetIndex)
        .Static("GetStr", &LuaStringSet::GetStr)
        .Static("RemoveStr", &LuaStringSet::RemoveStr);

    Class<ShareObjectTranslator>(env, "ShareObjectTranslator")
        .StaticGetter("inst", &ShareObjectTranslator::inst)
        .Static("Clear", &ShareObjectTranslator::Clear)
        .Method("AddObject", [](ShareObjectTranslator* self, const ShareObjectTranslator::Object& obj) {
            return self->AddObject(obj);
        })
        .Method("GetObject", &ShareObjectTranslator::GetObject)
        .Method("GetIndex", &ShareObjectTranslator::GetIndex);
}
