#pragma once
// The scripts' control of the vendor SDK stand-ins (Engine.Sdks): the next outcomes of their
// operations, so content such as the demo chooses success, cancel, error or silence.
namespace Engine::Lua {
class LuaEnv;
}

void RegisterVendorSdkBindings(Engine::Lua::LuaEnv& env);
