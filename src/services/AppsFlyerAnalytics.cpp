/*
 * Forwards analytics calls to the static Attribution client, turning event values into text on the
 * way. Initialize hands over the developer key and AppID as they stand at that moment, so both
 * must be set before it runs. Start then runs the platform-services check, whose callback reports
 * to SdkMgr and, when the services are available, subscribes to new push tokens, which end up in
 * OnTokenReceived. The callbacks hold the object weakly, and the destructor ends the subscription.
 */
#include "services/AppsFlyerAnalytics.h"

#include <charconv>

#include "platform/engine/PlatformLog.h"
#include "platform/sdks/Attribution.h"
#include "services/SdkMgr.h"
#include "services/Secrets.h"
#include "services/ServiceSettings.h"
#include "platform/engine/ResetRegistry.h"

namespace Vantor::Sdk {

using Engine::Sdks::Attribution;
using Engine::Sdks::PushTokens;
using Engine::Sdks::ServicesCheck;
using Engine::Sdks::ServicesStatus;

// The optional is allocated once and never freed, so the reference stays valid while other static
// objects are destroyed at exit.
std::optional<std::string>& AppsFlyerAnalytics::AppID = *new std::optional<std::string>;

std::string AppsFlyerAnalytics::DevKey() { return ServiceSettings::attributionDevKey(); }
void AppsFlyerAnalytics::SetDevKey(std::string key) { ServiceSettings::SetAttributionDevKey(std::move(key)); }

AppsFlyerAnalytics::~AppsFlyerAnalytics() {
    // Zero stands for no subscription, which is the case when Start never ran or the services were
    // not available.
    if (_tokenSubscription) PushTokens::NewToken().Remove(_tokenSubscription);
}

std::string AppsFlyerAnalytics::ValueText(const EventValue& value) {
    struct Text {
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            char buf[64];
            // Unlike std::to_string, to_chars ignores the locale and adds no padding: 2.5 gives
            // "2.5", not "2.500000". The shortest form of a double fits easily in buf, and r.ptr
            // is needed because no terminator is written.
            auto r = std::to_chars(buf, buf + sizeof buf, d);
            return std::string(buf, r.ptr);
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Text{}, value);
}

void AppsFlyerAnalytics::Initialize() { Attribution::Init(DevKey(), AppID); }

void AppsFlyerAnalytics::Start() {
    if (isStarted) return;
    // Set before the client starts, so a second call neither starts it again nor runs a second
    // check.
    isStarted = true;
    Attribution::Start();
    // weak_from_this yields an empty pointer unless a shared_ptr owns the object; the check would
    // then still update SdkMgr, but no token would be followed.
    ServicesCheck::Run([self = weak_from_this()](ServicesStatus status) {
        std::string name = Engine::Sdks::ServicesStatusName(status);
        Engine::PlatformLog::Info("FireBase Check result--->" + name);
        // Set for every status: it tells that the check has ended, not that it succeeded.
        SdkMgr::setFireBaseState(true);
        if (status != ServicesStatus::Available) {
            SdkMgr::setGooglePlayState(false);
            Engine::PlatformLog::Info("Could not resolve all Firebase dependencies: " + name);
            return;
        }
        SdkMgr::setGooglePlayState(true);
        auto analytics = self.lock();
        // SdkMgr has its answer by now even if the object is gone. A subscription that already
        // exists is kept, so one token is not passed on twice.
        if (!analytics || analytics->_tokenSubscription) return;
        // A strong pointer here would let the handler keep the object alive, and the destructor
        // that removes the handler would not run.
        analytics->_tokenSubscription = PushTokens::NewToken().Add([weak = self](std::string token) {
            if (auto a = weak.lock()) a->OnTokenReceived(nullptr, token);
        });
    });
}

void AppsFlyerAnalytics::SetUserId(const std::string& userId) { Attribution::SetCustomerId(userId); }

void AppsFlyerAnalytics::SetAdditionalData(const std::map<std::string, std::string>& data) {
    Attribution::Values values;
    for (const auto& [k, v] : data) values.emplace(k, Secrets::Redact(v));
    Attribution::SetExtraData(values);
}

void AppsFlyerAnalytics::LogEvent(const std::string& name) { Attribution::Send(name, {}); }

void AppsFlyerAnalytics::LogEvent(const std::string& name, const EventValues& values) {
    Attribution::Values out;
    // The value becomes text first, since Redact works on strings; the key is sent unchanged.
    for (const auto& [k, v] : values) out.emplace(k, Secrets::Redact(ValueText(v)));
    Attribution::Send(name, out);
}

void AppsFlyerAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                  std::int32_t parameterValue) {
    Attribution::Send(name, {{parameterName, ValueText(parameterValue)}});
}

void AppsFlyerAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                  const std::optional<std::string>& parameterValue) {
    // An absent value is sent as empty text, so the parameter name still appears in the event.
    Attribution::Send(name, {{parameterName, Secrets::Redact(parameterValue.value_or(""))}});
}

void AppsFlyerAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                  std::int64_t parameterValue) {
    Attribution::Send(name, {{parameterName, ValueText(parameterValue)}});
}

void AppsFlyerAnalytics::LogEvent(const std::string& name, const std::string& parameterName, double parameterValue) {
    Attribution::Send(name, {{parameterName, ValueText(parameterValue)}});
}

std::string AppsFlyerAnalytics::GetAppsFlyerId() { return Attribution::AttributionId(); }

void AppsFlyerAnalytics::OnTokenReceived(const void* /*sender*/, const std::string& token) {
    Attribution::SetUninstallToken(token);
}

void AppsFlyerAnalytics::ResetForTests() { AppID.reset(); }

}  // namespace Vantor::Sdk

namespace {
// Joins the reset registry during static initialisation. The reset clears AppID alone; the
// developer key lives in ServiceSettings and is untouched by it.
const Engine::ResetRegistry::Join kResetJoin0("Vantor::Sdk::AppsFlyerAnalytics", Engine::ResetRegistry::Stage::System, &Vantor::Sdk::AppsFlyerAnalytics::ResetForTests);
}  // namespace
