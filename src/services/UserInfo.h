/*
 * Holds one user's display name, id, photo URL and anonymous flag, fixed at construction: the
 * const fields let the object be copied but not assigned to.
 */
#pragma once
#include <string>

namespace Vantor::Sdk {

// The signed-in user, for the scripts.
class UserInfo {
public:
    UserInfo(std::string displayName, std::string userId, std::string photoUrl, bool isAnonymous)
        : DisplayName(std::move(displayName)),
          UserId(std::move(userId)),
          PhotoUrl(std::move(photoUrl)),
          IsAnonymous(isAnonymous) {}

    const std::string DisplayName;
    const std::string UserId;
    const std::string PhotoUrl;
    const bool IsAnonymous;
};

}  // namespace Vantor::Sdk
