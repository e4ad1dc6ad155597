// The effects as the scripts reach them.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/EngineTestSupport.h"
#include "platform/engine/Screen.h"
#include "platform/lua/LuaEnv.h"
#include "presentation/effects/EffectsBindings.h"
#include "presentation/effects/ImageEffects.h"
#include "presentation/effects/MaterialEffects.h"

using namespace Engine;

namespace {

// Runs Lua scripts against the registered effect types and then reads the results back from the
// C++ objects. Each test has its own environment, bound in SetUp; scripts find types as globals or
// in the Vantor and Engine tables, and C++ finds what they made by object name. Run() turns a
// script error, including a failed Lua assert, into a test failure, while ErrorOf() hands the
// error text back for calls that are meant to fail. Globals set by one script are still there for
// the next one in the same test.
class EffectsScripts : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterEffectsBindings(env);
    }
    void Run(const std::string& code) {
        try {
            env.DoString(code);
        } catch (const std::exception& e) {
            // Recorded without ending the test, so the C++ checks after the script still run.
            ADD_FAILURE() << e.what();
        }
    }
    std::string ErrorOf(const std::string& code) {
        try {
            env.DoString(code);
        } catch (const std::exception& e) {
            return e.what();
        }
        // An empty result stands for a script that ran through without an error.
        return "";
    }
    Lua::LuaEnv env;
};

TEST_F(EffectsScripts, ColourSlotsFlashesAndParticleColour) {
    // The colour may come as four numbers or as one Color value. The flash defaults are asserted
    // before interval is changed.
    Run(R"(
        local go = Engine.SceneObject("body")
        local mr = go:AddComponent(Engine.MeshRenderer)
        local sprite = Engine.SceneObject("face"):AddComponent(Engine.SpriteRenderer)
        Vantor.ShaderAnimHelper.SetMaterialParams({mr, sprite}, 2, 1, 0, 0, 1)
        Vantor.ShaderAnimHelper.SetMaterialParams({mr}, 1, Engine.Color(0, 1, 0, 1))
        Vantor.ShaderAnimHelper.ResetMaterial({mr}, Engine.Color(0, 0, 0, 0), Engine.Color(1, 1, 1, 1), Engine.Color(0, 0, 0, 1))
        local ps = go:AddComponent(Engine.ParticleSystem)
        ParticleSystemExtension.SetMainColor(ps, 0.5, 0.25, 0, 1)
        assert(ps.startColor.g == 0.25)
        local flash = go:AddComponent(FlashComponent)
        assert(flash.flashCount == 1 and flash.interval == 0.5 and flash.intensity == 2)
        flash.interval = 0.125
        flash:Play()
        assert(HurtFlashEffect.DefaultFlashCount == 3)
        local hurt = go:AddComponent(HurtFlashEffect)
        assert(hurt.fillPhaseProperty == "_FillPhase")
        hurt:Flash()
    )");
    auto go = SceneObject::Find("body");
    auto mr = go->FindComponent<MeshRenderer>();
    // No frame runs between the script and these reads, so they see what the calls themselves left
    // in the block.
    EXPECT_EQ(mr->propertyBlock().GetFloat("_IsRaplace"), 0);
    EXPECT_EQ(mr->propertyBlock().GetFloat("_FillPhase"), 1);
    // The sprite renderer was in the same list as the mesh renderer but must be passed over
    // without a single write.
    EXPECT_EQ(SceneObject::Find("face")->FindComponent<SpriteRenderer>()->propertyBlockWrites(), 0);
    EXPECT_NE(ErrorOf("ParticleSystemExtension.SetMainColor(nil, 1, 1, 1, 1)"), "");
}

TEST_F(EffectsScripts, OutlineAndImageEffectFields) {
    Screen::SetResolution(32, 16);
    auto camGo = SceneObject::New("main");
    // The tag and the camera have to be in place before the script runs, because it compares the
    // outline's camera with Camera.main.
    camGo->SetTag("MainCamera");
    // At distance 9 the outline still has its full widths, 100 and 5, which the second script
    // checks.
    camGo->transform()->SetLocalPosition({0, 0, -9});
    camGo->AddComponent<Camera>();
    Run(R"(
        local go = Engine.SceneObject("outline")
        local o = go:AddComponent(OutlineSystem)
        assert(o.isPlayer and o.isLight and o.downsampleAmount == 2 and o.Outline1MaxSize == 100)
        assert(o.mainCamera == Engine.Camera.main)
        local size = o:ScreenDimension()
        assert(size.x == 32 and size.y == 16)
        outline = o
        local wave = go:AddComponent(Vantor.BlastWaveEffect)
        assert(wave.Speed == 2.5 and math.abs(wave.Width - 0.2) < 1e-6)
        local blur = go:AddComponent(Vantor.FocusMotionBlurEffect)
        assert(blur.SampleTimes == 10)
        assert(Vantor.PostEffectsBase.CheckShaderAndCreateMaterial(nil, nil) == nil)
    )");
    auto o = SceneObject::Find("outline")->FindComponent<OutlineSystem>();
    // The materials are given from C++ between the two scripts. They have no shader, but still
    // store the values the second script reads.
    o->blurMaterial = std::make_shared<Material>(nullptr);
    o->outlineMaterial = std::make_shared<Material>(nullptr);
    // Uses the global that the first script set, so both have to run in the same environment.
    Run(R"(
        outline:DrawOutlineRT()
        assert(outline.outline1Size == 100)
        assert(outline.outlineMaterial:GetFloat("_OutLineWidth2") == 5)
    )");
}

}  // namespace
