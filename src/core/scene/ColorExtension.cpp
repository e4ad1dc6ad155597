/*
 * Turns HTML colour texts into colours through the platform's parser and passes one on as ambient
 * light.
 */
#include "core/scene/ColorExtension.h"

#include "platform/engine/ColorText.h"
#include "platform/engine/RenderGlobals.h"

Engine::Color ColorExtension::White = Engine::Color::white();

Engine::Color ColorExtension::HtmlStringToColor(std::string_view text) {
    Engine::Color c;
    if (!Engine::ColorText::TryParse(text, c)) return Engine::Color::black();
    return c;
}

bool ColorExtension::HtmlStringToColorRef(std::string_view text, Engine::Color& colour) {
    return Engine::ColorText::TryParse(text, colour);
}

void LightmapExtension::SetAmbientLightHTMLStringColor(std::string_view text) {
    // Text that does not parse turns the ambient light opaque black, through the fallback in
    // HtmlStringToColor.
    Engine::RenderGlobals::SetAmbientLight(ColorExtension::HtmlStringToColor(text));
}
