/*
 * Plays rewarded ads and advertising-id requests from scripts. Load and Show check the ad's flags
 * under its own mutex, write a journal line, take the next scripted outcome and schedule the
 * listener calls on VendorThread. A successful load must come before each show, because showing
 * uses the load up. The journal and the start counter are shared by the whole process.
 */
#include "platform/sdks/AdService.h"

#include <atomic>
#include <deque>
#include "platform/engine/ResetRegistry.h"

namespace Engine::Sdks {
namespace {

constexpr size_t kKept = 1000;

struct State {
    std::mutex mutex;
    std::deque<std::string> journal;
    std::atomic<int> starts{0};
};
State& S() {
    static auto* s = new State;
    return *s;
}

}  // namespace

std::shared_ptr<RewardVideo> RewardVideo::Create(std::string unitId) {
    // The line is built before unitId is moved from in the next statement.
    AdService::Note("create " + unitId);
    return std::make_shared<RewardVideo>(std::move(unitId));
}

void RewardVideo::SetListener(VideoAdListener listener) {
    std::lock_guard lock(_mutex);
    _listener = std::move(listener);
}

// Returns a copy so that handlers run without the mutex held; a handler can then call Load, Show
// or SetListener on the same ad without deadlock.
VideoAdListener RewardVideo::Listener() const {
    std::lock_guard lock(_mutex);
    return _listener;
}

void RewardVideo::Load(const LoadRequest&) {
    {
        std::lock_guard lock(_mutex);
        if (_destroyed) return;
    }
    AdService::Note("load " + _unitId);
    Outcome o = AdService::loadScript().Next();
    // A silent load is still journaled and still takes a script outcome, but no event follows and
    // Ready() does not change.
    if (o.kind == OutcomeKind::Silence) return;
    // Holding self keeps the ad alive until the event has run. shared_from_this needs an ad owned
    // by a shared_ptr, as Create returns.
    VendorThread::After(o.latency, [self = shared_from_this(), o] {
        // The listener is read at delivery, so one set after Load still gets the event.
        auto l = self->Listener();
        if (o.kind == OutcomeKind::Success) {
            {
                std::lock_guard lock(self->_mutex);
                // Destroy may have run during the latency; the ad then stays unloaded, though the
                // loaded handler is still called.
                if (!self->_destroyed) self->_loaded = true;
            }
            if (l.loaded) l.loaded();
        } else if (l.loadFailed) {
            l.loadFailed(o.kind == OutcomeKind::Cancel ? std::string("canceled") : o.text);
        }
    });
}

bool RewardVideo::Ready() const {
    std::lock_guard lock(_mutex);
    return _loaded && !_destroyed;
}

void RewardVideo::Show() {
    {
        std::lock_guard lock(_mutex);
        if (!_loaded || _destroyed) return;
        // Cleared under the same lock as the test, so two simultaneous calls cannot both use one
        // load. A failed or silent show uses it up too.
        _loaded = false;
    }
    AdService::Note("show " + _unitId);
    ShowOutcome o = AdService::showScript().Next();
    if (o.silent) return;
    VendorThread::After(o.latency, [self = shared_from_this(), o] {
        auto l = self->Listener();
        if (o.failure) {
            if (l.showFailed) l.showFailed(*o.failure);
            return;
        }
        // With the default outcome the order is opening, paid (1500 micros, USD), reward (10
        // coins), closed.
        if (l.opening) l.opening();
        if (o.paid && l.paid) l.paid(*o.paid);
        if (o.reward && l.rewardEarned) l.rewardEarned(*o.reward);
        if (l.closed) l.closed();
    });
}

void RewardVideo::Destroy() {
    {
        std::lock_guard lock(_mutex);
        if (_destroyed) return;
        _destroyed = true;
        _loaded = false;
    }
    AdService::Note("destroy " + _unitId);
}

void AdService::Start(std::function<void()> ready) {
    ++S().starts;
    if (ready) VendorThread::After(0, std::move(ready));
}

int AdService::starts() { return S().starts; }

Script<Outcome>& AdService::loadScript() {
    static auto* s = new Script<Outcome>(Outcome::Success(""));
    return *s;
}

Script<ShowOutcome>& AdService::showScript() {
    static auto* s = new Script<ShowOutcome>(ShowOutcome{});
    return *s;
}

std::vector<std::string> AdService::journal() {
    std::lock_guard lock(S().mutex);
    return {S().journal.begin(), S().journal.end()};
}

void AdService::Note(std::string line) {
    std::lock_guard lock(S().mutex);
    // At 1000 lines the oldest goes first: 999 remain, and the push makes 1000 again.
    if (S().journal.size() >= kKept) S().journal.pop_front();
    S().journal.push_back(std::move(line));
}

void AdService::ResetForTests() {
    {
        std::lock_guard lock(S().mutex);
        S().journal.clear();
    }
    S().starts = 0;
    loadScript().Reset();
    showScript().Reset();
    // The advertising-id script is reset here because AdvertisingId does not join the registry
    // itself.
    AdvertisingId::script().Reset();
}

void AdvertisingId::Request(Answer answer) {
    AdvertisingIdAnswer a = script().Next();
    // The script has already moved on by now, so a request with an empty answer still takes an
    // outcome.
    if (a.silent || !answer) return;
    VendorThread::After(a.latency, [a, answer = std::move(answer)] { answer(a.id, a.trackingEnabled, a.error); });
}

Script<AdvertisingIdAnswer>& AdvertisingId::script() {
    static auto* s = new Script<AdvertisingIdAnswer>(AdvertisingIdAnswer{"38400000-8cf0-11bd-b23e-10b96e40000d", true, "", 0, false});
    return *s;
}

}  // namespace Engine::Sdks

namespace {
const Engine::ResetRegistry::Join kResetJoin0("Engine::Sdks::AdService", Engine::ResetRegistry::Stage::Platform, &Engine::Sdks::AdService::ResetForTests);
}  // namespace
