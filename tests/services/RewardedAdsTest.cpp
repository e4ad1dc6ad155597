// Rewarded ads over the ads stand-in, whose events come from its own thread: what the
// scripts' events receive on the main thread, stale events of a replaced ad, the advertising id.
#include "EditionFixture.h"
#include "services/GoogleAdsSDK.h"

namespace {

using namespace servicestest;
using namespace Vantor::Sdk;
using Engine::Sdks::AdService;
using Engine::Sdks::AdvertisingId;
using Engine::Sdks::AdvertisingIdAnswer;
using Engine::Sdks::Outcome;
using Engine::Sdks::PaidValue;
using Engine::Sdks::ShowOutcome;
using Engine::Sdks::ValuePrecision;

// Checks the rewarded ads adapter from loading through showing to reward, payment and advertising
// id. Calls go to the ads service, which notes them in a journal and answers from queued outcomes;
// Settle then brings the answers to the main thread, where recorders store them by event. An
// outcome has to be queued before the load, show or id request that uses it. The journal shows
// what the service was asked to do, the recorders what the scripts learn.
class RewardedAdsTest : public EditionFixture {
protected:
    // The base set-up comes first, since it prepares what the adapter is made from. One frame is
    // run and the log cleared, so each test starts with no lines from the set-up.
    void SetUp() override {
        EditionFixture::SetUp();
        ads = SdkMgr::CreateGoogleAdsSDK();
        ads->OnAdsLoadResult.Add(Recorder(loaded));
        ads->OnGetAdsRewardResult.Add(Recorder(rewards));
        ads->OnAdsPaidResult.Add(Recorder(paid));
        ads->OnGetIdfaResult.Add(Recorder(idfa));
        Settle(1);
        log.Clear();
    }
    std::shared_ptr<GoogleAdsSDK> ads;
    std::vector<Result> loaded, rewards, paid, idfa;
};

TEST_F(RewardedAdsTest, LoadShowAndReward) {
    EXPECT_EQ(SdkMgr::googleAdsSDK, ads);
    EXPECT_EQ(AdService::starts(), 1);
    ads->CreateAndLoadRewardedAd("unit-1");
    Settle();
    EXPECT_EQ(loaded, (std::vector<Result>{{true, "AdLoaded event received"}}));
    EXPECT_TRUE(ads->IsAdLoaded());

    ads->UserChoseToWatchAd();
    Settle();
    // Scripts receive only the kind of reward, "coins"; the amount of 10 goes to the log alone.
    EXPECT_EQ(rewards, (std::vector<Result>{{true, "coins"}}));
    EXPECT_EQ(paid, (std::vector<Result>{{true, "value,1500,currencyCode,USD,precision,Estimated"}}));
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{"AdOpening event received", "AdRewarded event received for 10 coins",
                                                     "AdClosed event received"}));
    // An ad can be shown once, so it no longer counts as loaded. The journal below holds a single
    // "show" although two were asked for.
    EXPECT_FALSE(ads->IsAdLoaded());
    ads->UserChoseToWatchAd();  // shown already: nothing
    Settle();
    EXPECT_EQ(AdService::journal(), (std::vector<std::string>{"create unit-1", "load unit-1", "show unit-1"}));
}

TEST_F(RewardedAdsTest, InitializationIsLogged) {
    // Makes a second adapter, because the set-up has already cleared the log.
    SdkMgr::CreateGoogleAdsSDK();
    Settle();
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{"GoogleAds Initialization complete."}));
}

TEST_F(RewardedAdsTest, FailuresAreReportedWithTheirTexts) {
    AdService::loadScript().Push(Outcome::Error("No fill"));
    ads->CreateAndLoadRewardedAd("unit-1");
    Settle();
    EXPECT_EQ(loaded, (std::vector<Result>{{false, "AdFailedToLoad: No fill"}}));
    // A failed load is also raised as a failed reward, so a script that waits only for the reward
    // gets an answer too.
    EXPECT_EQ(rewards, (std::vector<Result>{{false, "AdFailedToLoad: No fill"}}));
    EXPECT_FALSE(ads->IsAdLoaded());

    rewards.clear();
    ShowOutcome fails;
    fails.failure = "Ad expired";
    AdService::showScript().Push(fails);
    ads->CreateAndLoadRewardedAd("unit-2");
    Settle();
    ads->UserChoseToWatchAd();
    Settle();
    EXPECT_EQ(rewards, (std::vector<Result>{{false, "AdFailedToShow  Ad expired"}}));
    EXPECT_TRUE(paid.empty());

    // Closed without a reward: nothing for the scripts but the log.
    rewards.clear();
    // A ShowOutcome carries a reward unless it is reset. Payment is independent of it and is still
    // reported.
    ShowOutcome skipped;
    skipped.reward.reset();
    skipped.paid = PaidValue{42, "EUR", ValuePrecision::Precise};
    AdService::showScript().Push(skipped);
    ads->CreateAndLoadRewardedAd("unit-3");
    Settle();
    log.Clear();
    ads->UserChoseToWatchAd();
    Settle();
    EXPECT_TRUE(rewards.empty());
    EXPECT_EQ(paid, (std::vector<Result>{{true, "value,42,currencyCode,EUR,precision,Precise"}}));
    EXPECT_EQ(InfoLines(), (std::vector<std::string>{"AdOpening event received", "AdClosed event received"}));
}

TEST_F(RewardedAdsTest, ASecondLoadDestroysTheFirstAdAndItsLateEventsAreDropped) {
    // The first load takes this error and the second falls back to the default success. If late
    // events were not dropped, the error would turn up in loaded and in rewards.
    AdService::loadScript().Push(Outcome::Error("from the first ad"));
    ads->CreateAndLoadRewardedAd("first");
    // Keeps the replaced ad alive, so its state can be read after the second load.
    auto first = ads->rewardedAd;
    ads->CreateAndLoadRewardedAd("second");
    EXPECT_FALSE(first->Ready());
    Settle();
    // The old ad is destroyed before the new one is created, so the two never exist side by side.
    EXPECT_EQ(AdService::journal(),
              (std::vector<std::string>{"create first", "load first", "destroy first", "create second", "load second"}));
    EXPECT_EQ(loaded, (std::vector<Result>{{true, "AdLoaded event received"}}));
    EXPECT_TRUE(rewards.empty());
    EXPECT_EQ(ads->rewardedAd->unitId(), "second");
}

TEST_F(RewardedAdsTest, WatchingBeforeAnAdOrBeforeItLoadedDoesNothing) {
    ads->UserChoseToWatchAd();
    // With no reply the ad never becomes ready. The first call had no ad and this second one has
    // an unloaded ad; neither reaches the service as a "show".
    AdService::loadScript().Push(Outcome::Silence());
    ads->CreateAndLoadRewardedAd("slow");
    ads->UserChoseToWatchAd();
    Settle();
    EXPECT_FALSE(ads->IsAdLoaded());
    EXPECT_TRUE(loaded.empty() && rewards.empty() && paid.empty());
    EXPECT_EQ(AdService::journal(), (std::vector<std::string>{"create slow", "load slow"}));
}

TEST_F(RewardedAdsTest, ResultsOfAnAdapterThatIsGoneAreDropped) {
    // The delay lets the adapter go away before the result arrives.
    AdService::loadScript().Push(Outcome::Success("", 0.02));
    ads->CreateAndLoadRewardedAd("unit");
    ads.reset();
    // SdkMgr holds a reference as well; with only the first one reset, the adapter would live on
    // and report the load.
    SdkMgr::googleAdsSDK.reset();
    Settle();
    EXPECT_TRUE(loaded.empty());
}

TEST_F(RewardedAdsTest, AdvertisingIdAnswers) {
    const std::string id = "38400000-8cf0-11bd-b23e-10b96e40000d";
    struct Case {
        bool tracking;
        const char* error;
        Result result;
        std::string logged;
    };
    const std::string masked = Secrets::Mask(id);
    // The success flag is the tracking answer itself, not whether an id was found: false still
    // delivers the id. An error text is added after a bar, giving the id followed by "|limited".
    // The log shows the masked id, and its line ends in a space when there is no error.
    const Case cases[] = {
        {true, "", {true, id}, "advertisingId " + masked + " True "},
        {false, "", {false, id}, "advertisingId " + masked + " False "},
        {true, "limited", {true, id + "|limited"}, "advertisingId " + masked + " True limited"},
    };
    for (const auto& c : cases) {
        AdvertisingId::script().Push(AdvertisingIdAnswer{id, c.tracking, c.error, 0, false});
        idfa.clear();
        log.Clear();
        ads->GetIdfaStr();
        Settle();
        EXPECT_EQ(idfa, (std::vector<Result>{c.result})) << c.error;
        EXPECT_EQ(InfoLines(), (std::vector<std::string>{c.logged})) << c.error;
        EXPECT_TRUE(LogHasNo(id));
    }
}

TEST(RewardedAdsTexts, PaidTextAndAmount) {
    struct Case {
        PaidValue value;
        const char* text;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through one would print a
    // last digit of 2. Zero and negative values are written like the rest.
    const Case cases[] = {
        {{1500, "USD", ValuePrecision::Estimated}, "value,1500,currencyCode,USD,precision,Estimated"},
        {{0, "JPY", ValuePrecision::Unknown}, "value,0,currencyCode,JPY,precision,Unknown"},
        {{9007199254740993, "EUR", ValuePrecision::PublisherProvided},
         "value,9007199254740993,currencyCode,EUR,precision,PublisherProvided"},
        {{-5, "GBP", ValuePrecision::Precise}, "value,-5,currencyCode,GBP,precision,Precise"},
    };
    for (const auto& c : cases) EXPECT_EQ(GoogleAdsSDK::PaidText(c.value), c.text);
    // Whole amounts are written without a decimal point, while fractions keep theirs.
    EXPECT_EQ(GoogleAdsSDK::AmountText(10), "10");
    EXPECT_EQ(GoogleAdsSDK::AmountText(2.5), "2.5");
}

}  // namespace
