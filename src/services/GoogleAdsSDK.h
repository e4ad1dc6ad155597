#pragma once
// Rewarded video ads: load and show one ad at a time, learn whether the reward was earned,
// its paid value, and the device's advertising id. The ads client reports on its own thread;
// every result is handed to the main thread, and results of an ad that has been replaced
// since are dropped. The advertising id is masked in the log.
#include <memory>
#include <string>

#include "platform/sdks/AdService.h"
#include "services/SdkResult.h"

namespace Vantor::Sdk {

class GoogleAdsSDK : public std::enable_shared_from_this<GoogleAdsSDK> {
public:
    // The current rewarded ad, or none.
    std::shared_ptr<Engine::Sdks::RewardVideo> rewardedAd;

    SdkResultEvent OnAdsLoadResult;
    SdkResultEvent OnGetAdsRewardResult;
    SdkResultEvent OnAdsPaidResult;
    SdkResultEvent OnGetIdfaResult;

    void Initialize();
    // Destroys the current ad, then creates one for the unit and loads it.
    void CreateAndLoadRewardedAd(const std::string& unitID);
    bool IsAdLoaded() const;
    // Shows the current ad when it has loaded; nothing otherwise.
    void UserChoseToWatchAd();
    // Asks for the advertising id; OnGetIdfaResult answers.
    void GetIdfaStr();

    // "value,<micros>,currencyCode,<code>,precision,<name>".
    static std::string PaidText(const Engine::Sdks::PaidValue& value);
    // A reward amount in its shortest decimal form ("10", "2.5").
    static std::string AmountText(double amount);

    GoogleAdsSDK() = default;
    ~GoogleAdsSDK();
    GoogleAdsSDK(const GoogleAdsSDK&) = delete;
    GoogleAdsSDK& operator=(const GoogleAdsSDK&) = delete;
};

}  // namespace Vantor::Sdk
