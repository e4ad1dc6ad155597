/*
 * Runs sign-in, token requests and sign-out on a shared instance. Each instance guards its own
 * state, while the holder's mutex guards which instance is current. SignIn records the credential
 * at once but sets the user when a successful answer is delivered. A first token request made
 * before that delivery therefore ends in an error.
 */
#include "platform/sdks/AuthService.h"

#include "platform/sdks/MainAnswer.h"
#include "platform/engine/ResetRegistry.h"

namespace Engine::Sdks {
namespace {

struct Holder {
    std::mutex mutex;
    std::shared_ptr<AuthService> instance = std::make_shared<AuthService>();
};
Holder& H() {
    static auto* h = new Holder;
    return *h;
}

constexpr size_t kKept = 100;

}  // namespace

std::shared_ptr<AuthService> AuthService::Shared() {
    std::lock_guard lock(H().mutex);
    return H().instance;
}

Credential AuthService::CredentialFromIdToken(std::string idToken, std::optional<std::string> accessToken) {
    return Credential{std::move(idToken), std::move(accessToken)};
}

void AuthService::SignIn(const Credential& credential, std::function<void(const Outcome&)> answer) {
    {
        std::lock_guard lock(_mutex);
        if (_credentials.size() >= kKept) _credentials.erase(_credentials.begin());
        // Recorded before the outcome is known, so credentials that fail are listed too.
        _credentials.push_back(credential);
    }
    // An empty ID token fails without taking an outcome from the script.
    Outcome o = credential.idToken.empty() ? Outcome::Error("the credential has no ID token") : _signIn.Next();
    // The weak reference lets a replaced instance go while an answer is pending; the caller is
    // answered even so.
    AnswerOnMain(o, [self = weak_from_this(), answer = std::move(answer)](const Outcome& r) {
        if (r.kind == OutcomeKind::Success) {
            if (auto alive = self.lock()) {
                std::lock_guard lock(alive->_mutex);
                // Set before the caller's answer runs, so currentUserId() already gives the new
                // user there. The lock ends with this block, so that call does not deadlock.
                alive->_user = r.text;
            }
        }
        answer(r);
    });
}

void AuthService::RequestIdToken(bool forceRefresh, std::function<void(const Outcome&)> answer) {
    bool signedIn;
    {
        std::lock_guard lock(_mutex);
        if (_tokenRequests.size() >= kKept) _tokenRequests.erase(_tokenRequests.begin());
        _tokenRequests.push_back(forceRefresh);
        // Whether a user is signed in is decided at the call; a SignOut during the latency does
        // not change this answer.
        signedIn = _user.has_value();
    }
    AnswerOnMain(signedIn ? _token.Next() : Outcome::Error("no user is signed in"), std::move(answer));
}

void AuthService::SignOut() {
    std::lock_guard lock(_mutex);
    _user.reset();
    ++_signOuts;
}

std::optional<std::string> AuthService::currentUserId() const {
    std::lock_guard lock(_mutex);
    return _user;
}

std::vector<Credential> AuthService::credentials() const {
    std::lock_guard lock(_mutex);
    return _credentials;
}

std::vector<bool> AuthService::tokenRequests() const {
    std::lock_guard lock(_mutex);
    return _tokenRequests;
}

int AuthService::signOuts() const {
    std::lock_guard lock(_mutex);
    return _signOuts;
}

void AuthService::ResetForTests() {
    std::lock_guard lock(H().mutex);
    // A new instance drops the user, history and scripts together. Pointers obtained earlier still
    // refer to the old one, so call Shared() again after a reset.
    H().instance = std::make_shared<AuthService>();
}

}  // namespace Engine::Sdks

namespace {
const Engine::ResetRegistry::Join kResetJoin0("Engine::Sdks::AuthService", Engine::ResetRegistry::Stage::Platform, &Engine::Sdks::AuthService::ResetForTests);
}  // namespace
