// The asset facade: load/copy/release churn of 10,000 assets from 50 bundles against making
// and destroying the same scene objects directly; the unloader's frame slice against its
// 2 ms; applying a 20 MB hot-update package against `unzip -t` plus `md5sum` of the file.
#include <benchmark/benchmark.h>
#include <lz4frame.h>
#include <openssl/evp.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "assets/Asset.h"
#include "assets/AssetManager.h"
#include "assets/Updater.h"
#include "assets/Versions.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Loop.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace fs = std::filesystem;

namespace {

// 50 bundles of 200 assets give the 10,000 objects that one iteration of the load and baseline
// benchmarks handles.
constexpr int Bundles = 50, PerBundle = 200;

void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Used both to write the content and to load it, so the two always agree: Path(3, 7) is
// "Assets/GameAssets/B3/T7.prefab", stored in bundle b3.
std::string Path(int b, int i) { return "Assets/GameAssets/B" + std::to_string(b) + "/T" + std::to_string(i) + ".prefab"; }

// Builds a complete content folder on disk and points the engine's global folders at it, so only
// one may be alive at a time. It is made outside the timed loops.
struct Content {
    fs::path root = fs::temp_directory_path() / "vantor-bench-assets";
    Content() {
        // Clears what an aborted earlier run may have left, so old bundles cannot mix with the new
        // ones.
        fs::remove_all(root);
        nlohmann::json m;
        m["version"] = "";
        for (int b = 0; b < Bundles; ++b) {
            std::vector<std::pair<std::string, Engine::AssetBundle::Entry>> entries;
            for (int i = 0; i < PerBundle; ++i) {
                // The template text matches the one in the baseline benchmark, so both make the
                // same object with one child.
                entries.push_back({Path(b, i), {"ObjectTemplate", "name T\nchild C 0 1 0\n"}});
                m["nameWithBundles"][Path(b, i)] = {"b" + std::to_string(b)};
            }
            WriteFile(root / "streaming/Res/Android" / ("b" + std::to_string(b)),
                      std::string(89, '\0') + Engine::AssetBundle::Write(entries));
        }
        const std::string text = m.dump();
        std::string frame(LZ4F_compressFrameBound(text.size(), nullptr), '\0');
        // The first size was only an upper bound; the frame is cut to the bytes really written, or
        // the manifest would end in padding.
        frame.resize(LZ4F_compressFrame(frame.data(), frame.size(), text.data(), text.size(), nullptr));
        WriteFile(root / "streaming/Res/Android/manifest.json", frame);
        fs::create_directories(root / "persistent");
        Engine::Application::SetPersistentFolder((root / "persistent").string());
        Engine::Application::SetPackagedFolder((root / "streaming").string());
        // Benchmarks share one process, so state from an earlier one is dropped before Initialize
        // runs. The folders must be set and the manifest written by then.
        Asset::ResetForTests();
        Versions::Initialize();
    }
    // The managers and bundles are released first and the files removed last, so nothing is still
    // loaded from a folder that is already gone.
    ~Content() {
        AssetManager::Clear();
        Asset::ResetForTests();
        Engine::AssetBundle::UnloadAll(true);
        fs::remove_all(root);
    }
};

// Each object is destroyed before the next is made, so one instance exists at a time and the
// figure covers the whole round trip through the facade.
void BM_AssetLoadCopyRelease(benchmark::State& state) {
    Content c;
    for (auto _ : state) {
        for (int b = 0; b < Bundles; ++b)
            for (int i = 0; i < PerBundle; ++i) Engine::Object::DestroyNow(AssetManager::Instantiate(Path(b, i)));
    }
    state.SetItemsProcessed(state.iterations() * Bundles * PerBundle);
}
BENCHMARK(BM_AssetLoadCopyRelease)->Unit(benchmark::kMillisecond);

// The template is parsed once outside the loop, so this measures only making and destroying
// objects, the part the facade cannot avoid.
void BM_SceneObjectMakeDestroyBaseline(benchmark::State& state) {
    auto t = Engine::ObjectTemplate::Parse("T", "name T\nchild C 0 1 0\n");
    for (auto _ : state) {
        for (int n = 0; n < Bundles * PerBundle; ++n) Engine::Object::DestroyNow(t->Instantiate());
    }
    state.SetItemsProcessed(state.iterations() * Bundles * PerBundle);
}
BENCHMARK(BM_SceneObjectMakeDestroyBaseline)->Unit(benchmark::kMillisecond);

// One frame's unloading with 10,000 due entries: the updater stops once its 2 ms slice is
// spent (the slice is tested before each entry).
void BM_UnloaderSlice(benchmark::State& state) {
    Engine::Time::SetClock(std::make_shared<Engine::RealClock>());
    Content c;
    Updater::InitializeOnLoad();
    Engine::Loop::RunFrame(0);  // the updater starts
    // Entries become due as soon as they are released, so a single frame faces the full backlog.
    Loadable::WaitUnloadTime = 0;
    double worst = 0, total = 0;
    int64_t unloaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Loading and releasing at once leaves every asset unused but still held, which is the
        // backlog the timed frame works on.
        for (int b = 0; b < Bundles; ++b)
            for (int i = 0; i < PerBundle; ++i) Asset::Load(Path(b, i), "Object")->Release();
        const size_t before = Asset::Unused().size();
        // Spins for 5 ms so that the real clock has clearly moved on since the last release and
        // the zero wait has passed for every entry.
        const auto wait = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        while (std::chrono::steady_clock::now() < wait) {
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        Engine::Loop::RunFrame(0);
        // Measured by hand besides the benchmark's own timer, because the worst single frame is
        // wanted and the library reports averages.
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        unloaded += static_cast<int64_t>(before - Asset::Unused().size());
        worst = std::max(worst, ms);
        total += ms;
        // Drops what the slice did not reach, so each iteration starts with the same backlog and
        // not a growing one.
        Asset::ClearCache();
        Engine::AssetBundle::UnloadAll(true);
        state.ResumeTiming();
    }
    state.counters["frame_ms_mean"] = total / static_cast<double>(state.iterations());
    state.counters["frame_ms_worst"] = worst;
    state.counters["unloaded_per_frame"] = static_cast<double>(unloaded) / static_cast<double>(state.iterations());
}
// The count is fixed because the timed part is tiny next to the untimed reload of 10,000 assets;
// left to itself, the library would repeat that reload many more times to fill its minimum time.
BENCHMARK(BM_UnloaderSlice)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

struct Package {
    fs::path root = fs::temp_directory_path() / "vantor-bench-hotupdate";
    fs::path file = root / "update.pkg";
    Package() {
        fs::remove_all(root);
        fs::create_directories(root);
        const fs::path zipPath = root / "z.zip";
        int err = 0;
        zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        // A fixed seed gives the same bytes on every run, so results can be compared.
        std::mt19937 gen(1);
        std::vector<std::string> data(20);
        for (int i = 0; i < 20; ++i) {
            data[i].resize(1 << 20);
            // Half random, half text: about what scripts and assets compress to.
            for (size_t k = 0; k < data[i].size(); ++k)
                data[i][k] = k % 2 ? static_cast<char>(gen() & 0xff) : static_cast<char>('a' + k % 23);
            // The source is created with a free flag of 0, so libzip reads straight from data. The
            // strings must stay alive and unmoved until zip_close, which is when the archive is
            // written.
            zip_file_add(z, ("Src/F" + std::to_string(i) + ".bin").c_str(),
                         zip_source_buffer(z, data[i].data(), data[i].size(), 0), ZIP_FL_ENC_UTF_8);
        }
        zip_close(z);
        std::ifstream in(zipPath, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        unsigned char md[16];
        unsigned int n = 0;
        EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_md5(), nullptr);
        // The package is the 16 raw digest bytes followed by the zip; the digest covers the zip
        // alone, not itself.
        WriteFile(file, std::string(reinterpret_cast<char*>(md), 16) + bytes);
        // The bare zip is kept beside the package because the baseline's unzip runs on an archive
        // without the digest in front.
        WriteFile(root / "plain.zip", bytes);
    }
    ~Package() { fs::remove_all(root); }
};

// Every iteration unpacks into the same out folder, so all but the first write over files that
// already exist.
void BM_UnZipHotUpdate20MB(benchmark::State& state) {
    Package p;
    for (auto _ : state)
        if (!AssetManager::UnZipHotUpdate(p.file.string(), (p.root / "out").string())) state.SkipWithError("refused");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(p.file)));
}
BENCHMARK(BM_UnZipHotUpdate20MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnzipTestPlusMd5sumBaseline(benchmark::State& state) {
    Package p;
    // unzip tests the archive without writing files, and && makes either tool's failure the
    // command's exit status. The time includes starting the shell and both tools.
    const std::string cmd = "unzip -tqq '" + (p.root / "plain.zip").string() + "' && md5sum '" + p.file.string() +
                            "' > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("unzip or md5sum failed");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(p.file)));
}
BENCHMARK(BM_UnzipTestPlusMd5sumBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
