#pragma once
// Keeping tokens and persistent ids out of logs and crash reports: the services remember
// the tokens they hand to the scripts, and texts bound for a log or a report are redacted
// of them. Thread-safe.
#include <string>

namespace Vantor::Sdk {

class Secrets {
public:
    // Remembers a token (the latest 32 of at least 8 characters are kept).
    static void Remember(const std::string& secret);
    // The text with every remembered token replaced by "[hidden]".
    static std::string Redact(std::string text);
    // An id for the log: its last 4 characters after one '*' per other character (at most
    // 32), or "****" for an id of 4 characters or fewer.
    static std::string Mask(const std::string& id);

    static void ResetForTests();
};

}  // namespace Vantor::Sdk
