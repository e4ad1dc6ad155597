// Loading a 1 MB packed script through the script loader: against reading and running the same
// plain file, and (without running it) against a plain sized read and one-call decode of the
// same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lz4frame.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "assets/AssetManager.h"
#include "platform/engine/Application.h"
#include "platform/lua/LuaEnv.h"

namespace fs = std::filesystem;

namespace {
// Bytes that stand ahead of the LZ4 frame in a packed file. The fixture writes them and the plain
// decode steps over them, so both must use the same count.
constexpr size_t kPrefix = 89;

// Writes one generated script twice, plain and packed, so that the benchmarks work on the same
// text, and deletes the folder when it goes out of scope.
struct Fixture {
    fs::path root;
    std::string plainPath, packedPath;
    Fixture() {
        root = fs::temp_directory_path() / "vantor-bench-scripts";
        fs::create_directories(root / "Src");
        std::string text = "local t = {}\n";
        for (int i = 0; text.size() < (1u << 20); ++i) text += "t[" + std::to_string(i) + "] = 'value " + std::to_string(i) + "'\n";
        // The entries start at t[0], which the length operator leaves out: with entries 0 to 9 the
        // chunk would return 9.
        text += "return #t\n";
        // As the content tool packs them: the frame declares its content size.
        LZ4F_preferences_t prefs{};
        prefs.frameInfo.contentSize = text.size();
        std::string packed(kPrefix, '\0');
        std::string frame(LZ4F_compressFrameBound(text.size(), &prefs), '\0');
        // The bound is a worst case; n is the real length of the frame, and only that many bytes
        // are appended.
        size_t n = LZ4F_compressFrame(frame.data(), frame.size(), text.data(), text.size(), &prefs);
        packed.append(frame.data(), n);
        packedPath = (root / "Src/Big.txt").string();
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before anything reads it.
        std::ofstream(packedPath, std::ios::binary) << packed;
        plainPath = (root / "Big.lua").string();
        std::ofstream(plainPath, std::ios::binary) << text;
        // The loader benchmarks ask only for the name Big, while the packed file lies in Src under
        // this folder.
        Engine::Application::SetPersistentFolder(root.string());
    }
    ~Fixture() { fs::remove_all(root); }
};

void Run(benchmark::State& state, Engine::Lua::LuaEnv& env, const std::string& bytes, const char* name) {
    lua_State* L = env.L();
    // Mode "t" accepts source text only, not precompiled chunks. The call runs only if loading
    // succeeded, and on either path one value is left, the result or the error message, so the
    // single pop keeps the stack level.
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

// The baseline of the read: one read of the whole file, one decode call into a buffer of the
// frame's declared size.
void BM_PackedScriptRead_PlainReadAndDecode(benchmark::State& state) {
    Fixture f;
    LZ4F_dctx* ctx = nullptr;
    // Created once and reset in each pass, so the cost of setting it up stays out of the timing.
    LZ4F_createDecompressionContext(&ctx, LZ4F_VERSION);
    for (auto _ : state) {
        int fd = ::open(f.packedPath.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        ::fstat(fd, &st);
        std::string file(static_cast<size_t>(st.st_size), '\0');
        ssize_t got = ::read(fd, file.data(), file.size());
        ::close(fd);
        if (got != st.st_size) {
            state.SkipWithError("short read");
            break;
        }
        LZ4F_frameInfo_t info{};
        // Goes in as the number of bytes available and comes back as the length of the frame
        // header, which is where the decoding below goes on.
        size_t header = file.size() - kPrefix;
        LZ4F_resetDecompressionContext(ctx);
        LZ4F_getFrameInfo(ctx, &info, file.data() + kPrefix, &header);
        std::string text(static_cast<size_t>(info.contentSize), '\0');
        // Both are in and out: dst goes in as the room in text and comes back as the bytes
        // written, src likewise for the input.
        size_t dst = text.size(), src = file.size() - kPrefix - header;
        size_t rc = LZ4F_decompress(ctx, text.data(), &dst, file.data() + kPrefix + header, &src, nullptr);
        // A return of 0 means that the frame is fully decoded; any other value is an error or a
        // hint that more input is wanted.
        if (rc != 0 || dst != text.size()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(text.data());
    }
    // The error paths leave the loop by break, so they pass here as well and the context is freed.
    LZ4F_freeDecompressionContext(ctx);
}
BENCHMARK(BM_PackedScriptRead_PlainReadAndDecode)->Unit(benchmark::kMicrosecond);

// Loads without running, to be set against the plain read and decode above.
void BM_PackedScriptRead_Loader(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        std::string name = "Big";
        auto bytes = AssetManager::LoadScript(name);
        if (!bytes) {
            state.SkipWithError("packed script not found");
            break;
        }
        benchmark::DoNotOptimize(bytes->data());
    }
}
BENCHMARK(BM_PackedScriptRead_Loader)->Unit(benchmark::kMicrosecond);
}  // namespace
