/*
 * Plays scripted sign-ins against one process-wide state. Configure stores the settings under a
 * mutex; Begin counts the attempt, takes a copy of the settings, picks an outcome and hands it to
 * AnswerOnMain. The counters are atomic, so they change without the mutex.
 */
#include "platform/sdks/AccountSignIn.h"

#include <atomic>
#include <mutex>

#include "platform/sdks/MainAnswer.h"
#include "platform/engine/ResetRegistry.h"

namespace Engine::Sdks {
namespace {

struct State {
    std::mutex mutex;
    std::optional<AccountSignInConfig> config;
    std::atomic<int> started{0};
    std::atomic<int> signOuts{0};
};
State& S() {
    static auto* s = new State;
    return *s;
}

}  // namespace

std::optional<AccountSignInConfig> AccountSignIn::configuration() {
    std::lock_guard lock(S().mutex);
    return S().config;
}

void AccountSignIn::Configure(AccountSignInConfig config) {
    std::lock_guard lock(S().mutex);
    S().config = std::move(config);
}

void AccountSignIn::Begin(std::function<void(const Outcome&)> answer) {
    ++S().started;
    // configuration() takes the mutex itself, so it must not be held here: std::mutex is not
    // recursive.
    auto config = configuration();
    Outcome o = config ? signInScript().Next() : Outcome::Error("the sign-in client is not configured");
    // A missing configuration gives an error outcome, so the Success test also keeps config from
    // being dereferenced while empty.
    if (o.kind == OutcomeKind::Success && !config->wantsIdToken) o.text.clear();
    AnswerOnMain(o, std::move(answer));
}

void AccountSignIn::SignOut() { ++S().signOuts; }

Script<Outcome>& AccountSignIn::signInScript() {
    static auto* s = new Script<Outcome>(Outcome::Success("account-id-token-0001"));
    return *s;
}

int AccountSignIn::signInsStarted() { return S().started; }
int AccountSignIn::signOuts() { return S().signOuts; }

void AccountSignIn::ResetForTests() {
    {
        std::lock_guard lock(S().mutex);
        S().config.reset();
    }
    S().started = 0;
    S().signOuts = 0;
    signInScript().Reset();
}

}  // namespace Engine::Sdks

namespace {
const Engine::ResetRegistry::Join kResetJoin0("Engine::Sdks::AccountSignIn", Engine::ResetRegistry::Stage::Platform, &Engine::Sdks::AccountSignIn::ResetForTests);
}  // namespace
