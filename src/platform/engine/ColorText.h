#pragma once
// The engine's HTML colour parser.
#include <string_view>

#include "platform/engine/MathTypes.h"

namespace Engine {

class ColorText {
public:
    // "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" in hexadecimal digits (either case; alpha 255
    // when absent), or a colour name without "#" (either case): red, cyan, blue, darkblue,
    // lightblue, purple, yellow, lime, fuchsia, white, silver, grey, gray, black, orange, brown,
    // maroon, green, olive, navy, teal, aqua, magenta. On failure `color` becomes (0, 0, 0, 0)
    // and the result is false.
    static bool TryParse(std::string_view text, Color& color);
};

}  // namespace Engine
