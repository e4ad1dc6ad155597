#pragma once
// The downloader's script API (Velmont.Download.*) and the WebReuqest component.
namespace Engine::Lua {
class LuaEnv;
}

void RegisterDownloadBindings(Engine::Lua::LuaEnv& env);
