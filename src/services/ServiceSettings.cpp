/*
 * Holds two host settings as strings that start from build macros and can be replaced at run time;
 * a build without either macro stops with an error. Each string is made on first use and never
 * destroyed.
 */
#include "services/ServiceSettings.h"
#include "platform/engine/ResetRegistry.h"

#ifndef VANTOR_ATTRIBUTION_DEV_KEY
#error "VANTOR_ATTRIBUTION_DEV_KEY comes from the build configuration"
#endif
#ifndef VANTOR_WEB_CLIENT_ID
#error "VANTOR_WEB_CLIENT_ID comes from the build configuration"
#endif

namespace Vantor::Sdk {
namespace {

std::string& DevKey() {
    static auto* s = new std::string(VANTOR_ATTRIBUTION_DEV_KEY);
    return *s;
}
std::string& ClientId() {
    static auto* s = new std::string(VANTOR_WEB_CLIENT_ID);
    return *s;
}

}  // namespace

// The reference is to the live string, so a later setter call or reset changes what the holder
// sees; copy it to keep a value.
const std::string& ServiceSettings::attributionDevKey() { return DevKey(); }
void ServiceSettings::SetAttributionDevKey(std::string key) { DevKey() = std::move(key); }
const std::string& ServiceSettings::webClientId() { return ClientId(); }
void ServiceSettings::SetWebClientId(std::string id) { ClientId() = std::move(id); }

void ServiceSettings::ResetForTests() {
    DevKey() = VANTOR_ATTRIBUTION_DEV_KEY;
    ClientId() = VANTOR_WEB_CLIENT_ID;
}

}  // namespace Vantor::Sdk

namespace {
const Engine::ResetRegistry::Join kResetJoin0("Vantor::Sdk::ServiceSettings", Engine::ResetRegistry::Stage::System, &Vantor::Sdk::ServiceSettings::ResetForTests);
}  // namespace
