/*
 * Formats numbers and fills "{0}" style templates. CompositeFormat parses each item and hands its
 * specifier to FormatArg::ToString, which picks a path by the held type; numbers go on to
 * FormatNumber. That chooses between the shortest text, a standard specifier such as "F2" and a
 * custom pattern. Fixed does the decimal rounding for both fixed-point specifiers and patterns. A
 * bad template or specifier throws TextFormatError, and the text built so far is lost.
 */
#include "platform/engine/StringFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Engine {
namespace {

// to_chars gives the fewest digits that read back as the same T, so the type matters: 0.1f gives
// "0.1", but widened to double it would give 0.10000000149011612.
template <class T>
std::string ShortestFloat(T v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // The formatter writes exponents as "E+NN" / "E-NN".
    auto e = s.find('e');
    // Rewrites the exponent part: "1e-05" becomes mantissa "1", sign '-' and digits "05", joined
    // as "1E-05".
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string ex = s.substr(e + 1);
        char sign = '+';
        if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) {
            sign = ex[0];
            ex.erase(0, 1);
        }
        while (ex.size() < 2) ex.insert(0, "0");
        s = mant + "E" + sign + ex;
    }
    return s;
}

// Fixed-point text, rounding half away from zero on the decimal expansion ("F1" of 1.25 is "1.3").
std::string Fixed(double v, int decimals) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Bounds the text for the buffer: the largest double has 309 integer digits, and with the
    // point and 99 + 20 decimals that makes 429 characters, under 512.
    if (decimals > 99) decimals = 99;
    char buf[512];
    // Twenty extra decimals leave the rounding to the code below, which looks at the first digit
    // past the cut. 0.15 is stored slightly low and prints as 0.1499..., so "F1" gives "0.1".
    std::snprintf(buf, sizeof buf, "%.*f", decimals + 20, std::fabs(v));
    std::string s = buf;
    size_t dot = s.find('.');
    // The digits without the point, so that a carry can run from the decimals into the integer
    // part. For 9.96 and one decimal this is "99", and the next digit, 6, rounds up.
    std::string digits = s.substr(0, dot) + s.substr(dot + 1, decimals);
    bool up = s[dot + 1 + decimals] >= '5';
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        // The carry ran off the front: "99" has become "00" and now "100".
        if (i < 0) digits.insert(0, "1");
    }
    // Counted from the right because a carry may have added a digit: "100" with one decimal splits
    // into "10" and "0".
    size_t intLen = digits.size() - static_cast<size_t>(decimals);
    std::string out = digits.substr(0, intLen);
    if (decimals > 0) out += "." + digits.substr(intLen);
    // A value that rounds to zero loses its sign: -0.04 with one decimal is "0.0".
    bool zero = out.find_first_not_of("0.") == std::string::npos;
    return (std::signbit(v) && !zero ? "-" : "") + out;
}

// Takes the text of a finite number from Fixed and leaves its sign and decimals alone. A comma
// goes in wherever a multiple of three digits remains: in "1234567" before the 2 and the 5, giving
// "1,234,567".
std::string GroupThousands(const std::string& fixed) {
    size_t start = fixed[0] == '-' ? 1 : 0;
    size_t dot = fixed.find('.');
    size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
    std::string out = fixed.substr(0, start);
    std::string digits = fixed.substr(start, intEnd - start);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + fixed.substr(intEnd);
}

// Custom numeric pattern made of '0', '#', '.' and literal text: "0.00", "#.##", "00".
std::string CustomPattern(double v, std::string_view spec) {
    size_t dot = spec.find('.');
    std::string_view intPart = spec.substr(0, dot);
    std::string_view fracPart = dot == std::string_view::npos ? std::string_view{} : spec.substr(dot + 1);
    // A '0' demands a digit and a '#' allows one. "0.0#" therefore has at least one integer digit
    // and one or two decimals: 1.5 gives "1.5" and 1.256 gives "1.26".
    int minInt = 0, minFrac = 0, maxFrac = 0;
    for (char c : intPart) minInt += c == '0';
    for (char c : fracPart) {
        if (c == '0') ++minFrac, ++maxFrac;
        else if (c == '#') ++maxFrac;
    }
    std::string s = Fixed(std::fabs(v), maxFrac);
    // The sign is judged on the rounded text, so -0.001 under "0.00" gives "0.00" without a minus.
    bool neg = std::signbit(v) && s.find_first_not_of("0.") != std::string::npos;
    size_t d = s.find('.');
    std::string ip = d == std::string::npos ? s : s.substr(0, d);
    // Rounding was done to the most decimals allowed; trailing zeros beyond the required ones are
    // now dropped.
    std::string fp = d == std::string::npos ? "" : s.substr(d + 1);
    while (static_cast<int>(fp.size()) > minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    // Without a '0' before the point a lone zero is left out: 0.5 under "#.##" gives ".5".
    if (ip == "0" && minInt == 0) ip.clear();
    while (static_cast<int>(ip.size()) < minInt) ip.insert(0, "0");
    std::string out = neg ? "-" : "";
    out += ip;
    if (!fp.empty()) out += "." + fp;
    // Zero under "#.##" has lost all its digits by now, and still has to show something.
    if (out.empty() || out == "-") out = "0";
    return out;
}

// One letter and at most two digits, so the precision is at most 99. An unknown letter passes here
// and is refused by the switch in FormatNumber.
bool IsStandardSpec(std::string_view spec) {
    if (spec.empty() || !std::isalpha(static_cast<unsigned char>(spec[0]))) return false;
    for (size_t i = 1; i < spec.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(spec[i]))) return false;
    return spec.size() <= 3;
}

// Integers come in iv with integral set, other numbers in v. They are kept apart because a double
// holds integers exactly only up to 2^53; the plain, D, X, G and R forms print iv itself, while F,
// N, P, E and patterns convert it to double.
std::string FormatNumber(double v, bool integral, int64_t iv, std::string_view spec) {
    if (spec.empty()) return integral ? std::to_string(iv) : DoubleToString(v);
    if (!IsStandardSpec(spec)) return CustomPattern(integral ? static_cast<double>(iv) : v, spec);
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    // -1 means no precision was given; each kind then uses its own default.
    int prec = spec.size() > 1 ? std::stoi(std::string(spec.substr(1))) : -1;
    switch (kind) {
        case 'F': return Fixed(integral ? static_cast<double>(iv) : v, prec < 0 ? 2 : prec);
        case 'N': return GroupThousands(Fixed(integral ? static_cast<double>(iv) : v, prec < 0 ? 2 : prec));
        case 'P': return Fixed((integral ? static_cast<double>(iv) : v) * 100.0, prec < 0 ? 2 : prec) + " %";
        case 'D':
            if (!integral) throw TextFormatError("Format specifier was invalid.");
            {
                // Negated as unsigned, since the lowest int64_t has no positive counterpart. Zeros
                // are added before the sign, so -5 under "D3" is "-005".
                uint64_t magnitude = iv < 0 ? 0 - static_cast<uint64_t>(iv) : static_cast<uint64_t>(iv);
                std::string d = std::to_string(magnitude);
                while (static_cast<int>(d.size()) < prec) d.insert(0, "0");
                return (iv < 0 ? "-" : "") + d;
            }
        case 'X':
            if (!integral) throw TextFormatError("Format specifier was invalid.");
            {
                char buf[32];
                // Negative values show their 64-bit two's complement: -1 is sixteen F digits. The
                // case of the specifier sets the case of the digits.
                std::snprintf(buf, sizeof buf, spec[0] == 'x' ? "%llx" : "%llX", static_cast<unsigned long long>(iv));
                std::string d = buf;
                while (static_cast<int>(d.size()) < prec) d.insert(0, "0");
                return d;
            }
        case 'G':
        case 'R': return integral ? std::to_string(iv) : DoubleToString(v);
        case 'E': {
            if (!integral && !std::isfinite(v)) return DoubleToString(v);
            char buf[64];
            std::snprintf(buf, sizeof buf, spec[0] == 'e' ? "%.*e" : "%.*E", prec < 0 ? 6 : prec,
                          integral ? static_cast<double>(iv) : v);
            std::string s = buf;  // printf gives e+NN; the formatter uses three exponent digits
            auto e = s.find_first_of("eE");
            if (e == std::string::npos || e + 2 > s.size()) return s;
            // Skips the letter and its sign, then pads the rest: 12345.678 under "E" goes from
            // "1.234568E+04" to "1.234568E+004".
            std::string ex = s.substr(e + 2);
            while (ex.size() < 3) ex.insert(0, "0");
            return s.substr(0, e + 2) + ex;
        }
        default: throw TextFormatError("Format specifier was invalid.");
    }
}

}  // namespace

std::string FloatToString(float v) { return ShortestFloat(v); }
std::string DoubleToString(double v) { return ShortestFloat(v); }

// Only numbers use the specifier; booleans and strings ignore it, and an empty argument gives no
// text. A float without one goes to FloatToString before it is widened, which keeps its text
// short.
std::string FormatArg::ToString(std::string_view spec) const {
    return std::visit(
        [&](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return "";
            else if constexpr (std::is_same_v<T, bool>) return x ? "True" : "False";
            else if constexpr (std::is_same_v<T, int64_t>) return FormatNumber(0, true, x, spec);
            else if constexpr (std::is_same_v<T, float>)
                return spec.empty() ? FloatToString(x) : FormatNumber(x, false, 0, spec);
            else if constexpr (std::is_same_v<T, double>) return FormatNumber(x, false, 0, spec);
            else return x;
        },
        _v);
}

// An item is an index, then optionally a comma with a width and a colon with a specifier.
// "{0,8:F2}" with 3.14159 formats "3.14" and pads it to eight characters. Doubled braces stand for
// one literal brace.
std::string CompositeFormat(std::string_view f, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(f.size() + 16);
    size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        if (c == '}') {
            if (i + 1 < f.size() && f[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw TextFormatError("Input string was not in a correct format.");
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        size_t start = i;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
        // At least one digit is required, and the limit of six keeps the conversion below from
        // overflowing.
        if (i == start || i - start > 6) throw TextFormatError("Input string was not in a correct format.");
        size_t index = std::stoul(std::string(f.substr(start, i - start)));
        while (i < f.size() && f[i] == ' ') ++i;
        int width = 0;
        bool left = false;
        if (i < f.size() && f[i] == ',') {
            ++i;
            while (i < f.size() && f[i] == ' ') ++i;
            if (i < f.size() && f[i] == '-') left = true, ++i;
            size_t ws = i;
            while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
            if (i == ws || i - ws > 6) throw TextFormatError("Input string was not in a correct format.");
            width = std::stoi(std::string(f.substr(ws, i - ws)));
            while (i < f.size() && f[i] == ' ') ++i;
        }
        std::string spec;
        if (i < f.size() && f[i] == ':') {
            ++i;
            while (i < f.size() && f[i] != '}') {
                // A specifier runs to the first '}', so it cannot hold braces.
                if (f[i] == '{') throw TextFormatError("Input string was not in a correct format.");
                spec += f[i++];
            }
        }
        if (i >= f.size() || f[i] != '}') throw TextFormatError("Input string was not in a correct format.");
        ++i;
        if (index >= args.size())
            throw TextFormatError(
                "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        std::string text = args[index].ToString(spec);
        // The width is a minimum, counted in bytes; longer text is not cut. With width 5, "42"
        // gets three spaces in front, or behind when the width was negative.
        if (static_cast<int>(text.size()) < width) {
            std::string pad(static_cast<size_t>(width) - text.size(), ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

}  // namespace Engine
