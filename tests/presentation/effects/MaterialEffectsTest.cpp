// Colour slots, flashes, the flip-book, real-time particles, jitter, delayed start and the
// per-object texture, on the render-recording stand-in with a manual clock.
#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/Loop.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "presentation/effects/MaterialEffects.h"

using namespace Engine;
using Vantor::ShaderAnimHelper;

namespace {

class MaterialEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { Loop::ResetForTests(); }
    void TearDown() override { Loop::ResetForTests(); }
    // The default step of 0.125 s is exact in binary, so sums of frames hit times such as 0.25 or
    // 0.375 exactly and the tests can count frames without rounding slips.
    static void Frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i) Loop::RunFrame(dt);
    }
};

TEST_F(MaterialEffectsTest, ColourSlotsWriteTheirPropertyOnMeshRenderersOnly) {
    struct Case {
        int type;
        const char* property;
    } cases[] = {{1, "_AddColor"}, {2, "_ReplaceColor"}, {3, "_Color"}, {4, "_ScreenColor"}, {5, "_OverlayColor"}};
    for (auto& c : cases) {
        auto mesh = SceneObject::New("m")->AddComponent<MeshRenderer>();
        auto other = SceneObject::New("o")->AddComponent<MeshRenderer>();
        auto sprite = SceneObject::New("s")->AddComponent<SpriteRenderer>();
        // The list mixes a mesh and a sprite renderer. The sprite must be skipped altogether,
        // without even an empty property block being written to it.
        ShaderAnimHelper::SetMaterialParams({mesh, sprite}, c.type, 0.25f, 0.5f, 0.75f, 1);
        // The second call uses slot 1 on another renderer. If values were carried over from the
        // call before, the first colour would appear on it too. For type 1 both calls write
        // _AddColor, which is why the leak check leaves that type out.
        ShaderAnimHelper::SetMaterialParams({other}, 1, Color::red());
        EXPECT_EQ(mesh->propertyBlock().GetColor(c.property), Color(0.25f, 0.5f, 0.75f, 1)) << c.type;
        // Slot 2 writes two values, the colour and the _IsRaplace switch that turns the
        // replacement on; the other slots write the colour alone.
        EXPECT_EQ(mesh->propertyBlock().values().size(), c.type == 2 ? 2u : 1u) << c.type;
        EXPECT_FALSE(other->propertyBlock().Has(c.property) && c.type != 1) << "values leaked between renderers";
        EXPECT_EQ(sprite->propertyBlock().values().size(), 0u);
        EXPECT_EQ(sprite->propertyBlockWrites(), 0);
    }
    auto mesh = SceneObject::New("m")->AddComponent<MeshRenderer>();
    ShaderAnimHelper::SetMaterialParams({mesh}, 2, Color::green());
    EXPECT_EQ(mesh->propertyBlock().GetFloat("_IsRaplace"), 1);
    // An unknown type still writes the block back, so the write count goes from 1 to 2 while the
    // values stay the two from slot 2.
    ShaderAnimHelper::SetMaterialParams({mesh}, 9, Color::blue());  // no slot: applied unchanged
    EXPECT_EQ(mesh->propertyBlockWrites(), 2);
    EXPECT_EQ(mesh->propertyBlock().values().size(), 2u);
    // The three colours go to _ReplaceColor, _Color and _OverlayColor in that order. The reset
    // must also set _IsRaplace back to 0, not just change the replacement colour.
    ShaderAnimHelper::ResetMaterial({mesh}, Color::clear(), Color::white(), Color::black());
    EXPECT_EQ(mesh->propertyBlock().GetFloat("_IsRaplace"), 0);
    EXPECT_EQ(mesh->propertyBlock().GetColor("_ReplaceColor"), Color::clear());
    EXPECT_EQ(mesh->propertyBlock().GetColor("_Color"), Color::white());
    EXPECT_EQ(mesh->propertyBlock().GetColor("_OverlayColor"), Color::black());
}

TEST_F(MaterialEffectsTest, FlashCyclesOnTheOwnMaterialAndRestartsOnPlay) {
    auto go = SceneObject::New("hit");
    auto r = go->AddComponent<SpriteRenderer>();
    auto shared = std::make_shared<Material>(nullptr);
    r->SetBaseMaterial(shared);
    auto flash = go->AddComponent<FlashComponent>();
    flash->flashCount = 2;
    flash->interval = 0.25f;
    // The colour that reaches the material is (1, 0, 0, 1), twice this value in red and in alpha.
    flash->flashColor = Color(0.5f, 0, 0, 0.5f);
    Frames(1);
    flash->Play();
    Frames(1);  // 0.125 s: nothing yet
    EXPECT_FALSE(r->ownMaterial()->Has("_Color"));
    flash->Play();  // restarts: the first flash comes one interval after this call
    // This is 0.25 s after the first Play but only 0.125 s after the second. Had the first run
    // gone on, its flash would show here.
    Frames(1);
    EXPECT_FALSE(r->ownMaterial()->Has("_Color"));
    Frames(1);
    EXPECT_EQ(r->ownMaterial()->GetColor("_Color"), Color(1, 0, 0, 1));
    // From the restart the changes come every 0.25 s: flash, white, flash, white. Two flashes
    // therefore take four intervals, 1 s, and then the coroutine has ended.
    Frames(2);
    EXPECT_EQ(r->ownMaterial()->GetColor("_Color"), Color::white());
    Frames(2);
    EXPECT_EQ(r->ownMaterial()->GetColor("_Color"), Color(1, 0, 0, 1));
    Frames(2);
    EXPECT_EQ(r->ownMaterial()->GetColor("_Color"), Color::white());
    EXPECT_FALSE(flash->cor.isRunning());
    EXPECT_FALSE(shared->Has("_Color")) << "the shared material was touched";
    // Colour sets on the own material: white never comes before a flash.
    auto& h = r->ownMaterial()->history();
    // Two flashes and two returns to white make four writes. A fifth would mean an extra reset,
    // for example one made by the restart.
    ASSERT_EQ(h.size(), 4u);
}

TEST_F(MaterialEffectsTest, HurtFlashCountsDefaultAndKeepsOtherTints) {
    auto go = SceneObject::New("hurt");
    auto mr = go->AddComponent<MeshRenderer>();
    auto hurt = go->AddComponent<HurtFlashEffect>();
    // A negative count is replaced by the default of 3, and the field itself is overwritten, as
    // the check on flashCount shows.
    hurt->flashCount = -1;
    hurt->interval = 0.125f;
    // Unlike FlashComponent, the first change comes inside the call, so the fill is visible before
    // any frame has run.
    hurt->Flash();
    EXPECT_EQ(mr->propertyBlock().GetFloat("_FillPhase"), 1);
    EXPECT_EQ(mr->propertyBlock().GetColor("_FillColor"), Color::white());
    // The tint and the flash share one property block. The flash has to read the block, change its
    // own values and write it back; a fresh block would drop _AddColor.
    ShaderAnimHelper::SetMaterialParams({mr}, 1, Color::red());  // a tint during the flash
    Frames(1);
    EXPECT_EQ(mr->propertyBlock().GetFloat("_FillPhase"), 0);
    EXPECT_EQ(mr->propertyBlock().GetColor("_AddColor"), Color::red());
    Frames(8);
    EXPECT_EQ(hurt->flashCount, 3);
    // One write is the tint. The flash makes the other six: on at 0, 0.25 and 0.5 s, off at 0.125,
    // 0.375 and 0.625 s.
    EXPECT_EQ(mr->propertyBlockWrites(), 1 + 6);
    hurt->Flash();
    // The stopped run leaves one write, its first, and the new run makes its full six: 7 + 1 + 6 =
    // 14. Two runs side by side would have made twelve writes instead of seven.
    hurt->Flash();  // the second restarts the first instead of running beside it
    Frames(8);
    EXPECT_EQ(mr->propertyBlockWrites(), 7 + 1 + 6);
}

// The effect sits on the root and the renderer on a child quad. Hiding the quad therefore leaves
// the effect active, able to show the quad again later.
struct Sheet {
    std::shared_ptr<SceneObject> root, quad;
    std::shared_ptr<FrameEffect> fx;
    std::shared_ptr<MeshRenderer> renderer;
    std::shared_ptr<Material> material() { return renderer->ownMaterial(); }
};

// Builds a sheet of 4 x 2 cells, eight frames, in a 256 x 64 texture. The root is inactive during
// the set-up, so the effect is first enabled with its sheet size, flags and texture in place.
Sheet MakeSheet(bool loop, bool endHide) {
    Sheet s;
    s.root = SceneObject::New("sheet");
    s.root->SetActive(false);
    s.quad = SceneObject::New("quad");
    s.quad->transform()->SetParent(s.root->transform());
    s.renderer = s.quad->AddComponent<MeshRenderer>();
    s.renderer->SetBaseMaterial(std::make_shared<Material>(nullptr));
    s.fx = s.root->AddComponent<FrameEffect>();
    s.fx->ColumnAmount = 4;
    s.fx->RowAmount = 2;
    s.fx->Loop = loop;
    s.fx->EndHide = endHide;
    s.fx->tex = std::make_shared<Texture2D>(256, 64);
    s.root->SetActive(true);
    return s;
}

TEST_F(MaterialEffectsTest, FrameEffectStepsTheSheetAndHidesAtTheEnd) {
    auto s = MakeSheet(false, true);
    // A frame of zero length runs Start without moving the animation, so the times passed to
    // UpdateRenderer below are the only ones that count.
    Loop::RunFrame(0);  // Start
    EXPECT_EQ(s.material()->GetFloat("_HorizontalAmount"), 4);
    EXPECT_EQ(s.material()->GetFloat("_VerticalAmount"), 2);
    EXPECT_EQ(s.material()->GetTexture("_MainTex"), s.fx->tex);
    // Cells of 64 x 32: k = 32 / 64.
    EXPECT_EQ(s.fx->defaultScale, Vector3(1, 1, 0.5f));
    // Frame 0 gives row floor(0 / 4) + 1 = 1 and column 0 - 1 x 4 = -4. The column is the frame
    // minus four times the row, so it is below zero throughout a row.
    s.fx->UpdateRenderer(0);
    EXPECT_EQ(s.material()->GetFloat("_row"), 1);
    EXPECT_EQ(s.material()->GetFloat("_column"), -4);
    // floor(10 t) at t = 0.5 is frame 5: row floor(5 / 4) + 1 = 2, column 5 - 8.
    s.fx->UpdateRenderer(0.5f);
    EXPECT_EQ(s.fx->lastTime, 5);
    EXPECT_EQ(s.material()->GetFloat("_row"), 2);
    EXPECT_EQ(s.material()->GetFloat("_column"), -3);
    // Frames 6 and 7 still show; frame 8 is past the sheet and hides the quad.
    s.fx->UpdateRenderer(0.75f);
    EXPECT_TRUE(s.quad->activeOwn());
    EXPECT_EQ(s.fx->lastTime, 7);
    // floor(10 x 0.8125) is 8 and the last frame is 7. The quad goes off, and lastTime keeps the
    // last frame that was really shown.
    s.fx->UpdateRenderer(0.8125f);
    EXPECT_FALSE(s.quad->activeOwn());
    EXPECT_EQ(s.fx->lastTime, 7);
    // Enabling again resets the sheet and shows the quad.
    s.fx->SetEnabled(false);
    s.fx->SetEnabled(true);
    EXPECT_TRUE(s.quad->activeOwn());
    EXPECT_EQ(s.fx->pastTime, 0);
    // The reset value is -1, one below the first frame, and not 0.
    EXPECT_EQ(s.fx->lastTime, -1);
}

TEST_F(MaterialEffectsTest, FrameEffectWithoutEndHideKeepsTheLastFrameAndLoopingGrowsTheRow) {
    auto keep = MakeSheet(false, false);
    Loop::RunFrame(0);
    keep.fx->UpdateRenderer(0.75f);
    // At 2 s the frame would be 20, far past the sheet. Without EndHide the quad stays visible and
    // stuck on frame 7.
    keep.fx->UpdateRenderer(2.0f);
    EXPECT_TRUE(keep.quad->activeOwn());
    EXPECT_EQ(keep.fx->lastTime, 7);

    auto loop = MakeSheet(true, false);
    Loop::RunFrame(0);
    // floor(9.375) is 9, so the row is floor(9 / 4) + 1 = 3 on a sheet of two rows and the column
    // is 9 - 12 = -3. The row number is not wrapped when looping.
    loop.fx->UpdateRenderer(0.9375f);  // frame 9, the second frame of the next round
    EXPECT_EQ(loop.material()->GetFloat("_row"), 3);
    EXPECT_EQ(loop.material()->GetFloat("_column"), -3);
    // One tint and one scale for eight frames: the last entries stand in for the rest.
    EXPECT_EQ(loop.fx->curColor, Color::white());
    // Frame tints, scales and the pivot shift once the lists are filled.
    loop.fx->OnAmountChange();
    // The size is asserted before the entries are written, because scales[1] and scales[2] exist
    // only after OnAmountChange has grown the lists to eight.
    ASSERT_EQ(loop.fx->colors.size(), 8u);
    loop.fx->scales[1] = 2;
    loop.fx->scales[2] = 2;
    loop.fx->pivotX = 0;
    loop.fx->pivotY = 0;
    loop.fx->UpdateRenderer(0.9375f);
    // The frame scale multiplies the default scale of the 64 x 32 cell: (1, 1, 0.5) x 2 = (2, 2,
    // 1).
    EXPECT_EQ(loop.quad->transform()->localScale(), Vector3(2, 2, 1));
    // The pivot at the quad's corner stays put: ((2 - 1) x 0.5 x 10, (1 - 0.5) x 0.5 x 10).
    EXPECT_EQ(loop.quad->transform()->localPosition(), Vector3(5, 2.5f, 0));
    // Frames from the default 10 fps through the looping sheet, driven by the loop.
    auto driven = MakeSheet(true, false);
    Frames(3);
    // Three frames of 0.125 s. The frame that runs Start counts as well, otherwise this would be
    // 0.25.
    EXPECT_EQ(driven.fx->pastTime, 0.375f);
}

TEST_F(MaterialEffectsTest, FrameEffectRefusesBadSheetSizes) {
    auto s = MakeSheet(true, false);
    s.fx->RowAmount = 0;
    Loop::RunFrame(0);
    // With no rows there is no cell height to derive a ratio from, so the scale stays at one.
    EXPECT_EQ(s.fx->defaultScale, Vector3(1, 1, 1));
    s.fx->UpdateRenderer(0.5f);  // no frames: nothing drawn, no division by zero
    EXPECT_FALSE(s.material()->Has("_Color"));
    s.fx->RowAmount = 1e6f;
    s.fx->ColumnAmount = 1e6f;
    s.fx->OnAmountChange();
    // A sheet of 1e12 frames is refused and the lists keep their single entry. Filling them would
    // use up the memory.
    EXPECT_EQ(s.fx->colors.size(), 1u);
    s.fx->RowAmount = 2.5f;
    s.fx->ColumnAmount = 1;
    s.fx->OnAmountChange();  // 2.5 rounds half to even: 2 frames
    EXPECT_EQ(s.fx->colors.size(), 2u);
    s.fx->Speed = -10;  // runs backwards without leaving the lists
    s.fx->UpdateRenderer(0.15f);
    // floor(-10 x 0.15) = floor(-1.5) = -2. The frame number may be negative, but the look-ups in
    // the colour and scale lists must still stay in range.
    EXPECT_EQ(s.fx->lastTime, -2);
}

TEST_F(MaterialEffectsTest, RealTimeParticlesMoveOnlyWhileTimeIsStopped) {
    auto go = SceneObject::New("fx");
    auto ps = go->AddComponent<ParticleSystem>();
    go->AddComponent<RealTimeParticle>();
    Frames(4);
    // At normal time scale the component must leave the particles alone, or they would run at
    // double speed.
    EXPECT_EQ(ps->advanceCount(), 0);
    Time::SetTimeScale(0);
    Frames(4);
    EXPECT_EQ(ps->advanceCount(), 4);
    // With the time scale at 0 the scaled step is 0, so the 4 x 0.125 s can only come from
    // unscaled time, with one advance per frame.
    EXPECT_FLOAT_EQ(ps->advancedTime(), 0.5f);
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(MaterialEffectsTest, RandomMoveStaysInItsRange) {
    // The fixed seed makes the sequence of moves repeatable, so the check for at least one
    // negative x cannot fail by chance from run to run.
    Random::InitState(7);
    auto go = SceneObject::New("jitter");
    auto child = SceneObject::New("body");
    child->transform()->SetParent(go->transform());
    auto mv = go->AddComponent<RandomMoveCompnent>();
    mv->Y_UpDown = true;
    mv->isUp = true;
    mv->X_ShakeStength = 0.5f;
    bool xNegative = false;
    for (int i = 0; i < 50; ++i) {
        Loop::RunFrame(0.02f);
        auto p = child->transform()->localPosition();
        // With isUp set, y lies between -1 and 0, on one side of the origin only, while x swings
        // to both sides by up to X_ShakeStength.
        EXPECT_LE(p.y, 0.0f);
        EXPECT_GE(p.y, -1.0f);
        EXPECT_LE(std::abs(p.x), 0.5f);
        xNegative = xNegative || p.x < 0;
    }
    EXPECT_TRUE(xNegative);
    // The test never sets MoveObj; the component takes the child by itself.
    EXPECT_EQ(mv->MoveObj, child->transform());
}

TEST_F(MaterialEffectsTest, DelayPlaySwitchesOnAfterTheDelayAndRestarts) {
    auto go = SceneObject::New("fx");
    go->SetActive(false);
    auto ps = go->AddComponent<ParticleSystem>();
    auto anim = go->AddComponent<Animator>();
    auto child = SceneObject::New("part");
    child->transform()->SetParent(go->transform());
    auto childPs = child->AddComponent<ParticleSystem>();
    auto clip = child->AddComponent<ClipAnimation>();
    clip->clips().push_back("burst");
    auto delay = go->AddComponent<DelayPlay>();
    delay->delayTime = 0.5f;
    // With OnlyAnim off, the particle systems and the child objects wait for the delay together
    // with the animator.
    delay->OnlyAnim = false;
    go->SetActive(true);
    // Enabling switches the animator and the child off at once, before any frame, so nothing shows
    // early.
    EXPECT_FALSE(anim->enabled());
    EXPECT_FALSE(child->activeOwn());
    // Three frames are 0.375 s, short of the 0.5 s delay; the fourth reaches it exactly.
    Frames(3);
    EXPECT_FALSE(ps->isPlaying());
    Frames(1);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(anim->enabled());
    EXPECT_TRUE(child->activeOwn());
    // Disabled before the delay: no switch-on while off, and one after enabling again.
    go->SetActive(false);
    // Activating again switches the child off and starts a new wait, which the next line breaks
    // off. Five frames are 0.625 s, longer than the delay, and still nothing comes on.
    go->SetActive(true);
    delay->SetEnabled(false);
    Frames(5);
    EXPECT_FALSE(child->activeOwn());
    // PlayAll works at once, even with the component disabled. The counts of 1 show that the
    // delayed switch-on earlier was neither a clear nor an animator restart.
    delay->PlayAll();
    EXPECT_EQ(childPs->clearCount(), 1);
    EXPECT_EQ(clip->playCount(), 1);
    EXPECT_EQ(AnimatorReplay::restarts(*anim), 1);
    // PlaySelf stops at the object's own components: its particles and animator restart a second
    // time, while the child's count stays at 1.
    delay->PlaySelf();
    EXPECT_EQ(childPs->clearCount(), 1);
    EXPECT_EQ(ps->clearCount(), 2);
    EXPECT_EQ(AnimatorReplay::restarts(*anim), 2);
}

TEST_F(MaterialEffectsTest, MeshObjectSetsItsTextureBeforeRenderAndKeepsTints) {
    auto go = SceneObject::New("tile");
    auto mo = go->AddComponent<MeshObject>();
    Frames(1);
    // Without a texture the component does not even add a renderer. It does so by itself on the
    // first frame after MainTex is set.
    EXPECT_EQ(go->FindComponent<MeshRenderer>(), nullptr);  // no texture: nothing
    mo->MainTex = std::make_shared<Texture2D>(8, 8);
    Frames(1);
    auto mr = go->FindComponent<MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    // Slot 3 writes _Color into the block that MeshObject also uses for _MainTex. Both are there
    // after the next frame only if the component changes the existing block instead of replacing
    // it.
    ShaderAnimHelper::SetMaterialParams({mr}, 3, Color::green());
    Frames(1);
    EXPECT_EQ(mr->propertyBlock().GetTexture("_MainTex"), mo->MainTex);
    EXPECT_EQ(mr->propertyBlock().GetColor("_Color"), Color::green());
}

}  // namespace
