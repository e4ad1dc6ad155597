#pragma once
#include <memory>
#include <string>

#include "services/IAnalytics.h"
#include "services/IAuth.h"
#include "services/ICrashlytics.h"
#include "services/SdkResult.h"

namespace Vantor::Sdk {

// An edition: one implementation of each service. Its services exist once Initialize has
// made them; before that they are empty.
class ISdk {
public:
    virtual ~ISdk() = default;

    virtual std::shared_ptr<ICrashlytics> crashlytics() const = 0;
    virtual std::shared_ptr<IAnalytics> analytics() const = 0;
    virtual std::shared_ptr<IAuth> auth() const = 0;
    virtual SdkResultEvent& OnInitResult() = 0;
    virtual bool initialized() const = 0;
    virtual void Initialize() = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void OnInitComplete(const std::string& json) = 0;
    virtual void OnInitFail(const std::string& msg) = 0;
    virtual void OnDestroy() = 0;
};

}  // namespace Vantor::Sdk
