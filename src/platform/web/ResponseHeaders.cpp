/*
 * Collects response headers into a map keyed by lower-case name and lowers the name again on
 * lookup, so both sides agree whatever case the server or caller used.
 */
#include "platform/web/ResponseHeaders.h"

#include <cctype>

namespace Engine::Web {
namespace {
std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return std::string(s);
}
}  // namespace

void AddHeaderLine(ResponseHeaders& headers, std::string_view line) {
    if (line.rfind("HTTP/", 0) == 0) {
        headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        // The first colon splits the line: "X-Time: 10:30" gives "x-time" and "10:30".
        headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    }
}

std::string HeaderValue(const ResponseHeaders& headers, const std::string& name) {
    auto it = headers.find(Lower(name));
    return it == headers.end() ? std::string() : it->second;
}

}  // namespace Engine::Web
