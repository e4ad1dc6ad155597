/*
 * Joins the parts into one byte string and signs it with HMAC-SHA1 under the process-wide key,
 * giving Base64 text. Both ComputeHash overloads run through HashAll to Digest, which works on its
 * own copy of the key. SetHmacKey may therefore run on another thread meanwhile: a digest keeps
 * the key it copied at its start.
 */
#include "core/helpers/Security.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <mutex>
#include <stdexcept>

namespace {

std::mutex& KeyMutex() {
    static auto* m = new std::mutex;  // used by any thread that hashes, never destroyed
    return *m;
}
std::string& Key() {
    static auto* k = new std::string;
    return *k;
}

std::string Digest(const std::string& message) {
    std::string key = Security::HmacKey();
    static const unsigned char kNoKey = 0;  // a valid pointer for a zero-length key
    const void* keyData = key.empty() ? static_cast<const void*>(&kNoKey) : key.data();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    if (!HMAC(EVP_sha1(), keyData, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
              message.size(), mac, &macLength))
        throw std::runtime_error("Security.ComputeHash: HMAC-SHA1 failed");
    // Base64 writes 4 characters for every 3 bytes begun, plus a NUL. The 20 bytes of SHA-1 give 4
    // * 7 = 28 characters; n does not count the NUL.
    unsigned char text[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    int n = EVP_EncodeBlock(text, mac, static_cast<int>(macLength));
    return std::string(reinterpret_cast<char*>(text), static_cast<size_t>(n));
}

template <class List>
std::string HashAll(const List& parts) {
    if (parts.empty()) throw std::invalid_argument("Security.ComputeHash: nothing to hash");
    std::string message;
    for (const auto& p : parts) message.append(p.begin(), p.end());
    return Digest(message);
}

}  // namespace

std::string Security::ComputeHash(const std::vector<std::string>& texts) { return HashAll(texts); }

std::string Security::ComputeHash(const std::vector<std::vector<uint8_t>>& byteArrays) { return HashAll(byteArrays); }

void Security::SetHmacKey(std::string key) {
    std::lock_guard lock(KeyMutex());
    Key() = std::move(key);
}

std::string Security::HmacKey() {
    std::lock_guard lock(KeyMutex());
    return Key();
}
