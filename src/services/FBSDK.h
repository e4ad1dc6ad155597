#pragma once
// An edition with empty members: no services, no results. No part of the system makes one;
// the scripts may.
#include <memory>
#include <string>

#include "services/ISdk.h"

namespace Vantor::Sdk {

class FBSDK : public ISdk {
public:
    std::shared_ptr<ICrashlytics> crashlytics() const override { return nullptr; }
    std::shared_ptr<IAnalytics> analytics() const override { return nullptr; }
    std::shared_ptr<IAuth> auth() const override { return nullptr; }
    SdkResultEvent& OnInitResult() override { return _initResult; }
    bool initialized() const override { return false; }
    void Initialize() override {}
    void SetUserId(const std::string&) override {}
    void OnInitComplete(const std::string&) override {}
    void OnInitFail(const std::string&) override {}
    void OnDestroy() override {}
    std::string GetCountry() { return ""; }
    // Time scale 1 while the game is shown, 0 while it is hidden.
    void OnHideGame(bool shown);

private:
    SdkResultEvent _initResult;
};

}  // namespace Vantor::Sdk
