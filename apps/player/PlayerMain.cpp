// The headless player: brings the application object up on a content folder and runs frames.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "Scenes.h"
#include "assets/PathManager.h"
#include "core/composition/Main.h"
#include "core/log/LogUtil.h"
#include "devtools/TestServer.h"
#include "platform/engine/Application.h"
#include "platform/engine/BoxRender.h"
#include "platform/engine/BuildScenes.h"
#include "platform/engine/PngFile.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Time.h"

namespace fs = std::filesystem;

namespace {
// The defaults describe a run with no arguments: the demo content at a fixed step of 1/60 s,
// unpaced, until the program quits itself. Run overwrites single fields while it parses, so a
// repeated option keeps its last value.
struct Options {
    std::string content = "content/demo";
    std::string data;
    // Any negative value means no limit, and the run then ends only when Loop::hasQuit() turns
    // true.
    long frames = -1;
    double dt = 1.0 / 60.0;
    double fixedDt = 0.02;
    bool realtime = false;
    std::string platform = "Android";
    std::string scene;
    int echoPort = 0;
    // Frames are counted from 1, so -1 never matches a frame and never counts as missed at the end
    // of the run.
    long snapshot = -1;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: vantor-player [--content DIR] [--data DIR] [--frames N] [--dt S] [--fixed-dt S]\n"
                 "                     [--realtime] [--platform NAME] [--scene NAME] [--echo-port N]\n"
                 "                     [--snapshot N]\n"
                 "--snapshot N: after frame N, what the scene shows as DATA/<scene>-N.png\n"
                 "--echo-port N: a TCP echo peer on 127.0.0.1:N while the frames run\n"
                 "platforms: Android IPhone Windows MacOS Browser WindowsEditor\n"
                 "           MacEditor Linux LinuxEditor\n");
}

// Compares the name exactly, case included, with what PlatformKindName gives for each kind in the
// list. A kind missing from this list cannot be chosen even if it has a name. On false, out is
// left unset.
bool ParsePlatform(const std::string& name, Engine::PlatformKind& out) {
    using P = Engine::PlatformKind;
    for (P p : {P::Android, P::IPhone, P::Windows, P::MacOS, P::Browser, P::WindowsEditor,
                P::MacEditor, P::Linux, P::LinuxEditor}) {
        if (name == Engine::PlatformKindName(p)) {
            out = p;
            return true;
        }
    }
    return false;
}

// A variable that is set but empty counts as unset, which keeps the result from becoming a folder
// directly under the root such as "/vantor".
std::string DefaultDataFolder() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/vantor";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/vantor";
    return (fs::temp_directory_path() / "vantor").string();
}

// The whole text must be one number: "12x" stops early and fails, and "" fails because nothing was
// consumed. "1e3" passes, and so do "inf" and "nan", so every caller has to test the range itself.
// out is written even when the result is false.
bool ParseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end && *end == '\0' && end != text;
}

// Positive, at least min, and still finite and positive as a float.
bool PositiveFloat(double v, double min) {
    // A tiny double can vanish in the narrowing: 1e-60 is above 0 as a double but becomes 0 as a
    // float, and the frame loop works in floats.
    auto f = static_cast<float>(v);
    return v > 0 && v >= min && std::isfinite(f) && f > 0;
}

// Returns the exit code so that callers can write "return Fail(...)". Failures end with 1, while
// an unknown option or a missing value ends with 2.
int Fail(const std::string& message) {
    std::fprintf(stderr, "vantor-player: %s\n", message.c_str());
    return 1;
}

// Works in a strict order: parse, check the folders, set up the engine's global state, attach the
// log watch, load the scene, run the first frame on its own, then the rest. The engine settings
// must be in place before the scene loads, since scene code may read them.
int Run(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. It must be called once per option; a second call would swallow the following
        // argument.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vantor-player: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        double num = 0;
        if (a == "--content") o.content = value("--content");
        else if (a == "--data") o.data = value("--data");
        else if (a == "--frames") {
            // The range test is negated as a whole so that NaN, for which every comparison is
            // false, is refused too. 2.5 is refused by the floor test, and 1e3 is accepted as
            // 1000.
            if (!ParseNumber(value("--frames"), num) || !(num >= 1 && num <= 1e12) || num != std::floor(num))
                return Fail("--frames needs a whole count of at least 1");
            o.frames = static_cast<long>(num);
        } else if (a == "--dt") {
            if (!ParseNumber(value("--dt"), num) || !PositiveFloat(num, 0)) return Fail("--dt needs seconds > 0");
            o.dt = num;
        } else if (a == "--fixed-dt") {
            if (!ParseNumber(value("--fixed-dt"), num) || !PositiveFloat(num, Engine::Time::kMinFixedStep))
                return Fail("--fixed-dt needs seconds of at least 0.0001");
            o.fixedDt = num;
        } else if (a == "--realtime") o.realtime = true;
        else if (a == "--platform") o.platform = value("--platform");
        else if (a == "--scene") o.scene = value("--scene");
        else if (a == "--echo-port") {
            // The range tests stand before the cast, which truncates: 80.5 becomes 80, differs
            // from num and is refused.
            if (!ParseNumber(value("--echo-port"), num) || num < 1 || num > 65535 || num != static_cast<int>(num))
                return Fail("--echo-port needs a port 1 .. 65535");
            o.echoPort = static_cast<int>(num);
        } else if (a == "--snapshot") {
            if (!ParseNumber(value("--snapshot"), num) || !(num >= 1 && num <= 1e12) || num != std::floor(num))
                return Fail("--snapshot needs a frame number of at least 1");
            o.snapshot = static_cast<long>(num);
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            Usage();
            return 2;
        }
    }

    Engine::PlatformKind platform;
    if (!ParsePlatform(o.platform, platform)) return Fail("unknown platform " + o.platform);
    std::error_code ec;
    fs::path content = fs::absolute(o.content, ec);
    if (!fs::is_directory(content)) return Fail("content folder not found: " + o.content);
    // Both paths are made absolute before they are compared, so a relative --data and an absolute
    // --content that name related places can still be matched.
    fs::path data = fs::absolute(o.data.empty() ? DefaultDataFolder() : o.data, ec);
    // The data folder's downloaded content is deleted when a version check fails: it must never
    // take the packaged content with it.
    if (PathManager::FoldersOverlap(data.string(), content.string()))
        return Fail("the data folder " + data.string() + " must lie outside the content folder " + content.string() +
                    " (it may not be it, hold it or lie inside it)");
    // The error code is not read: the folder may already exist, and the is_directory test that
    // follows is what decides.
    fs::create_directories(data, ec);
    if (!fs::is_directory(data)) return Fail("cannot create data folder: " + data.string());

    Engine::PlatformLog::SetMainThread();
    Engine::Application::SetPlatform(platform);
    Engine::Application::SetPackagedFolder(content.string());
    Engine::Application::SetPersistentFolder(data.string());
    // Camera renders into a target draw their renderers as boxes, so a saved pass shows something.
    Engine::Camera::SetRenderFunction(&Engine::BoxRender::Draw);
    Engine::Application::SetInstallFolder((content / "base.apk").string());
    // The choice of clock goes together with the pause at the end of runFrame. Without --realtime
    // the frames run back to back, each still passing dt to the loop.
    if (o.realtime) Engine::Time::SetClock(std::make_shared<Engine::RealClock>());
    else Engine::Time::SetClock(std::make_shared<Engine::ManualClock>());
    Engine::Time::SetFixedStep(static_cast<float>(o.fixedDt));

    // Start-up fails when an exception reaches the log before the first frame has finished. The
    // sink may be called from any thread, even after its removal, so it owns what it writes.
    struct StartWatch {
        std::mutex mutex;
        bool starting = true;
        std::string error;
    };
    auto watch = std::make_shared<StartWatch>();
    // The lambda holds its own reference to the watch, so a late call from another thread still
    // finds a live mutex after Run has returned.
    int sink = Engine::PlatformLog::AddSink([watch](const Engine::LogRecord& r) {
        std::lock_guard lock(watch->mutex);
        // The first exception is kept and later ones do not replace it, so the reported message is
        // the earliest one.
        if (watch->starting && r.type == Engine::LogKind::Exception && watch->error.empty()) watch->error = r.message;
    });

    // Echoes every byte it receives; up before the first frame, closed after quit.
    std::unique_ptr<TestServer> echo;
    if (o.echoPort > 0) {
        try {
            // A failure to start the peer is turned into a message and exit code 1 here, before
            // any scene is loaded.
            echo = std::make_unique<TestServer>(o.echoPort);
        } catch (const std::exception& e) {
            return Fail(std::string("cannot start the echo peer: ") + e.what());
        }
    }

    if (!o.scene.empty()) {
        auto& scenes = PlayerScenes();
        auto it = scenes.find(o.scene);
        if (it == scenes.end()) return Fail("unknown scene " + o.scene);
        // Through the build, so a scene can load itself again.
        Engine::BuildScenes::AddToBuild(o.scene, it->second);
        Engine::BuildScenes::LoadScene(o.scene);
    } else {
        // Without --scene the real application starts: a single object that carries the Main
        // component.
        Engine::Loop::LoadScene([] { Engine::SceneObject::New("Main")->AddComponent<Main>(); });
    }

    long frame = 0;
    std::string snapshotError;
    auto runFrame = [&]() {
        Engine::Loop::RunFrame(static_cast<float>(o.dt));
        // Counted after the frame has run, so the first completed frame is number 1 and --snapshot
        // 1 shows the state after it.
        ++frame;
        if (frame == o.snapshot) {
            std::string name = (o.scene.empty() ? std::string("main") : o.scene) + "-" + std::to_string(frame) + ".png";
            try {
                auto picture = ScenePicture(o.scene);
                if (!picture) throw std::runtime_error("the scene shows nothing (no main camera)");
                Engine::PngFile::Save(*picture, (data / name).string());
                std::fprintf(stderr, "vantor-player: snapshot %s\n", (data / name).string().c_str());
            } catch (const std::exception& e) {
                // The error is kept for later instead of ending the run, so the remaining frames
                // and the normal quit still happen; Run reports it at the end.
                snapshotError = std::string("cannot write the snapshot ") + name + ": " + e.what();
            }
        }
        // The pause is added to the time the frame took, so a frame that needs 5 ms with dt at 16
        // ms lasts about 21 ms.
        if (o.realtime) Engine::Time::Sleep(o.dt);
    };
    // Runs outside the loop below because start-up is judged on it. The loop then compares with
    // the count already at 1, so --frames 1 runs exactly one frame.
    runFrame();
    std::string startError;
    {
        std::lock_guard lock(watch->mutex);
        // Cleared under the sink's own lock, so an exception logged from another thread counts
        // either wholly as a start-up error or not at all.
        watch->starting = false;
        startError = watch->error;
    }
    Engine::PlatformLog::RemoveSink(sink);
    if (!startError.empty()) {
        Engine::Loop::Quit();
        return Fail("start-up failed: " + startError);
    }
    while (!Engine::Loop::hasQuit() && (o.frames < 0 || frame < o.frames)) runFrame();
    // A scene may have quit by itself during a frame, and Quit must not be run a second time for
    // it.
    if (!Engine::Loop::hasQuit()) Engine::Loop::Quit();
    if (echo) echo->Close();
    if (!snapshotError.empty()) return Fail(snapshotError);
    // With --frames 10 --snapshot 20 the count stops at 10, and 20 > 10 makes the run fail instead
    // of ending quietly without a picture.
    if (o.snapshot > frame) return Fail("the run ended before the snapshot's frame " + std::to_string(o.snapshot));
    std::fprintf(stderr, "vantor-player: %ld frames; log file %s\n", frame, LogUtil::GetLogPath("").c_str());
    return 0;
}
}  // namespace

// Set-up errors that Run does not handle itself, such as those from the filesystem calls without
// an error code, end here as a message and exit code 1.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
