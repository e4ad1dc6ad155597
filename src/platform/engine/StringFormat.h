#pragma once
// Composite formatting as the platform's string formatter does it: "{0}", "{1,-8}", "{0:F2}",
// "{{" and "}}" for braces. Values carry their own default text.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

class TextFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FormatArg {
public:
    FormatArg() : _v(std::monostate{}) {}
    FormatArg(std::nullptr_t) : _v(std::monostate{}) {}
    FormatArg(bool b) : _v(b) {}
    FormatArg(int v) : _v(static_cast<int64_t>(v)) {}
    FormatArg(long v) : _v(static_cast<int64_t>(v)) {}
    FormatArg(long long v) : _v(static_cast<int64_t>(v)) {}
    FormatArg(unsigned v) : _v(static_cast<int64_t>(v)) {}
    FormatArg(unsigned long v) : _v(static_cast<int64_t>(v)) {}
    FormatArg(unsigned long long v) : _v(static_cast<int64_t>(v)) {}
    FormatArg(float v) : _v(v) {}
    FormatArg(double v) : _v(v) {}
    FormatArg(const char* s) : _v(std::string(s ? s : "")) {}
    FormatArg(std::string s) : _v(std::move(s)) {}
    FormatArg(std::string_view s) : _v(std::string(s)) {}

    // Text with an optional format spec ("F2", "D3", "X", "N0", "0.00", ...).
    std::string ToString(std::string_view spec = {}) const;

    const auto& value() const { return _v; }

private:
    std::variant<std::monostate, bool, int64_t, float, double, std::string> _v;
};

// Throws TextFormatError on a malformed format or an index past the arguments.
std::string CompositeFormat(std::string_view format, std::span<const FormatArg> args);

inline std::string CompositeFormat(std::string_view format, const std::vector<FormatArg>& args) {
    return CompositeFormat(format, std::span<const FormatArg>(args.data(), args.size()));
}

// Shortest text that reads back to the same value ("1.5", "0.1", "5", "-0", "NaN", "Infinity").
std::string FloatToString(float v);
std::string DoubleToString(double v);

}  // namespace Engine
