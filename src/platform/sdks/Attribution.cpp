/*
 * Records what the attribution client is told, and plays the services check and the push sources.
 * Attribution and ServicesCheck share one state and mutex but reset their own parts separately. A
 * check's answer waits out its latency on VendorThread and is then posted to the loop, while push
 * tokens and messages are posted directly and raise an event there. The push user id has its own
 * mutex.
 */
#include "platform/sdks/Attribution.h"

#include <atomic>
#include <mutex>

#include "platform/engine/Loop.h"
#include "platform/sdks/Outcome.h"
#include "platform/engine/ResetRegistry.h"

namespace Engine::Sdks {
namespace {

constexpr size_t kKeptEvents = 1000;

struct State {
    std::mutex mutex;
    Attribution::Record record;
    ServicesCheck::Answer check;
    std::atomic<int> checks{0};
};
State& S() {
    static auto* s = new State;
    return *s;
}

}  // namespace

void Attribution::Init(const std::string& devKey, const std::optional<std::string>& appId) {
    std::lock_guard lock(S().mutex);
    ++S().record.inits;
    // A repeated Init replaces both values, so passing no appId clears an earlier one.
    S().record.devKey = devKey;
    S().record.appId = appId;
}

void Attribution::Start() {
    std::lock_guard lock(S().mutex);
    ++S().record.starts;
}

void Attribution::SetCustomerId(const std::string& id) {
    std::lock_guard lock(S().mutex);
    S().record.customerId = id;
}

void Attribution::SetExtraData(const Values& data) {
    std::lock_guard lock(S().mutex);
    // Replaces the whole map instead of merging: after {a, b}, sending {c} leaves just {c}.
    S().record.additionalData = data;
}

void Attribution::Send(const std::string& name, const Values& values) {
    std::lock_guard lock(S().mutex);
    auto& events = S().record.events;
    // The 1001st event pushes out the first. Erasing at the front shifts the remaining entries,
    // which the limit keeps bounded.
    if (events.size() >= kKeptEvents) events.erase(events.begin());
    events.push_back({name, values});
}

std::string Attribution::AttributionId() { return "1767225600000-4242424242424242424"; }

void Attribution::SetUninstallToken(const std::string& token) {
    std::lock_guard lock(S().mutex);
    auto& tokens = S().record.uninstallTokens;
    if (tokens.size() >= kKeptEvents) tokens.erase(tokens.begin());
    // Tokens are not compared with earlier ones, so the same token sent twice is listed twice.
    tokens.push_back(token);
}

Attribution::Record Attribution::record() {
    std::lock_guard lock(S().mutex);
    return S().record;
}

void Attribution::ResetForTests() {
    std::lock_guard lock(S().mutex);
    // The scripted check and its counter live in the same state but are left alone;
    // ServicesCheck::ResetForTests clears them.
    S().record = {};
}

const char* ServicesStatusName(ServicesStatus status) {
    switch (status) {
        case ServicesStatus::Available: return "available";
        case ServicesStatus::Missing: return "missing";
        case ServicesStatus::Disabled: return "disabled";
        case ServicesStatus::Outdated: return "outdated";
        case ServicesStatus::Failed: return "failed";
    }
    // Reached when the value matches no enumerator, such as one cast from an integer.
    return "failed";
}

void ServicesCheck::Run(std::function<void(ServicesStatus)> done) {
    // Counted before the silent test, so runs() includes checks that never answer.
    ++S().checks;
    Answer a;
    {
        std::lock_guard lock(S().mutex);
        // The copy fixes this run's answer: a Script call made during the latency affects later
        // runs only.
        a = S().check;
    }
    if (a.silent) return;
    VendorThread::After(a.latency, [status = a.status, done = std::move(done)] {
        // The vendor thread merely waits out the latency; posting from there moves done to the
        // main thread.
        Loop::Post([status, done] { done(status); });
    });
}

void ServicesCheck::Script(Answer answer) {
    std::lock_guard lock(S().mutex);
    // The answer is not used up by a run; it applies to every later one until replaced or reset.
    S().check = answer;
}

int ServicesCheck::runs() { return S().checks; }

void ServicesCheck::ResetForTests() {
    {
        std::lock_guard lock(S().mutex);
        S().check = {};
    }
    S().checks = 0;
}

Event<std::string>& PushTokens::NewToken() {
    static auto* e = new Event<std::string>;
    return *e;
}

void PushTokens::Deliver(std::string token) {
    // The event is raised when the posted call runs, not here, so Deliver returns before its own
    // post reaches a handler on the main thread.
    Loop::Post([token = std::move(token)] { NewToken().Invoke(token); });
}

void PushTokens::ResetForTests() { NewToken().Clear(); }

namespace {
std::mutex g_pushUserMutex;
// Hands out a reference without locking; callers hold g_pushUserMutex for as long as they use it.
std::optional<std::string>& PushUser() {
    static auto* u = new std::optional<std::string>;
    return *u;
}
}  // namespace

Event<std::string>& PushMessages::NewMessage() {
    static auto* e = new Event<std::string>;
    return *e;
}

void PushMessages::Deliver(std::string text) {
    Loop::Post([text = std::move(text)] { NewMessage().Invoke(text); });
}

void PushMessages::SetUserId(const std::string& userId) {
    std::lock_guard lock(g_pushUserMutex);
    PushUser() = userId;
}

std::optional<std::string> PushMessages::userId() {
    std::lock_guard lock(g_pushUserMutex);
    return PushUser();
}

void PushMessages::ResetForTests() {
    NewMessage().Clear();
    std::lock_guard lock(g_pushUserMutex);
    PushUser().reset();
}

}  // namespace Engine::Sdks

namespace {
// One entry per class, because no reset function here calls another.
const Engine::ResetRegistry::Join kResetJoin0("Engine::Sdks::Attribution", Engine::ResetRegistry::Stage::Platform, &Engine::Sdks::Attribution::ResetForTests);
const Engine::ResetRegistry::Join kResetJoin1("Engine::Sdks::ServicesCheck", Engine::ResetRegistry::Stage::Platform, &Engine::Sdks::ServicesCheck::ResetForTests);
const Engine::ResetRegistry::Join kResetJoin2("Engine::Sdks::PushTokens", Engine::ResetRegistry::Stage::Platform, &Engine::Sdks::PushTokens::ResetForTests);
const Engine::ResetRegistry::Join kResetJoin3("Engine::Sdks::PushMessages", Engine::ResetRegistry::Stage::Platform, &Engine::Sdks::PushMessages::ResetForTests);
}  // namespace
