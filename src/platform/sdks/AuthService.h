#pragma once
// The authentication service, as a stand-in: one shared instance that signs in with a
// credential made from an account's ID token, hands out the signed-in user's ID token, and
// signs out. Answers reach the main thread in the loop's posted-call phase after the scripted
// latency.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdks/Outcome.h"

namespace Engine::Sdks {

struct Credential {
    std::string idToken;
    std::optional<std::string> accessToken;
};

class AuthService : public std::enable_shared_from_this<AuthService> {
public:
    // The shared instance (a new one after ResetForTests).
    static std::shared_ptr<AuthService> Shared();
    static Credential CredentialFromIdToken(std::string idToken, std::optional<std::string> accessToken);

    // Success: the text is the user's id, and that user is signed in.
    void SignIn(const Credential& credential, std::function<void(const Outcome&)> answer);
    // Success: the text is the signed-in user's ID token; with nobody signed in, an error.
    void RequestIdToken(bool forceRefresh, std::function<void(const Outcome&)> answer);
    void SignOut();

    std::optional<std::string> currentUserId() const;
    // The latest 100 credentials signed in with, and the forceRefresh of the latest 100 token
    // requests.
    std::vector<Credential> credentials() const;
    std::vector<bool> tokenRequests() const;
    int signOuts() const;

    Script<Outcome>& signInScript() { return _signIn; }
    Script<Outcome>& tokenScript() { return _token; }

    static void ResetForTests();

private:
    mutable std::mutex _mutex;
    std::optional<std::string> _user;
    std::vector<Credential> _credentials;
    std::vector<bool> _tokenRequests;
    int _signOuts = 0;
    Script<Outcome> _signIn{Outcome::Success("auth-user-0001")};
    Script<Outcome> _token{Outcome::Success("auth-id-token-eyJhbGciOi.c2lnbmVk")};
};

}  // namespace Engine::Sdks
