// One frame's outline pass as a picture: the box render of the layer, the pass chain from
// scripts, and the PNG saved inside the persistent folder only.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/BoxRender.h"
#include "platform/engine/Camera.h"
#include "platform/engine/EngineTestSupport.h"
#include "platform/engine/PngFile.h"
#include "platform/engine/Screen.h"
#include "platform/lua/LuaEnv.h"
#include "presentation/effects/EffectsBindings.h"
#include "support/LuaScripts.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

class OutlinePicture : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        Application::SetPersistentFolder(data.str());
        // The screen size becomes the size of the outline's texture and so of the saved picture;
        // the 2:1 shape also sets how much width the camera shows.
        Screen::SetResolution(200, 100);
        Camera::SetRenderFunction(&BoxRender::Draw);
        RegisterEffectsBindings(env);
    }
    // The render function is shared by all cameras in the process, so it must be taken off again
    // or later tests would go on drawing boxes.
    void TearDown() override { Camera::SetRenderFunction(nullptr); }
    TempDir data;
    Lua::LuaEnv env;
};

TEST_F(OutlinePicture, TheLayerIsDrawnAsBoxesThroughThePassesAndSavedAsAPng) {
    // The layer of the piece is an index, 8, while outlineLayer is a mask, 1 << 8. The variable
    // outline is deliberately global: the later script calls in this test still need it.
    LuaTest::Run(env, R"(
        local cam = Engine.SceneObject("Main Camera")
        cam.tag = "MainCamera"
        cam:AddComponent(Engine.Camera).orthographic = true
        cam.transform.position = Engine.Vector3(0, 0, -10)
        local piece = Engine.SceneObject("piece")
        piece.layer = 8
        piece:AddComponent(Engine.MeshRenderer).localBounds = Engine.Bounds(Engine.Vector3(0, 0, 0), Engine.Vector3(2, 2, 1))
        local other = Engine.SceneObject("other")  -- layer 0: not drawn
        other:AddComponent(Engine.MeshRenderer).localBounds = Engine.Bounds(Engine.Vector3(5, 0, 0), Engine.Vector3(2, 2, 1))
        outline = cam:AddComponent(OutlineSystem)
        outline.outlineLayer = 1 << 8
        local shader = Engine.ShaderProgram.Register("Test/Outline")
        assert(Engine.ShaderProgram.Find("Test/Outline") == shader)
        outline.blurMaterial = Engine.Material(shader)
        outline.outlineMaterial = Engine.Material(shader)
        outline:DrawOutlineRT()
        path = Engine.PngFile.Save(outline.renTexInput, "shots/outline.png")
    )");
    auto img = PngFile::Load(data.str() + "/shots/outline.png");
    // The size is asserted first because the pixel look-up below indexes the buffer with a fixed
    // width of 200.
    ASSERT_EQ(img.width, 200);
    ASSERT_EQ(img.height, 100);
    // Picture rows run from the top down, so y is flipped to count from the bottom as in the
    // scene. With four bytes per pixel, at(10, 50) reads from byte (49 x 200 + 10) x 4 = 39240.
    // Alpha is not compared.
    auto at = [&](int x, int yFromBottom) {
        size_t i = (static_cast<size_t>(img.height - 1 - yFromBottom) * 200 + static_cast<size_t>(x)) * 4;
        return std::to_string(img.rgba[i]) + "," + std::to_string(img.rgba[i + 1]) + "," + std::to_string(img.rgba[i + 2]);
    };
    // The orthographic camera shows 10 x 5 units around the origin: the piece is the middle fifth.
    EXPECT_EQ(at(100, 50), "255,255,255");
    EXPECT_EQ(at(10, 50), "255,0,255");    // the outline's clear colour
    // One unit is 20 pixels, so pixel 180 lies at x = 4, just inside the other box, which spans 4
    // to 6. It would be white if the layer mask were ignored.
    EXPECT_EQ(at(180, 50), "255,0,255");   // the other layer's renderer is not drawn
    // Row 95 is 2.25 units above the centre, and the piece ends at 1.
    EXPECT_EQ(at(100, 95), "255,0,255");

    // The cases are a step out of the folder, an absolute path, a wrong extension, an empty path,
    // and a path that starts in a subfolder but climbs out of it. Each must fail with the same
    // message.
    for (const char* bad : {"../outside.png", "/tmp/abs.png", "picture.txt", "", "a/../../b.png"}) {
        std::string e = LuaTest::ErrorOf(env, std::string("Engine.PngFile.Save(outline.renTexInput, '") + bad + "')");
        EXPECT_NE(e.find("is not a relative .png path inside the persistent folder"), std::string::npos) << bad << ": " << e;
    }
    EXPECT_NE(LuaTest::ErrorOf(env, "Engine.Material(nil)").find("no shader program"), std::string::npos);
}

}  // namespace
