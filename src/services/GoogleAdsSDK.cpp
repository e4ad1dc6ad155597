/*
 * Runs one rewarded ad at a time and turns the ad client's callbacks into script events.
 * CreateAndLoadRewardedAd replaces the current ad, attaches a listener and starts loading;
 * UserChoseToWatchAd shows the ad once it is ready. Each listener callback goes through OnMain,
 * which posts to the main loop and drops the result if the adapter is gone or the ad has been
 * replaced.
 */
#include "services/GoogleAdsSDK.h"

#include <charconv>

#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "services/Secrets.h"

namespace Vantor::Sdk {

using Engine::Loop;
using Engine::PlatformLog;
using namespace Engine::Sdks;

namespace {

const char* PrecisionName(ValuePrecision p) {
    switch (p) {
        case ValuePrecision::Unknown: return "Unknown";
        case ValuePrecision::Estimated: return "Estimated";
        case ValuePrecision::PublisherProvided: return "PublisherProvided";
        case ValuePrecision::Precise: return "Precise";
    }
    // Reached only by a value outside the listed enumerators.
    return "Unknown";
}

}  // namespace

// The amount stays in whole micros, with no division or rounding: 1500000 micros in USD, precise,
// gives "value,1500000,currencyCode,USD,precision,Precise".
std::string GoogleAdsSDK::PaidText(const PaidValue& value) {
    return "value," + std::to_string(value.micros) + ",currencyCode," + value.currency + ",precision," +
           PrecisionName(value.precision);
}

std::string GoogleAdsSDK::AmountText(double amount) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, amount);
    return std::string(buf, r.ptr);
}

namespace {

// Runs fn on the main thread while the adapter lives and `ad` is still its current ad.
template <class F>
void OnMain(const std::weak_ptr<GoogleAdsSDK>& self, const std::weak_ptr<RewardVideo>& ad, F fn) {
    Loop::Post([self, ad, fn = std::move(fn)] {
        auto me = self.lock();
        auto current = ad.lock();
        // Tested when the posted task runs, not when it is queued, because a script may load
        // another ad in between. The two locked pointers keep the adapter and the ad alive while
        // fn calls handlers.
        if (!me || !current || me->rewardedAd != current) return;
        fn(*me);
    });
}

}  // namespace

GoogleAdsSDK::~GoogleAdsSDK() {
    if (rewardedAd) rewardedAd->Destroy();
}

void GoogleAdsSDK::Initialize() {
    AdService::Start([] { Loop::Post([] { PlatformLog::Info("GoogleAds Initialization complete."); }); });
}

void GoogleAdsSDK::CreateAndLoadRewardedAd(const std::string& unitID) {
    // Once rewardedAd points to the new ad, results still queued for the old one fail the
    // comparison in OnMain.
    if (rewardedAd) rewardedAd->Destroy();
    rewardedAd = RewardVideo::Create(unitID);
    // The listener is handed to the ad itself, so capturing the ad strongly could keep it alive
    // through its own callbacks.
    std::weak_ptr<RewardVideo> ad = rewardedAd;
    std::weak_ptr<GoogleAdsSDK> self = weak_from_this();

    VideoAdListener l;
    l.loaded = [self, ad] {
        OnMain(self, ad, [](GoogleAdsSDK& s) { s.OnAdsLoadResult(true, std::string("AdLoaded event received")); });
    };
    l.loadFailed = [self, ad](const std::string& error) {
        // A failed load answers both events, so a script waiting for the reward is told as well.
        // The text is built before posting because error is only a reference.
        OnMain(self, ad, [text = "AdFailedToLoad: " + error](GoogleAdsSDK& s) {
            s.OnAdsLoadResult(false, text);
            s.OnGetAdsRewardResult(false, text);
        });
    };
    l.opening = [self, ad] { OnMain(self, ad, [](GoogleAdsSDK&) { PlatformLog::Info("AdOpening event received"); }); };
    l.showFailed = [self, ad](const std::string& message) {
        OnMain(self, ad, [text = "AdFailedToShow  " + message](GoogleAdsSDK& s) { s.OnGetAdsRewardResult(false, text); });
    };
    l.rewardEarned = [self, ad](const RewardGrant& reward) {
        // The reward is captured by value, since the task runs after this callback may have
        // returned.
        OnMain(self, ad, [reward](GoogleAdsSDK& s) {
            PlatformLog::Info("AdRewarded event received for " + AmountText(reward.amount) + " " + reward.type);
            s.OnGetAdsRewardResult(true, reward.type);
        });
    };
    l.closed = [self, ad] { OnMain(self, ad, [](GoogleAdsSDK&) { PlatformLog::Info("AdClosed event received"); }); };
    l.paid = [self, ad](const PaidValue& value) {
        OnMain(self, ad, [text = PaidText(value)](GoogleAdsSDK& s) { s.OnAdsPaidResult(true, text); });
    };
    // Attached before Load, so that a quick answer finds the listener in place.
    rewardedAd->SetListener(std::move(l));
    rewardedAd->Load(LoadRequest{});
}

bool GoogleAdsSDK::IsAdLoaded() const { return rewardedAd && rewardedAd->Ready(); }

void GoogleAdsSDK::UserChoseToWatchAd() {
    // IsAdLoaded also covers the case of no ad at all, so the pointer is not null here.
    if (IsAdLoaded()) rewardedAd->Show();
}

void GoogleAdsSDK::GetIdfaStr() {
    AdvertisingId::Request([self = weak_from_this()](const std::string& id, bool tracking, const std::string& error) {
        Loop::Post([self, id, tracking, error] {
            auto me = self.lock();
            if (!me) return;
            PlatformLog::Info("advertisingId " + Secrets::Mask(id) + " " + (tracking ? "True" : "False") + " " + error);
            // Listeners get the full id; only the log line masks it. With id "abc" and error
            // "denied" the text is "abc|denied", and without an error just "abc".
            me->OnGetIdfaResult(tracking, error.empty() ? id : id + "|" + error);
        });
    });
}

}  // namespace Vantor::Sdk
