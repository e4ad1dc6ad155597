/*
 * Checks composite formatting, where places such as {index,width:spec} are filled from an argument
 * list, against exact strings. One table covers good formats and a second test covers malformed
 * ones, which must throw. Both trace the format in use, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/engine/StringFormat.h"

using Engine::CompositeFormat;
using Engine::FormatArg;

TEST(StringFormat, CompositeCases) {
    // The cases fix some less obvious rules. Decimal halves round away from zero (1.25 to 1.3), a
    // result that rounds to zero loses its sign (-0.001 to 0.00), and D3 counts digits without the
    // sign (-7 to -007).
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        const char* expected;
    } cases[] = {
        {"a {0}", {5}, "a 5"},
        {"{1}{0}", {"x", "y"}, "yx"},
        {"{{literal}} {0}", {1}, "{literal} 1"},
        {"{0,5}|{0,-5}|", {"ab"}, "   ab|ab   |"},
        {"{0:F2}", {1.005}, "1.00"},  // 1.005 is below the midpoint in binary
        {"{0:F1}", {1.25}, "1.3"},
        {"{0:F1}", {-1.25}, "-1.3"},
        {"{0:F0}", {0.5}, "1"},
        {"{0:F2}", {-0.001}, "0.00"},
        {"{0:F2}", {9.999}, "10.00"},
        {"{0:N0}", {1234567}, "1,234,567"},
        {"{0:D4}", {42}, "0042"},
        {"{0:X}", {255}, "FF"},
        {"{0:0.00}", {3.14159}, "3.14"},
        {"{0:#.##}", {2.5}, "2.5"},
        {"{0}", {1.5f}, "1.5"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {true}, "True"},
        {"{0}", {nullptr}, ""},
        {"{0}", {1e21}, "1E+21"},
        {"{0:D}", {INT64_MIN}, "-9223372036854775808"},
        {"{0:D3}", {-7}, "-007"},
        {"{0:E2}", {12345.0}, "1.23E+004"},
        {"{0:E}", {std::numeric_limits<double>::infinity()}, "Infinity"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(CompositeFormat(c.format, c.args), c.expected);
    }
}

TEST(StringFormat, MalformedFormatsThrow) {
    std::vector<FormatArg> one{1};
    // "{1}" is well formed but points past the single argument, and "{0,}" has a comma without a
    // width.
    for (const char* f : {"{", "}", "{x}", "{0", "{1}", "{0:F2", "{0,}"}) {
        SCOPED_TRACE(f);
        EXPECT_THROW(CompositeFormat(f, one), Engine::TextFormatError);
    }
}
