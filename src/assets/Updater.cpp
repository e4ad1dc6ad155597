/*
 * Stamps the start of each frame's update on the engine clock, then has the asset cache unload
 * unused bundles; busy() measures the slice from that stamp. A weak reference names the current
 * updater without keeping it alive, and InitializeOnLoad makes a new one only when that reference
 * leads to no live component.
 */
#include "assets/Updater.h"

#include "assets/Asset.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

float Updater::maxUpdateTimeSlice = 0;
float Updater::_realtimeSinceUpdateStartup = 0;

namespace {
std::weak_ptr<Updater>& Instance() {
    static auto* instance = new std::weak_ptr<Updater>;
    return *instance;
}
// The slice is measured on the double clock: a float of seconds since start-up is too coarse
// for 2 ms after a few hours.
double g_updateStart = 0;
}  // namespace

bool Updater::busy() {
    // With a slice of 0.002 and a stamp of 100.000 this turns true at 100.002.
    return Engine::Time::realTimeAsDouble() - g_updateStart >= static_cast<double>(maxUpdateTimeSlice);
}

void Updater::InitializeOnLoad() {
    if (auto u = Instance().lock(); u && u->IsAlive()) return;
    auto go = Engine::SceneObject::New("Updater");
    go->AddComponent<Updater>();
    Engine::SceneObject::SurviveSceneLoads(*go);
}

void Updater::Awake() {
    if (!Instance().lock() || !Instance().lock()->IsAlive())
        Instance() = std::static_pointer_cast<Updater>(shared_from_this());
}

void Updater::Start() { maxUpdateTimeSlice = _maxUpdateTimeSlice; }

void Updater::Update() {
    // The stamp must come before the unloading, or a busy() test made during it would measure from
    // the previous frame.
    g_updateStart = Engine::Time::realTimeAsDouble();
    _realtimeSinceUpdateStartup = static_cast<float>(g_updateStart);
    Asset::UnloadUnusedBundles();
}

void Updater::OnDestroy() {
    // An extra updater that is destroyed leaves the registered one in place.
    if (Instance().lock().get() == this) Instance().reset();
}

void Updater::ResetForTests() {
    maxUpdateTimeSlice = 0;
    _realtimeSinceUpdateStartup = 0;
    g_updateStart = 0;
    Instance().reset();
}

namespace {
const Engine::ResetRegistry::Join kResetJoin("Updater", Engine::ResetRegistry::Stage::System,
                                             &Updater::ResetForTests);
}  // namespace
