// The sound manager's post path: 1,000 effect posts per frame on an initialised manager (the
// bank loaded by the first), against the middleware's own send of the same events, in time per
// post. The instances are stopped and the record cleared between frames, outside the timing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/AppConfig.h"
#include "platform/engine/Application.h"
#include "platform/engine/Loop.h"
#include "platform/engine/SceneObject.h"
#include "platform/packages/sound/SoundEngine.h"
#include "presentation/sound/SoundMgr.h"

using namespace Engine;
using Engine::Sound::SoundSystem;

namespace {

// Each iteration is one frame of this many posts. The number is even, so the two events get 500
// each.
constexpr int kPosts = 1000;

// Writes a small bank and its index to a temporary folder, then starts a manager on them. The
// files and folder settings must come before the manager, which would otherwise have nothing to
// load.
struct SoundScene {
    std::filesystem::path root;
    std::shared_ptr<Vantor::SoundMgr> mgr;

    SoundScene() {
        root = std::filesystem::temp_directory_path() / "vantor-sound-bench";
        auto folder = root / "packaged/Audio/GeneratedSoundBanks/Android";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(folder / "SoundbanksInfo.xml")
            << "<SoundBanksInfo><SoundBanks><SoundBank><ShortName>Fx</ShortName><IncludedEvents>"
               "<Event Id=\"1001\"/><Event Id=\"1002\"/></IncludedEvents></SoundBank></SoundBanks></SoundBanksInfo>";
        // The ids have to match the index above and the 1001 + (i & 1) of the posting loops.
        std::ofstream(folder / "Fx.bnk") << R"({"events": [{"id": 1001, "name": "Hit", "length": 0.5}, {"id": 1002}]})";
        Application::SetPackagedFolder((root / "packaged").string());
        Application::SetPersistentFolder((root / "persistent").string());
        AppConfig::Instance().init();
        mgr = SceneObject::New("Sound")->AddComponent<Vantor::SoundMgr>();
        // Four frames of 0.05 s give the manager time to start; the benchmark checks initialized
        // afterwards.
        for (int i = 0; i < 4; ++i) Loop::RunFrame(0.05f);
    }
    ~SoundScene() {
        Object::DestroyNow(mgr->sceneObject());
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Keeps one frame's 1,000 instances and records from piling up into the next and slowing its
    // posts.
    void EndFrame() {
        mgr->StopSESound();
        SoundSystem::ClearRecord();
    }
};

void BM_SoundMgrPlaySESound(benchmark::State& state) {
    SoundScene scene;
    // After SkipWithError the timed loop runs no iterations.
    if (!scene.mgr->initialized) state.SkipWithError("the sound manager did not start");
    for (auto _ : state) {
        for (int i = 0; i < kPosts; ++i) benchmark::DoNotOptimize(scene.mgr->PlaySESound(1001 + (i & 1)));
        state.PauseTiming();
        scene.EndFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
}

void BM_MiddlewareSend(benchmark::State& state) {
    SoundScene scene;
    // The direct sends bypass the manager, so the bank is loaded here first.
    if (!scene.mgr->LoadSound(1001)) state.SkipWithError("the bank did not load");
    for (auto _ : state) {
        for (int i = 0; i < kPosts; ++i)
            benchmark::DoNotOptimize(SoundSystem::Send(1001 + (i & 1), scene.mgr->listenerSE, 1));
        state.PauseTiming();
        scene.EndFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
}

}  // namespace

// The time shown is for a whole frame, so its microseconds read as nanoseconds per post: 250 us is
// 250 ns each.
BENCHMARK(BM_SoundMgrPlaySESound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MiddlewareSend)->Unit(benchmark::kMicrosecond);

