/*
 * Declares the account service of an edition. Callers start work through requests such as SignIn,
 * which return nothing; outcomes arrive in the reply methods, and listeners learn of them through
 * the events.
 */
#pragma once
#include <cstdint>
#include <string>

#include "services/SdkResult.h"

namespace Vantor::Sdk {

// Account sign-in, customer support and account deletion. OnLoginSuccess and the other
// reply methods take the Java side's replies.
class IAuth {
public:
    // Virtual, so that deleting through an IAuth pointer runs the implementing class's destructor.
    virtual ~IAuth() = default;

    // A reference, so that handlers are added to the implementation's own event and not to a copy.
    virtual SdkResultEvent& OnSignInResult() = 0;
    virtual StringEvent& OnIdTokenChanged() = 0;
    virtual StringEvent& OnStateChanged() = 0;
    virtual SdkResultEvent& OnSurportResult() = 0;
    virtual SdkResultEvent& OnDeleteAccountResult() = 0;

    virtual void Initialize() = 0;
    // loginType: a Provider value.
    virtual void SignIn(std::int32_t loginType) = 0;
    virtual void SignOut() = 0;
    virtual void CustomSurport(const std::string& roleName, const std::string& level, const std::string& guild,
                               const std::string& serverId, const std::string& content) = 0;
    // VantorAuth answers false, and its DeleteAccount does nothing.
    virtual bool CanDeleteAccount() = 0;
    virtual void DeleteAccount() = 0;
    virtual void Reauthenticate() = 0;
    // VantorAuth calls this itself, with the ID token, a slash and the user id.
    virtual void OnLoginSuccess(const std::string& info) = 0;
    virtual void OnLoginFail(const std::string& err) = 0;
    virtual void OnSurportComplete(const std::string& result) = 0;
    virtual void OnSurportError(const std::string& result) = 0;
    virtual void OnDeleteAccountSuccess(const std::string& result) = 0;
    virtual void OnDeleteAccountFailed(const std::string& result) = 0;
    virtual void OnDestroy() = 0;
};

}  // namespace Vantor::Sdk
