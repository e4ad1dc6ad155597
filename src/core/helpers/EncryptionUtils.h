#pragma once
// MD5 checksums of texts in hexadecimal (checksums only: MD5 proves nothing about who wrote it).
#include <string>
#include <string_view>

class EncryptionUtils {
public:
    // Bytes 4 to 11 of the MD5 of the text's bytes, as 16 upper-case hexadecimal digits.
    static std::string GetMD5By16(std::string_view text);
    // The MD5 of the text's bytes (UTF-8) as 32 lower-case hexadecimal digits.
    static std::string GetMD5By32(std::string_view text);
};
