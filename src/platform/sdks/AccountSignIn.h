#pragma once
// The account provider's sign-in client, as a stand-in: a process-wide configuration (whether
// an ID token is wanted, the web client id), an asynchronous sign-in that ends in an account
// with an ID token, a cancel or an error, and a sign-out. Answers reach the main thread in the
// loop's posted-call phase after the scripted latency.
#include <functional>
#include <optional>
#include <string>

#include "platform/sdks/Outcome.h"

namespace Engine::Sdks {

struct AccountSignInConfig {
    bool wantsIdToken = false;
    std::string clientId;
};

class AccountSignIn {
public:
    static std::optional<AccountSignInConfig> configuration();
    static void Configure(AccountSignInConfig config);

    // Success: the text is the account's ID token ("" when the configuration asks for none).
    // Without a configuration the sign-in ends with an error.
    static void Begin(std::function<void(const Outcome&)> answer);
    static void SignOut();

    static Script<Outcome>& signInScript();
    static int signInsStarted();
    static int signOuts();

    // No configuration, default outcomes, counters zeroed (tests).
    static void ResetForTests();
};

}  // namespace Engine::Sdks
