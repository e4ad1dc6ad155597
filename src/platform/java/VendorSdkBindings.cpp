/*
 * Lets Lua scripts choose the coming results of publisher, account, auth and ad operations, and
 * deliver push messages. ScriptOutcome finds the operation's script by name and pushes one outcome
 * onto it, while ScriptAdShow fills a ShowOutcome, which can also carry a reward. Bad input throws
 * before the push, so a rejected call leaves the scripts as they were.
 */
#include "platform/java/VendorSdkBindings.h"

#include <cmath>

#include "platform/java/PublisherSdk.h"
#include "platform/lua/Binder.h"
#include "platform/sdks/AccountSignIn.h"
#include "platform/sdks/AdService.h"
#include "platform/sdks/Attribution.h"
#include "platform/sdks/AuthService.h"

using namespace Engine::Lua;
using namespace Engine::Sdks;

namespace {

// In seconds. The error text in Latency spells this bound out, so change both together.
constexpr double kMaxLatency = 60;

// A missing latency counts as 0. Both ends are allowed: 60 passes, while 60.5 and -1 throw. The
// isfinite test is needed for NaN, which would slip through both comparisons.
double Latency(const char* fn, std::optional<double> latency) {
    double s = latency.value_or(0);
    if (!std::isfinite(s) || s < 0 || s > kMaxLatency)
        throw std::invalid_argument(std::string(fn) + ": the latency must be from 0 to 60 seconds");
    return s;
}

// Names must match exactly, including case and spaces. The result refers to the service's own
// script, so a push through it takes effect there.
Script<Outcome>& Operation(const std::string& name) {
    if (name == "publisher init") return Engine::Java::PublisherSdk::initScript();
    if (name == "publisher login") return Engine::Java::PublisherSdk::loginScript();
    if (name == "publisher support") return Engine::Java::PublisherSdk::supportScript();
    if (name == "account sign-in") return AccountSignIn::signInScript();
    if (name == "auth sign-in") return AuthService::Shared()->signInScript();
    if (name == "auth token") return AuthService::Shared()->tokenScript();
    if (name == "ad load") return AdService::loadScript();
    throw std::invalid_argument("Engine.Sdks.Script: unknown operation '" + name + "'");
}

void ScriptOutcome(const std::string& operation, const std::string& kind, std::optional<std::string> text,
                   std::optional<double> latency) {
    auto& script = Operation(operation);
    // Checked for every kind, so a bad latency throws even with "silence", which does not use it.
    double s = Latency("Engine.Sdks.Script", latency);
    std::string t = text.value_or("");
    if (kind == "success") script.Push(Outcome::Success(t, s));
    else if (kind == "cancel") script.Push(Outcome::Cancel(s));
    else if (kind == "error") script.Push(Outcome::Error(t, s));
    else if (kind == "silence") script.Push(Outcome::Silence());
    else throw std::invalid_argument("Engine.Sdks.Script: unknown outcome '" + kind + "'");
}

void ScriptAdShow(const std::string& kind, std::optional<std::string> text, std::optional<double> amount,
                  std::optional<double> latency) {
    ShowOutcome o;
    o.latency = Latency("Engine.Sdks.ScriptAdShow", latency);
    if (kind == "reward") {
        // A reward without an amount grants 1: "reward" with the text "coins" gives RewardGrant{1,
        // "coins"}.
        double a = amount.value_or(1);
        if (!std::isfinite(a)) throw std::invalid_argument("Engine.Sdks.ScriptAdShow: the amount must be finite");
        o.reward = RewardGrant{a, text.value_or("")};
    } else if (kind == "no reward") {
        o.reward.reset();
    } else if (kind == "error") {
        o.failure = text.value_or("");
    } else if (kind == "silence") {
        o.silent = true;
    } else {
        throw std::invalid_argument("Engine.Sdks.ScriptAdShow: unknown outcome '" + kind + "'");
    }
    AdService::showScript().Push(std::move(o));
}

}  // namespace

// The error texts above repeat the function names registered here, so a rename has to change both.
void RegisterVendorSdkBindings(LuaEnv& env) {
    Class<Engine::Java::JavaClass>(env, "Engine.Java.JavaClass")
        .Getter("className", &Engine::Java::JavaClass::className)
        .Method("IsValid", &Engine::Java::JavaClass::IsValid);
    Function(env, "Engine.Sdks.Script", &ScriptOutcome);
    Function(env, "Engine.Sdks.ScriptAdShow", &ScriptAdShow);
    Function(env, "Engine.Sdks.DeliverPushMessage", [](std::string text) { PushMessages::Deliver(std::move(text)); });
}
