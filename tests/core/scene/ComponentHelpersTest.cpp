// The one-line helpers on behaviours, renderers, the engine UI, colours, input and the screen.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "core/scene/BehaviourExtension.h"
#include "core/scene/ColorExtension.h"
#include "core/scene/CommUtil.h"
#include "core/scene/InputExtension.h"
#include "core/scene/RendererExtensions.h"
#include "core/scene/UiExtensions.h"
#include "platform/engine/Input.h"
#include "platform/engine/RenderGlobals.h"
#include "platform/engine/Screen.h"

using namespace Engine;

namespace {

// Gives every test a fresh object to attach components to. The object is created after the base
// SetUp, so it belongs to the scene state prepared there.
class ComponentHelpers : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        go = SceneObject::New("ui");
    }
    std::shared_ptr<SceneObject> go;
};

TEST_F(ComponentHelpers, BehavioursSpritesAndImages) {
    auto image = go->AddComponent<Image>();
    // Comparing addresses shows that the helper returns the very component it was given, so calls
    // can be chained without working on a copy.
    EXPECT_EQ(&BehaviourExtension::Disable(*image), image.get());
    EXPECT_FALSE(image->enabled());
    BehaviourExtension::Enable(*image);
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(&ImageExtension::FillAmount(*image, 0.25f), image.get());
    EXPECT_EQ(image->fillFraction(), 0.25f);

    auto sprite = go->AddComponent<SpriteRenderer>();
    sprite->SetColor({0.1f, 0.2f, 0.3f, 1});
    // Only the alpha may change; red, green and blue must keep the values set above.
    SpriteRendererExtension::ColorAlpha(*sprite, 0.5f);
    EXPECT_EQ(sprite->color(), Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_EQ(SpriteRendererExtension::GetAlpha(*sprite), 0.5f);
}

TEST_F(ComponentHelpers, TogglesSelectablesAndLines) {
    auto toggle = go->AddComponent<Toggle>();
    std::vector<bool> seen;
    ToggleExtension::RegOnValueChangedEvent(*toggle, [&](bool v) { seen.push_back(v); });
    toggle->SetIsOn(true);
    // The listener must run exactly once and receive the new value.
    EXPECT_EQ(seen, std::vector<bool>{true});

    SelectableExtension::CancalAllTransitions(*toggle);
    EXPECT_EQ(toggle->transition(), Selectable::Transition::None);
    SelectableExtension::DisableInteract(*toggle);
    EXPECT_FALSE(toggle->interactable());
    SelectableExtension::EnableInteract(*toggle);
    EXPECT_TRUE(toggle->interactable());

    auto from = go->AddComponent<LineRenderer>();
    auto to = SceneObject::New("to")->AddComponent<LineRenderer>();
    from->SetPositionCount(3);
    from->SetPositions({{1, 0, 0}, {2, 0, 0}, {3, 1, 0}});
    // The target starts with more points than the source, 7 against 3, so the copy has to shrink
    // it as well; otherwise four old points would remain at the end of the line.
    to->SetPositionCount(7);
    LineRendererExtension::CopyPositionFrom(*to, *from);
    EXPECT_EQ(to->GetPositions(), from->GetPositions());
}

TEST_F(ComponentHelpers, HtmlColoursFallBackToOpaqueBlack) {
    EXPECT_EQ(ColorExtension::HtmlStringToColor("#00FF00"), Color(0, 1, 0, 1));
    EXPECT_EQ(ColorExtension::HtmlStringToColor("not a colour"), Color::black());
    EXPECT_EQ(ColorExtension::HtmlStringToColor(""), Color::black());
    Color c = Color::white();
    EXPECT_TRUE(ColorExtension::HtmlStringToColorRef("#FF000080", c));
    // The alpha 0x80 is 128 of 255, which a float cannot hold exactly, so the colours are compared
    // as bytes.
    EXPECT_EQ(Color32(c), Color32(255, 0, 0, 128));
    // On failure this form returns false and still overwrites c, here from red to clear, whereas
    // HtmlStringToColor answers opaque black.
    EXPECT_FALSE(ColorExtension::HtmlStringToColorRef("#XYZ", c));
    EXPECT_EQ(c, Color::clear());  // what the parser leaves on failure

    LightmapExtension::SetAmbientLightHTMLStringColor("#808080");
    EXPECT_EQ(Color32(RenderGlobals::ambientColor()), Color32(128, 128, 128, 255));
    // A bad text does not keep the previous grey; the ambient light turns black.
    LightmapExtension::SetAmbientLightHTMLStringColor("oops");
    EXPECT_EQ(RenderGlobals::ambientColor(), Color::black());

    EXPECT_EQ(ColorExtension::White, Color::white());
    EXPECT_TRUE(Color32Extension::EqualsTo({1, 2, 3, 4}, {1, 2, 3, 4}));
    // These differ in alpha alone, so the comparison must cover all four channels.
    EXPECT_FALSE(Color32Extension::EqualsTo({1, 2, 3, 4}, {1, 2, 3, 5}));
}

TEST_F(ComponentHelpers, PointerAndSafeArea) {
    Input::SetPointerPosition({12.5f, 7});
    Vector2 p;
    InputExtension::GetMousePosition(p);
    EXPECT_EQ(p, Vector2(12.5f, 7));
    Rect safe;
    // Until a safe area is set, it is the whole 1920 x 1080 screen.
    CommUtil::GetSafeRect(safe);
    EXPECT_EQ(safe, Rect(0, 0, 1920, 1080));
    // An inset of 88 on the left and right leaves a width of 1920 - 2 * 88 = 1744.
    Screen::SetSafeArea({88, 0, 1744, 1080});
    CommUtil::GetSafeRect(safe);
    EXPECT_EQ(safe, Rect(88, 0, 1744, 1080));
}

}  // namespace
