#pragma once
// A list of characters (Unicode code points) that the scripts read and replace; main thread.
#include <string_view>
#include <vector>

class TextFieldUtils {
public:
    static inline std::vector<char32_t> vnCharList;

    // Appends every character of the UTF-8 text in order, duplicates kept; each byte that does
    // not start a valid sequence becomes U+FFFD.
    static void SetVnCharList(std::string_view text);
    // Whether c is a Unicode scalar value (at most U+10FFFF, not a surrogate).
    static bool IsCharacter(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }
};
