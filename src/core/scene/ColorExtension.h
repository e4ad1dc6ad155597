#pragma once
// Colours from HTML colour texts, 8-bit colour equality and the scene's ambient light.
#include <string_view>

#include "platform/engine/MathTypes.h"

class ColorExtension {
public:
    // The colour the platform's HTML colour parser reads; opaque black when it does not parse.
    static Engine::Color HtmlStringToColor(std::string_view text);
    // Parses into `colour` (what the parser leaves there on failure) and returns whether it parsed.
    static bool HtmlStringToColorRef(std::string_view text, Engine::Color& colour);
    // Opaque white at start; the scripts may replace it.
    static Engine::Color White;
};

class Color32Extension {
public:
    // All four channels equal.
    static bool EqualsTo(const Engine::Color32& a, const Engine::Color32& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }
};

class LightmapExtension {
public:
    // The scene's ambient light becomes ColorExtension::HtmlStringToColor(text).
    static void SetAmbientLightHTMLStringColor(std::string_view text);
};
