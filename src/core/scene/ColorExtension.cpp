#include "core/scene/ColorExtension.h"

#include "platform/engine/ColorUtility.h"
#include "platform/engine/RenderSettings.h"

Engine::Color ColorExtension::White = Engine::Color::white();

Engine::Color ColorExtension::HtmlStringToColor(std::string_view text) {
    Engine::Color c;
    if (!Engine::ColorUtility::TryParseHtmlString(text, c)) return Engine::Color::black();
    return c;
}

bool ColorExtension::HtmlStringToColorRef(std::string_view text, Engine::Color& colour) {
    return Engine::ColorUtility::TryParseHtmlString(text, colour);
}

void LightmapExtension::SetAmbientLightHTMLStringColor(std::string_view text) {
    Engine::RenderSettings::SetAmbientLight(ColorExtension::HtmlStringToColor(text));
}
