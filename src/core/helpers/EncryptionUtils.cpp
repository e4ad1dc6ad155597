/*
 * Computes MD5 digests of texts with OpenSSL and spells them in hexadecimal, either the whole
 * digest or its middle eight bytes.
 */
#include "core/helpers/EncryptionUtils.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace {

std::array<unsigned char, 16> Md5(std::string_view text) {
    std::array<unsigned char, 16> d{};
    unsigned int n = 0;
    // EVP_Digest returns 0 on failure, and the length it reports has to be 16 before the array
    // counts as a digest.
    if (!EVP_Digest(text.data(), text.size(), d.data(), &n, EVP_md5(), nullptr) || n != d.size())
        throw std::runtime_error("MD5 failed");
    return d;
}

std::string Hex(const unsigned char* bytes, size_t count, const char* digits) {
    std::string s;
    s.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

}  // namespace

std::string EncryptionUtils::GetMD5By16(std::string_view text) {
    auto d = Md5(text);
    // These eight bytes are characters 8 to 23, counted from 0, of the 32-digit form.
    return Hex(d.data() + 4, 8, "0123456789ABCDEF");
}

std::string EncryptionUtils::GetMD5By32(std::string_view text) {
    auto d = Md5(text);
    return Hex(d.data(), d.size(), "0123456789abcdef");
}
