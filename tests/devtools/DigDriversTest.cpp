/*
 * Checks four developer tools by stepping the engine loop by hand and reading the state they leave
 * behind. The drawer tests share a fixture that builds the scene and runs one frame; they then dig
 * through the direct call or a simulated pointer and compare the hole list with the texture
 * pixels, once by way of a PNG on disk. The remaining tests build small objects of their own:
 * colliders to unite, a material with a mask, and a thrown piece. Inputs are set before the frame
 * or call that consumes them, and results are read after it.
 */
#include <gtest/gtest.h>

#include "devtools/DigDrivers.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ImmediateGui.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputDevices.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/PngFile.h"
#include "platform/engine/Rasteriser.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Sprite.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

class DigDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene has to exist before the lookup, and the frame comes last because the tests
        // read the operator, texture and sprite straight away.
        DigDrawer::BuildScene();
        drawer = SceneObject::Find("DigDrawer")->FindComponent<DigDrawer>();
        Loop::RunFrame(0.016f);
    }
    // The screen point over a (fractional) texture pixel.
    static Vector2 ScreenOf(float px, float py) {
        // Dividing by 100 turns pixels into world units, so pixel 560 lies at 5.6. Callers add 0.5
        // to aim at the middle of a pixel rather than its edge.
        Vector3 s = Camera::main()->WorldToScreenPoint({px / 100, py / 100, 0});
        return {s.x, s.y};
    }
    void PressGuiButton(float guiX, float guiY) {
        // GUI positions count down from the top while the pointer counts up from the bottom, so a
        // GUI y of 185 becomes height - 185.
        Input::SetPointerPosition({guiX, static_cast<float>(Screen::height()) - guiY});
        // Press and release each get a frame of their own, so the GUI sees a full click and the
        // button is up again for the next call.
        PointerButtons::Press(0);
        Loop::RunFrame(0.016f);
        PointerButtons::Release(0);
        Loop::RunFrame(0.016f);
    }
    std::shared_ptr<DigDrawer> drawer;
    LogCapture capture;
};

TEST_F(DigDrawerTest, StartsWithTheSlopeAndOneHole) {
    ASSERT_EQ(drawer->_operator->holes().size(), 1u);
    auto& tex = *drawer->_texture;
    EXPECT_EQ(Color32(tex.GetPixel(900, 100)), DigDrawer::WHITE);  // below the diagonal
    EXPECT_EQ(Color32(tex.GetPixel(100, 900)), DigDrawer::BLACK);
    // With x above y this pixel would be white ground on the bare slope, so black here can only
    // come from the hole.
    EXPECT_EQ(Color32(tex.GetPixel(560, 540)), DigDrawer::BLACK);  // inside the hole
    EXPECT_EQ(drawer->_sRenderer->sprite()->pivot().x, 0);
}

TEST_F(DigDrawerTest, ClicksDigInsideTheTextureBoundsIncluded) {
    struct Case {
        float px, py;
        bool digs;
    };
    // The accepted range is closed at its upper end: 1000.5 still digs on either axis, 1001.5 does
    // not, and -0.5 is refused.
    const Case cases[] = {
        {300.5f, 200.5f, true},
        {1000.5f, 200.5f, true},   // one past the last column
        {300.5f, 1000.5f, true},   // one past the last row
        {1001.5f, 200.5f, false},
        {-0.5f, 200.5f, false},
        {300.5f, -0.5f, false},
        {0.5f, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        // Holes pile up from case to case, so the count is taken anew and the check is on the
        // difference.
        size_t holes = drawer->_operator->holes().size();
        EXPECT_EQ(drawer->DigAtScreen(ScreenOf(c.px, c.py)), c.digs);
        EXPECT_EQ(drawer->_operator->holes().size(), holes + (c.digs ? 1 : 0));
    }
}

TEST_F(DigDrawerTest, AFrameClickDigsThroughThePointer) {
    Vector2 at = ScreenOf(700.5f, 300.5f);
    Input::SetPointerPosition(at);
    PointerButtons::Press(0);
    Loop::RunFrame(0.016f);
    // One hole comes from the scene and one from the click.
    ASSERT_EQ(drawer->_operator->holes().size(), 2u);
    EXPECT_EQ(Color32(drawer->_texture->GetPixel(700, 300)), DigDrawer::BLACK);
    Loop::RunFrame(0.016f);  // held, not pressed again
    EXPECT_EQ(drawer->_operator->holes().size(), 2u);
}

TEST_F(DigDrawerTest, ReDrawGivesTheFirstPictureAndResetTheBareSlope) {
    auto first = drawer->_texture->GetPixels();
    drawer->DigAtScreen(ScreenOf(800.5f, 200.5f));
    // Without a visible change first, the comparison after ReDraw would pass even if the button
    // did nothing.
    ASSERT_NE(drawer->_texture->GetPixels(), first);
    // The point is the button's centre: 10 + 50 / 2 = 35 and 170 + 30 / 2 = 185.
    PressGuiButton(35, 185);  // "ReDraw" at (10, 170), 50 x 30
    EXPECT_EQ(drawer->_texture->GetPixels(), first);
    EXPECT_EQ(drawer->_operator->holes().size(), 1u);

    PressGuiButton(35, 85);  // "Reset" at (10, 70)
    EXPECT_TRUE(drawer->_operator->holes().empty());
    EXPECT_EQ(Color32(drawer->_texture->GetPixel(560, 540)), DigDrawer::WHITE);
}

TEST_F(DigDrawerTest, SnapshotPngShowsTheSlopeAndTheHole) {
    // Mid grey differs from both the white ground and the black air, so a pixel outside the sprite
    // can be told apart; 0.5 is stored as 128.
    auto cam = Camera::main();
    auto picture = Rasteriser::Picture(*cam, Color{0.5f, 0.5f, 0.5f, 1});
    TempDir dir;
    std::string path = (dir.path() / "dig.png").string();
    PngFile::Save(*picture, path);
    auto png = PngFile::Load(path);
    ASSERT_EQ(png.width, Screen::width());
    ASSERT_EQ(png.height, Screen::height());
    // RGBA of the picture pixel over a texture pixel (PNG rows run top down).
    auto at = [&](float px, float py) {
        Vector2 s = ScreenOf(px, py);
        // Screen y 0 is the bottom line, which is the last PNG row, hence height - 1 - y.
        int x = static_cast<int>(s.x), y = png.height - 1 - static_cast<int>(s.y);
        const unsigned char* p = &png.rgba[(static_cast<size_t>(y) * png.width + x) * 4];
        return Color32(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(at(900, 100), Color32(255, 255, 255, 255));  // ground
    EXPECT_EQ(at(100, 900), Color32(0, 0, 0, 255));        // air
    EXPECT_EQ(at(560, 540), Color32(0, 0, 0, 255));        // the hole below the diagonal
    EXPECT_EQ(at(620, 500), Color32(0, 0, 0, 255));
    EXPECT_EQ(at(900, 450), Color32(255, 255, 255, 255));
    EXPECT_EQ(at(-30, 500), Color32(128, 128, 128, 255));  // beside the sprite: background
}

// Squares of side 2 around their objects' positions.
std::shared_ptr<PolygonCollider> Square(const std::string& name, Vector2 at) {
    auto pc = SceneObject::New(name)->AddComponent<PolygonCollider>();
    // The path below is local, so the position alone places the square: at (1, 1) it spans 0 to 2
    // on both axes.
    pc->transform()->SetPosition({at.x, at.y, 0});
    pc->SetPathCount(1);
    pc->SetPath(0, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    return pc;
}

TEST(UnionPolyTest, OverlappingSquaresGiveOnePathDisjointOnesTwo) {
    struct Case {
        Vector2 bAt;
        size_t paths;
        float minX, maxX;  // of the result, shifted by the offset
    };
    // The expected x values carry an offset of 10. Together the squares span -1 to 2 in the first
    // case, giving 9 to 12, and -1 to 6 in the second, giving 9 to 16.
    const Case cases[] = {{{1, 1}, 1, 9, 12}, {{5, 0}, 2, 9, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paths);
        auto u = SceneObject::New("UnionPoly")->AddComponent<UnionPoly>();
        u->a = Square("a", {0, 0});
        u->b = Square("b", c.bAt);
        u->MyCollider2D = SceneObject::New("target")->AddComponent<PolygonCollider>();
        u->Test();
        ASSERT_EQ(u->MyCollider2D->pathCount(), static_cast<int>(c.paths));
        float lo = 1e9f, hi = -1e9f;
        size_t points = 0;
        for (int i = 0; i < u->MyCollider2D->pathCount(); ++i)
            for (Vector2 p : u->MyCollider2D->GetPath(i)) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
                ++points;
            }
        EXPECT_FLOAT_EQ(lo, c.minX);
        EXPECT_FLOAT_EQ(hi, c.maxX);
        // When overlapping, each square loses the one corner inside the other and two edge
        // crossings are added: 3 + 3 + 2 = 8. Apart, they keep 4 + 4.
        EXPECT_EQ(points, 8u);  // an octagon, or two squares
    }
}

TEST(UnionPolyTest, TheTargetsPositionIsTakenOff) {
    auto u = SceneObject::New("UnionPoly")->AddComponent<UnionPoly>();
    u->a = Square("a", {0, 0});
    u->b = Square("b", {0, 0});
    u->MyCollider2D = SceneObject::New("target")->AddComponent<PolygonCollider>();
    u->MyCollider2D->transform()->SetPosition({3, 4, 0});
    u->Test();
    ASSERT_EQ(u->MyCollider2D->pathCount(), 1);
    for (Vector2 p : u->MyCollider2D->GetPath(0)) {
        // The values are small whole numbers, which floats hold exactly, so == is enough: x is 6
        // or 8, y is -5 or -3.
        EXPECT_TRUE(p.x == 10 - 1 - 3 || p.x == 10 + 1 - 3) << p.x;
        EXPECT_TRUE(p.y == -1 - 4 || p.y == 1 - 4) << p.y;
    }
}

TEST(ShaderDigMainTest, MaterialValuesAndTheGlobalMask) {
    auto dig = SceneObject::New("dig")->AddComponent<ShaderDigMain>();
    dig->WriteMaterial = std::make_shared<Material>(nullptr);
    dig->MaskTex = std::make_shared<Texture2D>(250, 100, TextureFormat::R8, false);
    Loop::RunFrame(0.016f);
    // The scale is 500 over the mask's size: 500 / 250 = 2 and 500 / 100 = 5.
    EXPECT_EQ(dig->WriteMaterial->GetVector("_UVScale"), (Vector4{2, 5, 0, 0}));
    EXPECT_EQ(dig->WriteMaterial->GetVector("_StartUV"), (Vector4{0, 0, 0, 0}));
    EXPECT_EQ(dig->WriteMaterial->GetTexture("_MaskTex"), dig->MaskTex);
    ASSERT_TRUE(dig->_maskRT);
    EXPECT_EQ(dig->_maskRT->width(), 500);
    // The same name is used twice: the material holds the source mask, the global slot holds the
    // render texture.
    EXPECT_EQ(GlobalTextures::Get("_MaskTex"), dig->_maskRT);

    auto bare = SceneObject::New("bare")->AddComponent<ShaderDigMain>();
    LogCapture capture;
    Loop::RunFrame(0.016f);  // no material, no mask: a clear error, no mask
    EXPECT_TRUE(capture.Contains("ShaderDigMain needs its write material"));
    EXPECT_FALSE(bare->_maskRT);
}

TEST(ArtEditorTest, AnEmptyForceOnlyFallsAndTheThrowEndsBackHome) {
    ArtEditor::BuildScene();
    // The text is emptied before the click, which is when the force is checked to have become 0.
    SceneObject::Find("Canvas/force_Input")->FindComponent<UiInputField>()->text = "";
    Loop::RunFrame(0.016f);
    auto editor = SceneObject::Find("ArtEditor")->FindComponent<ArtEditor>();
    auto piece = SceneObject::Find("BombNode/piece_3")->transform();
    Vector3 home = piece->localPosition();
    SceneObject::Find("Canvas/fire_Btn")->FindComponent<UiButton>()->Click();
    EXPECT_EQ(editor->force, 0);
    for (int i = 0; i < 10; ++i) Loop::RunFrame(0.1f);
    // Ten steps of 0.1 s: exactly 4.9 t^2 down, nothing sideways.
    EXPECT_FLOAT_EQ(piece->localPosition().x, home.x);
    EXPECT_NEAR(piece->localPosition().y, home.y - 4.9f, 1e-4f);
    // Eleven more steps bring the total to 2.1 s, by which time the throw is over and the piece is
    // back at its start.
    for (int i = 0; i < 11; ++i) Loop::RunFrame(0.1f);
    EXPECT_FALSE(editor->isFire);
    EXPECT_EQ(piece->localPosition(), home);
}

}  // namespace
