#pragma once
// How two strings compare. Cultures are not modelled: the culture kinds compare as the
// ordinal ones, and ignoring case folds ASCII letters only.
#include <string_view>

namespace Engine {

enum class TextCompare {
    Local = 0,
    LocalIgnoreCase = 1,
    Invariant = 2,
    InvariantIgnoreCase = 3,
    Ordinal = 4,
    OrdinalIgnoreCase = 5,
};

inline bool StringEquals(std::string_view a, std::string_view b, TextCompare how) {
    bool ignoreCase = how == TextCompare::LocalIgnoreCase ||
                      how == TextCompare::InvariantIgnoreCase ||
                      how == TextCompare::OrdinalIgnoreCase;
    if (!ignoreCase) return a == b;
    if (a.size() != b.size()) return false;
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

}  // namespace Engine
