#pragma once
// The rewarded-ad adapter. Its work (loading and showing rewarded ads, their results) is not
// part of this build, so SdkMgr.CreateGoogleAdsSDK fails and SdkMgr.googleAdsSDK stays empty;
// the type exists so that the field can be held and read.
namespace Vantor::Sdk {

class GoogleAdsSDK {
public:
    virtual ~GoogleAdsSDK() = default;
};

}  // namespace Vantor::Sdk
