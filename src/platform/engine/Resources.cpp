/*
 * Counts requests for asset unloading, garbage collection and haptics start-up, and keeps a folder
 * of objects by path. An unload request hands back an operation that watches the frame counter, so
 * callers can wait on it as on real work. The counters, the frame delay and the folder are static
 * state that lives until the reset functions run, and each class resets only its own part.
 */
#include "platform/engine/Resources.h"

#include <stdexcept>

#include "platform/engine/Time.h"

namespace Engine {
namespace {
// Done once the frame count reaches the frame it was given.
class FrameCountOperation : public AsyncOperation {
public:
    // With frame count 10 and a delay of 1, doneFrame is 11, so isDone turns true once frame 11 is
    // reached; with a delay of 0 it is true at once.
    explicit FrameCountOperation(int doneFrame) : _doneFrame(doneFrame) {}
    bool isDone() const override { return Time::frameCount() >= _doneFrame; }
    float progress() const override { return isDone() ? 1.0f : 0.0f; }

private:
    int _doneFrame;
};

int g_unloadFrames = 1;
int g_unloadCount = 0;
int g_gcCount = 0;
int g_hapticsCount = 0;
}  // namespace

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    ++g_unloadCount;
    // The delay is read here, so changing it later does not move operations already handed out.
    return std::make_shared<FrameCountOperation>(Time::frameCount() + g_unloadFrames);
}

void Resources::SetUnloadUnusedAssetsFrames(int frames) {
    if (frames < 0) throw std::invalid_argument("Resources::SetUnloadUnusedAssetsFrames: frames must be >= 0");
    g_unloadFrames = frames;
}

int Resources::unloadUnusedAssetsCount() { return g_unloadCount; }

namespace {
std::map<std::string, std::shared_ptr<Object>>& Folder() {
    // Allocated once and never freed, so the folder stays usable while other statics are being
    // destroyed at exit.
    static auto* folder = new std::map<std::string, std::shared_ptr<Object>>;
    return *folder;
}
}  // namespace

void Resources::Add(const std::string& path, std::shared_ptr<Object> object) { Folder()[path] = std::move(object); }

std::shared_ptr<Object> Resources::Load(const std::string& path) {
    auto it = Folder().find(path);
    // An object destroyed elsewhere may still have an entry here; it is reported as null, like an
    // unknown path.
    return it == Folder().end() || !it->second->IsAlive() ? nullptr : it->second;
}

void Resources::UnloadAsset(const std::shared_ptr<Object>& object) {
    if (!object) return;
    // Entries are matched by pointer, so an object added under several paths leaves all of them.
    std::erase_if(Folder(), [&](const auto& kv) { return kv.second == object; });
    Object::DestroyNow(object);
}

void Resources::ResetForTests() {
    Folder().clear();
    g_unloadFrames = 1;
    g_unloadCount = 0;
}

void System::GC() { ++g_gcCount; }
int System::gcCount() { return g_gcCount; }
void System::ResetForTests() { g_gcCount = 0; }

void Haptics::Init() { ++g_hapticsCount; }
int Haptics::initCount() { return g_hapticsCount; }
void Haptics::ResetForTests() { g_hapticsCount = 0; }

}  // namespace Engine
