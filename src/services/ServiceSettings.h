#pragma once
// Settings of the host for the services: the attribution developer key and the sign-in web
// client id. Their defaults come from the build configuration (VANTOR_ATTRIBUTION_DEV_KEY,
// VANTOR_WEB_CLIENT_ID); the host may change them before the editions are created. Neither
// is ever written to the log. Main thread only.
#include <string>

namespace Vantor::Sdk {

class ServiceSettings {
public:
    static const std::string& attributionDevKey();
    static void SetAttributionDevKey(std::string key);
    static const std::string& webClientId();
    static void SetWebClientId(std::string id);

    // Back to the build's defaults (tests).
    static void ResetForTests();
};

}  // namespace Vantor::Sdk
