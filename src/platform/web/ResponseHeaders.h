#pragma once
// The header lines of an HTTP response, as both web request kinds collect them.
#include <map>
#include <string>
#include <string_view>

namespace Engine::Web {

// Header names of a response, lower case, to the value of the last header of that name.
using ResponseHeaders = std::map<std::string, std::string>;

// Takes one header line as the transfer delivers it (redirects too): a status line starts a new
// set, a "name: value" line sets that header, anything else is ignored.
void AddHeaderLine(ResponseHeaders& headers, std::string_view line);
// The value of the named header (any case), "" when the response has none.
std::string HeaderValue(const ResponseHeaders& headers, const std::string& name);

}  // namespace Engine::Web
