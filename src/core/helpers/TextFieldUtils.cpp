/*
 * Decodes UTF-8 strictly and appends the code points to the shared list. Decode moves the caller's
 * index by at least one byte on every path, so the loop in SetVnCharList ends for any input.
 */
#include "core/helpers/TextFieldUtils.h"

namespace {

// The code point at text[i], advancing i; U+FFFD (and one byte) for an invalid sequence.
char32_t Decode(std::string_view text, size_t& i) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t cp, min;
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(extra) >= text.size()) {  // truncated
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is read again as
            // a possible start: C3 41 gives U+FFFD, then "A".
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // min rejects overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < min || !TextFieldUtils::IsCharacter(cp)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace

void TextFieldUtils::SetVnCharList(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) vnCharList.push_back(Decode(text, i));
}
