/*
 * Turns colour text into a Color through one of two parsers, chosen by whether the text starts
 * with '#'. Both yield an optional 8-bit colour, and the public method converts it or substitutes
 * the clear colour.
 */
#include "platform/engine/ColorText.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Engine {
namespace {

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Takes the digits without the '#'. The length check also keeps the writes within the array of
// eight.
std::optional<Color32> ParseHex(std::string_view digits) {
    size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    std::array<int, 8> d{};
    for (size_t i = 0; i < n; ++i) {
        auto v = HexDigit(digits[i]);
        if (!v) return std::nullopt;
        d[i] = *v;
    }
    // Joins two digits into a channel. For "F80" the doubled digits give 15*16+15 = 255, 8*16+8 =
    // 136 and 0; for "FF8000" the pairs give 255, 128 and 0.
    auto byte = [](int hi, int lo) { return static_cast<std::uint8_t>(hi * 16 + lo); };
    if (n <= 4)  // one digit per channel, doubled
        return Color32(byte(d[0], d[0]), byte(d[1], d[1]), byte(d[2], d[2]), n == 4 ? byte(d[3], d[3]) : 255);
    return Color32(byte(d[0], d[1]), byte(d[2], d[3]), byte(d[4], d[5]), n == 8 ? byte(d[6], d[7]) : 255);
}

// Matches the whole name, so surrounding spaces make it fail. Note that "green" is the half-bright
// (0, 128, 0), while "lime" is (0, 255, 0).
std::optional<Color32> ParseName(std::string_view text) {
    static const std::pair<const char*, Color32> kNames[] = {
        {"red", {255, 0, 0, 255}},        {"cyan", {0, 255, 255, 255}},     {"blue", {0, 0, 255, 255}},
        {"darkblue", {0, 0, 160, 255}},   {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
        {"yellow", {255, 255, 0, 255}},   {"lime", {0, 255, 0, 255}},       {"fuchsia", {255, 0, 255, 255}},
        {"white", {255, 255, 255, 255}},  {"silver", {192, 192, 192, 255}}, {"grey", {128, 128, 128, 255}},
        {"gray", {128, 128, 128, 255}},   {"black", {0, 0, 0, 255}},        {"orange", {255, 165, 0, 255}},
        {"brown", {165, 42, 42, 255}},    {"maroon", {128, 0, 0, 255}},     {"green", {0, 128, 0, 255}},
        {"olive", {128, 128, 0, 255}},    {"navy", {0, 0, 128, 255}},       {"teal", {0, 128, 128, 255}},
        {"aqua", {0, 255, 255, 255}},     {"magenta", {255, 0, 255, 255}},
    };
    std::string lower(text);
    // Lowers ASCII letters only, so the result does not depend on the locale.
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (auto& [name, colour] : kNames)
        if (lower == name) return colour;
    return std::nullopt;
}

}  // namespace

// The '#' decides alone, with no second try: "#red" fails because r is no hex digit, and "ff0000"
// fails because it is no listed name.
bool ColorText::TryParse(std::string_view text, Color& color) {
    std::optional<Color32> parsed =
        !text.empty() && text.front() == '#' ? ParseHex(text.substr(1)) : ParseName(text);
    // Written on failure too, so a default the caller put in color beforehand is lost.
    color = parsed ? Color(*parsed) : Color::clear();
    return parsed.has_value();
}

}  // namespace Engine
