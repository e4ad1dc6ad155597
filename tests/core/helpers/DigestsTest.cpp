/*
 * Checks two digest helpers against known values: a keyed HMAC-SHA1 returned as Base64, and an MD5
 * returned as hexadecimal text. The HMAC key is state shared by the whole process, so the tests
 * that use it run in a fixture that resets it, while the MD5 test needs none.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "core/helpers/EncryptionUtils.h"
#include "core/helpers/Security.h"

namespace {

class SecurityTest : public ::testing::Test {
protected:
    // The key outlives a test, so one set for the RFC vectors would otherwise change later
    // digests.
    void TearDown() override { Security::SetHmacKey(""); }
};

TEST_F(SecurityTest, HmacSha1InBase64) {
    // With the default (empty) key: HMAC-SHA1 with a zero-length key.
    EXPECT_EQ(Security::ComputeHash(std::vector<std::string>{""}), "+9sdGxiqbAgyS31ktx+3Y3BpDh0=");
    EXPECT_EQ(Security::ComputeHash(std::vector<std::string>{"abc"}), "m0qRjzmNdNPjZ5cKujy+VOTStdk=");
    // The texts are one message, in order.
    EXPECT_EQ(Security::ComputeHash(std::vector<std::string>{"a", "", "bc"}), "m0qRjzmNdNPjZ5cKujy+VOTStdk=");
    EXPECT_EQ(Security::ComputeHash(std::vector<std::vector<uint8_t>>{{'a', 'b'}, {'c'}}),
              "m0qRjzmNdNPjZ5cKujy+VOTStdk=");

    // RFC 2202 test cases 1 and 2.
    Security::SetHmacKey(std::string(20, '\x0b'));
    EXPECT_EQ(Security::ComputeHash(std::vector<std::string>{"Hi There"}), "thcxhlUFcmTii8C2+zeMjvFGvgA=");
    Security::SetHmacKey("Jefe");
    auto digest = Security::ComputeHash(std::vector<std::string>{"what do ya want ", "for nothing?"});
    EXPECT_EQ(digest, "7/zfauXrL6LSdBbV8YTfnCWafHk=");
    // SHA-1 gives 20 bytes; Base64 turns each group of up to 3 into 4 characters, so 7 groups make
    // 28.
    EXPECT_EQ(digest.size(), 28u);
}

TEST_F(SecurityTest, AnEmptyListIsAnError) {
    // A list with no elements is refused, unlike a list holding one empty text, which is a valid
    // message.
    EXPECT_THROW(Security::ComputeHash(std::vector<std::string>{}), std::invalid_argument);
    EXPECT_THROW(Security::ComputeHash(std::vector<std::vector<uint8_t>>{}), std::invalid_argument);
}

TEST(EncryptionUtilsTest, Md5InHexadecimal) {
    struct Case {
        std::string text, md5;
    };
    // The last text needs its explicit length of 3, because a plain literal would end at the zero
    // byte.
    for (const auto& c : {Case{"", "d41d8cd98f00b204e9800998ecf8427e"}, Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                          Case{"\xc3\xa9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
                          Case{std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncryptionUtils::GetMD5By32(c.text), c.md5);
        // The short form is the middle sixteen digits in upper case.
        std::string middle = c.md5.substr(8, 16);
        for (char& ch : middle) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(EncryptionUtils::GetMD5By16(c.text), middle);
    }
}

}  // namespace
