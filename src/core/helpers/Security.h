#pragma once
// The keyed digest of the game's requests: HMAC-SHA1 in Base64. The key is a setting (bytes,
// empty by default: then the digest is HMAC-SHA1 with a zero-length key, which anyone can
// compute). The key is never logged.
#include <cstdint>
#include <string>
#include <vector>

class Security {
public:
    // HMAC-SHA1 over the texts' bytes (UTF-8) in order, as one message; the 20-byte result in
    // Base64 (28 characters). An empty list is an error (invalid_argument).
    static std::string ComputeHash(const std::vector<std::string>& texts);
    static std::string ComputeHash(const std::vector<std::vector<uint8_t>>& byteArrays);

    static void SetHmacKey(std::string key);
    static std::string HmacKey();
};
