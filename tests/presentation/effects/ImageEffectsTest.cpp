// The blast wave, the focus blur and the outline's sizes and pass sequences, read back from
// the render record.
#include <gtest/gtest.h>

#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "presentation/effects/ImageEffects.h"

using namespace Engine;
using Vantor::BlastWaveEffect;
using Vantor::FocusMotionBlurEffect;
using Vantor::PostEffectsBase;
using Kind = RenderRecord::Kind;

namespace {

// Checks the image effects through the record of what was rendered, not through pixels of a real
// screen. Frame() first advances the loop, then renders the camera with its effects, and the tests
// read the logged blits, camera renders and target creations afterwards. The outline is driven by
// calling DrawOutlineRT() directly. The log grows during a test, so tests either look at its last
// entry or clear it just before the call they examine.
class ImageEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Loop::ResetForTests();
        Screen::SetResolution(64, 32);
        auto go = SceneObject::New("main camera");
        go->SetTag("MainCamera");
        camera = go->AddComponent<Camera>();
        // The handler captures this fixture, so TearDown has to remove it before the fixture goes
        // away.
        logId = PlatformLog::AddHandler([this](const std::string& m, const std::string&, LogKind k) {
            if (k == LogKind::Error) errors.push_back(m);
        });
    }
    void TearDown() override {
        PlatformLog::RemoveHandler(logId);
        Loop::ResetForTests();
    }
    // One rendered frame of dt seconds through the camera's effects.
    void Frame(float dt) {
        // The loop goes first, so that the effects have this frame's time when they render.
        Loop::RunFrame(dt);
        FramePresenter::RenderFrame(*camera);
    }
    std::shared_ptr<Camera> camera;
    std::vector<std::string> errors;
    int logId = -1;
};

TEST_F(ImageEffectsTest, MaterialCheckTable) {
    auto ok = ShaderProgram::Register("ok");
    // The second argument marks the shader as unsupported.
    auto bad = ShaderProgram::Register("bad", false);
    auto onOk = std::make_shared<Material>(ok);
    auto onOther = std::make_shared<Material>(ShaderProgram::Register("other"));
    // Without a shader the result is null, even though a usable material is offered.
    EXPECT_EQ(PostEffectsBase::CheckShaderAndCreateMaterial(nullptr, onOk), nullptr);
    // A material already on the wanted shader is returned as it is, so repeated checks do not pile
    // up new ones.
    EXPECT_EQ(PostEffectsBase::CheckShaderAndCreateMaterial(ok, onOk), onOk);
    EXPECT_EQ(PostEffectsBase::CheckShaderAndCreateMaterial(bad, onOk), nullptr);
    // A material on another shader is not switched over; a new one is made instead.
    auto made = PostEffectsBase::CheckShaderAndCreateMaterial(ok, onOther);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, onOther);
    EXPECT_EQ(made->shader(), ok);
    EXPECT_EQ(made->hideFlags(), 52);
    EXPECT_NE(PostEffectsBase::CheckShaderAndCreateMaterial(ok, nullptr), nullptr);
}

TEST_F(ImageEffectsTest, MissingOrUnsupportedShaderCopiesTheFrame) {
    // Covers both causes at once: this shader is registered but unsupported, while the blast
    // wave's is not registered at all.
    ShaderProgram::Register("Custom/Effect/FocusMotionBlur", false);
    auto wave = camera->sceneObject()->AddComponent<BlastWaveEffect>();
    camera->sceneObject()->AddComponent<FocusMotionBlurEffect>();
    for (int i = 0; i < 3; ++i) Frame(0.0625f);
    auto blits = RenderLog::OfKind(Kind::Blit);
    // Three frames with two effects each. An effect that cannot draw still has to pass the picture
    // on, or the frame would be lost.
    ASSERT_EQ(blits.size(), 6u);
    for (auto& b : blits) EXPECT_EQ(b.material, nullptr);
    // The missing shader does not switch the component off.
    EXPECT_TRUE(wave->enabled());
}

TEST_F(ImageEffectsTest, BlastWaveGrowsThenDisablesItselfAndRestarts) {
    ShaderProgram::Register("Custom/Effect/BlastWave");
    auto wave = camera->sceneObject()->AddComponent<BlastWaveEffect>();
    std::vector<float> from, to;
    // The wave grows by 2.5 x 0.0625 = 0.15625 a frame. Six frames reach 0.9375; the seventh would
    // be 1.09375, past 1, so it disables itself and copies. The steps are exact in binary, which
    // allows plain equality.
    for (int i = 0; i < 7; ++i) {
        Frame(0.0625f);
        auto blits = RenderLog::OfKind(Kind::Blit);
        // A copy has no material, so only frames in which the wave was drawn are collected.
        if (blits.back().material) {
            from.push_back(blits.back().materialValues.GetFloat("_From"));
            to.push_back(blits.back().materialValues.GetFloat("_To"));
            EXPECT_EQ(blits.back().materialValues.GetFloat("_AspectRatio"), 2);
        }
    }
    ASSERT_EQ(from.size(), 6u);
    EXPECT_EQ(from.front(), 0.15625f);
    EXPECT_EQ(from.back(), 0.9375f);
    // The outer edge lies one width further out: 0.9375 + 0.2.
    EXPECT_FLOAT_EQ(to.back(), 1.1375f);
    EXPECT_FALSE(wave->enabled());
    EXPECT_EQ(RenderLog::OfKind(Kind::Blit).back().material, nullptr);  // the 7th frame copies
    // Enabling starts the wave from zero, so the next frame shows the first step again.
    wave->SetEnabled(true);
    EXPECT_EQ(wave->from, 0);
    Frame(0.0625f);
    EXPECT_EQ(RenderLog::OfKind(Kind::Blit).back().materialValues.GetFloat("_From"), 0.15625f);
}

TEST_F(ImageEffectsTest, FocusBlurSetsItsProperties) {
    ShaderProgram::Register("Custom/Effect/FocusMotionBlur");
    auto blur = camera->sceneObject()->AddComponent<FocusMotionBlurEffect>();
    blur->FocusX = 0.25f;
    blur->SampleTimes = 6;
    Frame(0.0625f);
    auto blits = RenderLog::OfKind(Kind::Blit);
    // A reference into the local list, which has to stay alive while the values are read.
    auto& v = blits.back().materialValues;
    EXPECT_EQ(v.GetFloat("_FocusX"), 0.25f);
    EXPECT_EQ(v.GetFloat("_FocusY"), 0.5f);
    EXPECT_EQ(v.GetFloat("_Speed"), 0.1f);
    EXPECT_EQ(v.GetFloat("_FocusSize"), 0.5f);
    // The sample count has to be stored as an integer; the other properties are floats.
    EXPECT_EQ(v.Get("_SampleTimes")->kind, PropertyValue::Kind::Int);
    EXPECT_EQ(v.GetInt("_SampleTimes"), 6);
}

// The materials have no shader. The tests need them only to tell the two apart in the record and
// to read the values set on them.
std::shared_ptr<OutlineSystem> MakeOutline(bool isPlayer) {
    auto o = SceneObject::New("outline")->AddComponent<OutlineSystem>();
    o->isPlayer = isPlayer;
    o->outlineLayer = 1 << 8;
    o->blurMaterial = std::make_shared<Material>(nullptr);
    o->outlineMaterial = std::make_shared<Material>(nullptr);
    return o;
}

TEST_F(ImageEffectsTest, OutlineSizesFollowTheCameraDistance) {
    auto o = MakeOutline(true);
    // Between distance 9 and 20 the values fall linearly; outside that range they stay at the
    // ends. 14.5 is half way: (100 + 1) / 2 = 50.5, (5 + 1) / 2 = 3 and (5 + 0) / 2 = 2.5.
    struct Case {
        float z, s1, s2, gap;
    } cases[] = {{-5, 100, 5, 5}, {-9, 100, 5, 5}, {-14.5f, 50.5f, 3, 2.5f}, {-20, 1, 1, 0}, {-30, 1, 1, 0}};
    for (auto& c : cases) {
        camera->transform()->SetLocalPosition({0, 0, c.z});
        o->DrawOutlineRT();
        EXPECT_FLOAT_EQ(o->outline1Size, c.s1) << c.z;
        EXPECT_FLOAT_EQ(o->outline2Size, c.s2) << c.z;
        EXPECT_FLOAT_EQ(o->nothingSize, c.gap) << c.z;
    }
}

// One expected blit; blur selects the blur material, otherwise the outline material is expected.
struct Step {
    std::shared_ptr<RenderTexture> src, dst;
    int pass;
    bool blur;
};

void ExpectBlits(const OutlineSystem& o, const std::vector<RenderRecord>& blits, const std::vector<Step>& want) {
    // Checked first because the loop indexes the record by the length of the expected list.
    ASSERT_EQ(blits.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(blits[i].source, want[i].src) << i;
        EXPECT_EQ(blits[i].target, want[i].dst) << i;
        EXPECT_EQ(blits[i].pass, want[i].pass) << i;
        EXPECT_EQ(blits[i].material, want[i].blur ? o.blurMaterial : o.outlineMaterial) << i;
    }
}

TEST_F(ImageEffectsTest, TwoColourOutlinePassSequence) {
    auto o = MakeOutline(true);
    o->outlineColor1 = Color::red();
    o->outlineColor2 = Color::blue();
    camera->transform()->SetLocalPosition({0, 0, -9});
    // Mask and background are set to recognisable values, so the checks below show that the draw
    // puts back what it borrowed.
    camera->SetCullingMask(0x7);
    camera->SetBackgroundColor(Color::green());
    RenderLog::Clear();
    o->DrawOutlineRT();
    auto renders = RenderLog::OfKind(Kind::CameraRender);
    ASSERT_EQ(renders.size(), 1u);
    // The outline pass renders only the outline layer, into its own target.
    EXPECT_EQ(renders[0].cullingMask, 1 << 8);
    EXPECT_EQ(renders[0].target, o->renTexInput);
    EXPECT_EQ(renders[0].background, Color(1, 0, 1, 1));
    EXPECT_EQ(camera->cullingMask(), 0x7);
    EXPECT_EQ(camera->targetTexture(), nullptr);
    EXPECT_EQ(camera->backgroundColor(), Color::green());
    EXPECT_EQ(camera->clearFlags(), CameraClear::Sky);
    // Read after the draw, since the draw is what creates the targets.
    auto in = o->renTexInput, r = o->renTexRecolor, r2 = o->renTexRecolor2;
    auto blits = RenderLog::OfKind(Kind::Blit);
    // The picture goes round the three targets and ends in the input again, which is the one the
    // GUI pass draws.
    ExpectBlits(*o, blits, {{in, r, 0, false}, {r, r2, 4, false}, {r2, in, 5, false}});
    EXPECT_EQ(blits[0].materialValues.GetColor("_OutlineCol2"), Color::blue());
    // The record keeps the values as they were at each blit: the widths are not set yet at the
    // first pass, but are at the second.
    EXPECT_FALSE(blits[0].materialValues.Has("_OutLineWidth1"));
    EXPECT_EQ(blits[1].materialValues.GetFloat("_OutLineWidth1"), 100);
    EXPECT_EQ(blits[1].materialValues.GetFloat("_OutLineWidth2"), 5);
}

TEST_F(ImageEffectsTest, GlowOutlinePassSequenceWithAndWithoutIterations) {
    auto o = MakeOutline(false);
    o->outlineIterations = 2;
    camera->transform()->SetLocalPosition({0, 0, -20});  // outline1Size 1, f = 1/4
    o->DrawOutlineRT();  // the first call replaces the targets (prevSize starts at 0, 0)
    RenderLog::Clear();
    o->DrawOutlineRT();
    auto in = o->renTexInput, r = o->renTexRecolor, r2 = o->renTexRecolor2;
    auto blits = RenderLog::OfKind(Kind::Blit);
    // Two passes to prepare, two blur passes for each of the two iterations, and two to combine.
    // The unblurred outline stays in r for the last steps, while the blur ends up in the input.
    ExpectBlits(*o, blits,
                {{in, r2, 0, false}, {r2, r, 2, false}, {r, r2, 1, true}, {r2, in, 2, true}, {r, r2, 1, true},
                 {r2, in, 2, true}, {r, r2, 1, false}, {r2, in, 3, false}});
    EXPECT_EQ(blits[0].materialValues.GetFloat("_GradientStrengthModifier"), 1);
    EXPECT_EQ(blits[1].materialValues.GetFloat("_OutNothingWidth"), 0);
    // The blur parameter: (s + i, -s - i) with s = 1 x 2 (light) x 1/4.
    EXPECT_EQ(blits[2].materialValues.GetVector("_Parameter"), Vector4(0.5f, -0.5f, 0, 0));
    EXPECT_EQ(blits[4].materialValues.GetVector("_Parameter"), Vector4(1.5f, -1.5f, 0, 0));
    EXPECT_EQ(blits[6].materialValues.GetFloat("_Solid"), 0);
    // The combining pass reads the blur result from the input target.
    EXPECT_EQ(blits[6].materialValues.GetTexture("_BlurTex"), in);

    // Without iterations the four blur passes drop out and the outline is drawn solid.
    o->outlineIterations = 0;
    o->isLight = false;
    RenderLog::Clear();
    o->DrawOutlineRT();
    blits = RenderLog::OfKind(Kind::Blit);
    ExpectBlits(*o, blits, {{in, r2, 0, false}, {r2, r, 2, false}, {r, r2, 1, false}, {r2, in, 3, false}});
    // No blit uses the blur material now, so the value is read from the material itself. Without
    // the light factor it is 1 x 1/4.
    EXPECT_EQ(o->blurMaterial->GetVector("_Parameter"), Vector4(0.25f, -0.25f, 0, 0));
    EXPECT_EQ(blits[2].materialValues.GetFloat("_Solid"), 1);
}

TEST_F(ImageEffectsTest, OutlineTargetsFollowTheScreenAndTheGuiPassDrawsThem) {
    auto o = MakeOutline(true);
    o->outlineUpscale = 0.5f;
    // Creates the targets once, so that the next draw can show that they are kept.
    o->DrawOutlineRT();
    RenderLog::Clear();
    o->DrawOutlineRT();
    EXPECT_TRUE(RenderLog::OfKind(Kind::CreateTarget).empty());  // same size: kept
    Screen::SetResolution(40, 20);
    RenderLog::Clear();
    o->DrawOutlineRT();
    // Half of 40 by 20 gives 20 by 10 for each of the three targets.
    auto made = RenderLog::OfKind(Kind::CreateTarget);
    ASSERT_EQ(made.size(), 3u);
    for (auto& m : made) {
        EXPECT_EQ(m.target->width(), 20);
        EXPECT_EQ(m.target->height(), 10);
        EXPECT_EQ(m.target->depth(), 1);
    }
    // All three targets come before the first pass.
    auto& all = RenderLog::records();
    EXPECT_EQ(all[3].kind, Kind::CameraRender);
    EXPECT_EQ(o->renTexInput->GetPixel(0, 0), Color::clear());
    // A frame of the loop runs the GUI pass, which stretches the half-size target over the full 40
    // by 20 screen.
    Loop::RunFrame(0.016f);
    auto draws = RenderLog::OfKind(Kind::GuiDraw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].source, o->renTexInput);
    EXPECT_EQ(draws[0].rect.width, 40);
    EXPECT_EQ(draws[0].rect.height, 20);
}

TEST_F(ImageEffectsTest, ZeroUpscaleIsAnErrorNotAZeroTarget) {
    auto o = MakeOutline(true);
    o->outlineUpscale = 0;
    // Drops anything logged during setup, so that the count below belongs to the draw alone.
    errors.clear();
    o->DrawOutlineRT();
    EXPECT_EQ(o->renTexInput, nullptr);
    // The draw gives up with one message, not one for each target, and runs no pass without
    // targets.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(RenderLog::OfKind(Kind::Blit).empty());
    Loop::RunFrame(0.016f);  // the GUI pass has nothing to draw
    EXPECT_TRUE(RenderLog::OfKind(Kind::GuiDraw).empty());
}

}  // namespace
