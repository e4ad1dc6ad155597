// Loading a 1 MB packed script through the script loader against reading and running the
// same plain file.
#include <benchmark/benchmark.h>
#include <lz4frame.h>

#include <filesystem>
#include <fstream>

#include "assets/AssetManager.h"
#include "platform/engine/Application.h"
#include "platform/lua/LuaEnv.h"

namespace fs = std::filesystem;

namespace {
struct Fixture {
    fs::path root;
    std::string plainPath;
    Fixture() {
        root = fs::temp_directory_path() / "vantor-bench-scripts";
        fs::create_directories(root / "Src");
        std::string text = "local t = {}\n";
        for (int i = 0; text.size() < (1u << 20); ++i) text += "t[" + std::to_string(i) + "] = 'value " + std::to_string(i) + "'\n";
        text += "return #t\n";
        std::string packed(89, '\0');
        std::string frame(LZ4F_compressFrameBound(text.size(), nullptr), '\0');
        size_t n = LZ4F_compressFrame(frame.data(), frame.size(), text.data(), text.size(), nullptr);
        packed.append(frame.data(), n);
        std::ofstream(root / "Src/Big.txt", std::ios::binary) << packed;
        plainPath = (root / "Big.lua").string();
        std::ofstream(plainPath, std::ios::binary) << text;
        Engine::Application::SetPersistentFolder(root.string());
    }
    ~Fixture() { fs::remove_all(root); }
};

void Run(benchmark::State& state, Engine::Lua::LuaEnv& env, const std::string& bytes, const char* name) {
    lua_State* L = env.L();
    if (luaL_loadbufferx(L, bytes.data(), bytes.size(), name, "t") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
        state.SkipWithError(lua_tostring(L, -1));
    lua_pop(L, 1);
}

void BM_PlainScriptReadAndRun(benchmark::State& state) {
    Fixture f;
    Engine::Lua::LuaEnv env;
    for (auto _ : state) {
        std::ifstream in(f.plainPath, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        Run(state, env, bytes, "@Big.lua");
    }
}
BENCHMARK(BM_PlainScriptReadAndRun)->Unit(benchmark::kMillisecond);

void BM_PackedScriptLoadAndRun(benchmark::State& state) {
    Fixture f;
    Engine::Lua::LuaEnv env;
    for (auto _ : state) {
        std::string name = "Big";
        auto bytes = AssetManager::LoadScript(name);
        if (!bytes) {
            state.SkipWithError("packed script not found");
            break;
        }
        Run(state, env, *bytes, "@Big.lua");
    }
}
BENCHMARK(BM_PackedScriptLoadAndRun)->Unit(benchmark::kMillisecond);
}  // namespace
