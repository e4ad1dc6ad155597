#pragma once
#include <cstdint>

namespace Vantor::Sdk {

// The login types passed to IAuth::SignIn. Any negative type asks the publisher edition for
// automatic login.
enum class Provider : std::int32_t {
    Facebook = 1,
    Google = 3,
    Guest = 5,
    Apple = 7,
    Ulo = -1,
};

}  // namespace Vantor::Sdk
