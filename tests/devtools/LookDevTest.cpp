// The look-dev viewer: turntables, panels, lighting profiles, model and avatar part cycling.
#include <gtest/gtest.h>

#include <cmath>

#include "devtools/LookDev.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Loop.h"
#include "platform/engine/Rasteriser.h"
#include "platform/engine/Screen.h"
#include "platform/engine/RenderGlobals.h"
#include "platform/engine/SceneObject.h"

using namespace Engine;

namespace {

float Yaw(const std::shared_ptr<Transform>& t) {
    // The angle about y of the local forward axis, in degrees.
    Vector3 f = t->localRotation() * Vector3::forward();
    // Forward along +z gives 0 and along +x gives 90. The result lies between -180 and 180, so the
    // tests keep their turns small enough not to cross that seam.
    return std::atan2(f.x, f.z) * 57.29578f;
}

TEST(HorizontalRotateTest, TurnsBySpeedTimesFrameTimeWhileEnabled) {
    auto go = SceneObject::New("table");
    auto table = go->AddComponent<HorizontalRotate>();
    table->RotSpeed = 10;
    Loop::RunFrame(0.5f);
    // Each expected angle adds speed times frame time to the last: 10 * 0.5 = 5, then 10 * 0.25
    // more is 7.5, then -20 * 0.5 brings it to -2.5.
    EXPECT_NEAR(Yaw(go->transform()), 5, 1e-3);
    Loop::RunFrame(0.25f);
    EXPECT_NEAR(Yaw(go->transform()), 7.5f, 1e-3);
    table->RotSpeed = -20;  // backwards
    Loop::RunFrame(0.5f);
    EXPECT_NEAR(Yaw(go->transform()), -2.5f, 1e-3);
    table->SetEnabled(false);
    Loop::RunFrame(0.5f);
    EXPECT_NEAR(Yaw(go->transform()), -2.5f, 1e-3);
    // Its own y axis: a tilted object keeps its tilt.
    go->transform()->SetLocalEulerAngles({30, 0, 0});
    table->SetEnabled(true);
    table->RotSpeed = 90;
    Loop::RunFrame(1);
    // A turn about the object's own y axis leaves its up vector where it was, so the dot product
    // stays 1. A 90 degree turn about the world's y would swing the tilted up away and give
    // cos²(30°) = 0.75.
    EXPECT_NEAR(Vector3::Dot(go->transform()->up(), Quaternion::Euler(30, 0, 0) * Vector3::up()), 1, 1e-4);
}

TEST(LookDevLightingProfileTest, LoadsProbeSkyboxAndLight) {
    LookDevLightingProfile profile;
    profile.probeTex = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32, false);
    profile.probeIntensity = 0.4f;
    profile.SkyBoxMaterial = std::make_shared<Material>(ShaderProgram::Register("Test/Sky"));
    profile.DirLightIntensity = 2.5f;
    profile.DirLightColor = {1, 0.5f, 0.25f, 1};
    profile.DirLightEuler = {40, 90, 0};
    auto probe = SceneObject::New("probe")->AddComponent<ReflectionProbe>();
    auto light = SceneObject::New("light")->AddComponent<Light>();
    // The probe and light are handed over as plain pointers, either of which may be null, as the
    // second call below relies on.
    profile.LoadProfile(probe.get(), light.get());
    EXPECT_EQ(probe->customBakedTexture, profile.probeTex);
    EXPECT_EQ(probe->intensity, 0.4f);
    EXPECT_EQ(RenderGlobals::skybox(), profile.SkyBoxMaterial);
    EXPECT_EQ(light->intensity, 2.5f);
    EXPECT_EQ(light->color.g, 0.5f);
    // Comparing where forward ends up avoids comparing quaternions directly, since q and -q stand
    // for the same rotation.
    EXPECT_TRUE(light->transform()->rotation() * Vector3::forward() == Quaternion::Euler(40, 90, 0) * Vector3::forward());
    // Without a probe or a light only the skybox changes.
    RenderGlobals::SetSkybox(nullptr);
    // The skybox was cleared just before, so finding it set again shows that this call did it and
    // not the earlier one.
    profile.LoadProfile(nullptr, nullptr);
    EXPECT_EQ(RenderGlobals::skybox(), profile.SkyBoxMaterial);
}

class LookDevScene : public ::testing::Test {
protected:
    // Both controls come from the one scene. The frame afterwards lets them do their start work,
    // so tests begin with the first profile loaded and the avatar parts attached.
    void SetUp() override {
        ModelLookDevControl::BuildScene();
        control = SceneObject::Find("ModelLookDevControl")->FindComponent<ModelLookDevControl>();
        avatar = SceneObject::Find("LookDevAvatarControl")->FindComponent<LookDevAvatarControl>();
        Loop::RunFrame(0.1f);
    }
    static bool Active(const std::shared_ptr<Transform>& t) { return t->sceneObject()->activeOwn(); }
    // Gives one letter per open panel in a fixed order. Two open panels would give two letters, so
    // comparing with a single letter also proves that the others are closed.
    std::string OpenPanels() const {
        std::string s;
        if (Active(control->ViewControl)) s += "V";
        if (Active(control->LightingControl)) s += "L";
        if (Active(control->AvatarControl)) s += "A";
        return s;
    }
    // Lists the active children in order, each name followed by a space. If a switch left the old
    // model on, the result would read "Cube Pyramid " and the comparison would fail.
    std::string ActiveModel() const {
        std::string s;
        for (int i = 0; i < control->_ModelParent->childCount(); ++i)
            if (Active(control->_ModelParent->GetChild(i))) s += control->_ModelParent->GetChild(i)->sceneObject()->name() + " ";
        return s;
    }
    std::shared_ptr<ModelLookDevControl> control;
    std::shared_ptr<LookDevAvatarControl> avatar;
};

TEST_F(LookDevScene, StartShowsTheCanvasesTargetsTheCameraAndLoadsTheProfile) {
    EXPECT_TRUE(Active(control->_StatsCanvas));
    EXPECT_TRUE(Active(control->_LookDevCanvas));
    EXPECT_EQ(control->_OrbitCamera->target, control->_CameraTarget);
    const auto& first = control->_ProfileList[0];
    EXPECT_EQ(control->_ReflectionProbe->customBakedTexture, first->probeTex);
    EXPECT_EQ(RenderGlobals::skybox(), first->SkyBoxMaterial);
    EXPECT_EQ(control->_Light->intensity, first->DirLightIntensity);
    control->FlipStats->Click();
    EXPECT_FALSE(Active(control->_StatsCanvas));
    // A click on a button must not leave the orbit camera with its interaction switched off.
    EXPECT_TRUE(control->_OrbitCamera->interaction);
    control->FlipStats->Click();
    EXPECT_TRUE(Active(control->_StatsCanvas));
}

TEST_F(LookDevScene, TheViewShowsTheActiveModelAtTheCentre) {
    auto cam = Camera::main();
    ASSERT_TRUE(cam);
    const Color bg{0, 0, 0, 1};
    auto picture = Rasteriser::Picture(*cam, bg);
    const int cx = Screen::width() / 2, cy = Screen::height() / 2;
    EXPECT_EQ(Color32(picture->GetPixel(cx, cy)), Color32(Color{0.85f, 0.55f, 0.25f, 1}));  // the cube
    EXPECT_EQ(Color32(picture->GetPixel(2, 2)), Color32(bg));
    control->SwitchModel(true);
    // The picture is taken again without running a frame, so the model switch has to take effect
    // within the call itself.
    picture = Rasteriser::Picture(*cam, bg);
    EXPECT_EQ(Color32(picture->GetPixel(cx, cy)), Color32(Color{0.3f, 0.7f, 0.9f, 1}));  // the pyramid
}

TEST_F(LookDevScene, PanelButtonsOpenTheirPanelAloneOrCloseIt) {
    EXPECT_EQ(OpenPanels(), "");
    struct Step {
        // A pointer to member lets the table name a button without holding the control; it is
        // joined with the fixture's control when clicked.
        std::shared_ptr<UiButton> ModelLookDevControl::*button;
        const char* open;
    };
    // The steps build on each other, so their order matters. A closed panel's button opens it and
    // shuts the others, and an open panel's button closes it: V, none, V, L, A, none.
    const Step steps[] = {{&ModelLookDevControl::ViewPanel, "V"},   {&ModelLookDevControl::ViewPanel, ""},
                          {&ModelLookDevControl::ViewPanel, "V"},   {&ModelLookDevControl::LightingPanel, "L"},
                          {&ModelLookDevControl::AvatarPanel, "A"}, {&ModelLookDevControl::AvatarPanel, ""}};
    for (const auto& s : steps) {
        ((*control).*s.button)->Click();
        EXPECT_EQ(OpenPanels(), s.open);
    }
}

TEST_F(LookDevScene, TurntableButtonsSwitchAndStepTheSpeed) {
    control->ViewPanel->Click();
    control->LightingPanel->Click();  // the light's buttons; the model's panel is closed now
    // Leaves the view panel open and the lighting panel closed, which the rest of the test needs
    // because buttons on a closed panel do not respond.
    control->ViewPanel->Click();
    auto model = control->_ModelParent->sceneObject()->FindComponent<HorizontalRotate>();
    auto light = control->_Light->sceneObject()->FindComponent<HorizontalRotate>();
    EXPECT_EQ(control->ModelRotEnableSwitch->color(), Color::green());
    EXPECT_EQ(control->LightRotEnableSwitch->color(), Color::green());

    control->ModelRotEnable->Click();
    EXPECT_FALSE(model->enabled());
    EXPECT_EQ(control->ModelRotEnableSwitch->color(), Color::red());
    EXPECT_TRUE(control->_OrbitCamera->interaction);
    EXPECT_TRUE(light->enabled());
    control->ModelRotEnable->Click();
    EXPECT_TRUE(model->enabled());
    EXPECT_EQ(control->ModelRotEnableSwitch->color(), Color::green());

    // Minus at 5 turns backwards at 20 degrees per second; plus adds 25.
    control->ModelRotSpeedMinus->Click();
    // The scene starts at 5 and a step is 25, so one minus gives 5 - 25 = -20.
    EXPECT_EQ(model->RotSpeed, -20);
    float before = Yaw(control->_ModelParent);
    Loop::RunFrame(0.5f);
    // The difference from the yaw read just before is used, as the frame in the setup has already
    // turned the model: -20 * 0.5 = -10.
    EXPECT_NEAR(Yaw(control->_ModelParent) - before, -10, 1e-3);
    control->ModelRotSpeedPlus->Click();
    control->ModelRotSpeedPlus->Click();
    // Two steps up from -20 give 30.
    EXPECT_EQ(model->RotSpeed, 30);
    EXPECT_EQ(light->RotSpeed, 5);  // the light's buttons sit on the closed panel
    control->LightingPanel->Click();
    control->LightRotSpeedPlus->Click();
    control->LightRotEnable->Click();
    // The light was still at its starting 5, so one plus gives 30. Only now, with its own panel
    // open, do its buttons work.
    EXPECT_EQ(light->RotSpeed, 30);
    EXPECT_FALSE(light->enabled());
    EXPECT_EQ(control->LightRotEnableSwitch->color(), Color::red());
}

TEST_F(LookDevScene, ProfilesWrapBothWays) {
    ASSERT_EQ(control->_ProfileList.size(), 2u);
    // With two profiles, going forward from 0 gives 1, wraps to 0, then gives 1 again.
    const int after[] = {1, 0, 1};
    for (int idx : after) {
        control->SwitchProfile(true);
        EXPECT_EQ(control->_ProfileIdx, idx);
        EXPECT_EQ(RenderGlobals::skybox(), control->_ProfileList[static_cast<size_t>(idx)]->SkyBoxMaterial);
        EXPECT_EQ(control->_Light->intensity, control->_ProfileList[static_cast<size_t>(idx)]->DirLightIntensity);
    }
    control->SwitchProfile(false);
    control->SwitchProfile(false);
    // From 1 the first step back reaches 0 and the second wraps to the last entry.
    EXPECT_EQ(control->_ProfileIdx, 1);  // below 0 to the last

    // One profile reloads the same one.
    control->_ProfileList.resize(1);
    // A hand-set value makes the reload visible: the index stays 0 either way, but the intensity
    // is overwritten.
    control->_Light->intensity = 99;
    control->SwitchProfile(false);
    EXPECT_EQ(control->_ProfileIdx, 0);
    EXPECT_EQ(control->_Light->intensity, control->_ProfileList[0]->DirLightIntensity);

    // None: nothing changes.
    control->_ProfileList.clear();
    control->_Light->intensity = 99;
    control->SwitchProfile(true);
    control->SwitchProfile(false);
    // With an empty list there is no size to wrap by, so index and light must both stay as they
    // were.
    EXPECT_EQ(control->_ProfileIdx, 0);
    EXPECT_EQ(control->_Light->intensity, 99);
}

TEST(LookDevProfileIndex, AnIndexOutsideTheListAtStartIsTakenRoundIt) {
    // Pairs of the index set and the index expected in a list of two: 5 becomes 1 and 2 becomes 0.
    // For -1 the plain % operator would give -1, so the wrap has to bring it up to 1.
    for (auto [set, taken] : {std::pair{5, 1}, std::pair{-1, 1}, std::pair{2, 0}}) {
        auto go = SceneObject::New("control");
        auto control = go->AddComponent<ModelLookDevControl>();
        for (float intensity : {0.5f, 1.5f}) {
            auto p = std::make_shared<LookDevLightingProfile>();
            p->DirLightIntensity = intensity;
            control->_ProfileList.push_back(p);
        }
        control->_Light = SceneObject::New("light")->AddComponent<Light>();
        // The list, light and index are filled in before the first frame, because that is when the
        // control takes the index round the list and loads the profile.
        control->_ProfileIdx = set;
        Loop::RunFrame(0.1f);
        EXPECT_EQ(control->_ProfileIdx, taken) << set;
        EXPECT_EQ(control->_Light->intensity, taken == 0 ? 0.5f : 1.5f) << set;
        // Removes this round's control so that it does not keep running in the frames of the next
        // round.
        Object::Destroy(go);
    }
}

TEST_F(LookDevScene, SwitchModelWrapsBothWays) {
    EXPECT_EQ(ActiveModel(), "Cube ");
    const std::pair<bool, const char*> steps[] = {{true, "Pyramid "}, {true, "Cube "}, {false, "Pyramid "}, {false, "Cube "}};
    for (const auto& [next, shown] : steps) {
        control->SwitchModel(next);
        EXPECT_EQ(ActiveModel(), shown);
    }
    // None active: next is the first, previous the last.
    control->_ModelParent->GetChild(0)->sceneObject()->SetActive(false);
    // The steps above end on the cube, child 0, so switching that one off leaves no model active.
    control->SwitchModel(true);
    EXPECT_EQ(ActiveModel(), "Cube ");
    control->_ModelParent->GetChild(0)->sceneObject()->SetActive(false);
    control->SwitchModel(false);
    EXPECT_EQ(ActiveModel(), "Pyramid ");
    // No child: nothing.
    auto empty = SceneObject::New("empty");
    // Pointing the control at a childless parent tests the empty case without taking the scene's
    // models apart.
    control->_ModelParent = empty->transform();
    control->SwitchModel(true);
    control->SwitchModel(false);
    EXPECT_EQ(empty->transform()->childCount(), 0);
}

TEST_F(LookDevScene, CameraTargetMovesAlongTheCameraAxes) {
    auto cam = control->_OrbitCamera->sceneObject()->FindComponent<Camera>();
    // The axes are copied before anything moves, and the target starts at the origin, so the
    // expected positions are simply sums of these vectors.
    Vector3 right = cam->transform()->right(), up = cam->transform()->up();
    control->MoveCameraTargetX(2);
    EXPECT_TRUE(control->_CameraTarget->position() == right * 2);
    control->MoveCameraTargetY(-1);
    EXPECT_TRUE(control->_CameraTarget->position() == right * 2 - up);
    Loop::RunFrame(0.1f);  // the camera follows its target
    // After the frame the camera must again sit at its orbit distance from the moved target.
    EXPECT_NEAR(Vector3::Distance(cam->transform()->position(), control->_CameraTarget->position()),
                control->_OrbitCamera->distance, 1e-3);
    control->ResetCameraTarget();
    EXPECT_TRUE(control->_CameraTarget->position() == Vector3::zero());
}

TEST_F(LookDevScene, AvatarPartsAreAppliedOnceAndCycleBothWays) {
    auto kav = avatar->_TargetAvatar;
    ASSERT_EQ(kav->_LinkInfoList.size(), 5u);
    EXPECT_EQ(kav->_Status, Vantor::KavAvatarController::Status::Finished);
    for (const auto& info : kav->_LinkInfoList) {
        ASSERT_TRUE(info._Root);
        // The first template of each part is used, and the name carries the suffix of an
        // instantiated copy, as in "Face_0(Clone)".
        EXPECT_EQ(info._Root->sceneObject()->name(), info._PartsName + "_0(Clone)");
        EXPECT_EQ(info._Root->parent(), kav->transform());
    }
    const int before = kav->transform()->childCount();
    Loop::RunFrame(0.1f);
    EXPECT_EQ(kav->transform()->childCount(), before);  // not reapplied

    // The buttons sit on the avatar panel.
    avatar->FaceNext->Click();
    // The avatar panel is still closed, so this click must leave the face at 0.
    EXPECT_EQ(avatar->_AvatarParts[1]._Idx, 0);
    control->AvatarPanel->Click();
    // The face has three templates, so the steps run 0, 2, 1, 2, 0 and wrap once in each
    // direction.
    const std::pair<std::shared_ptr<UiButton> LookDevAvatarControl::*, int> steps[] = {
        {&LookDevAvatarControl::FacePrev, 2}, {&LookDevAvatarControl::FacePrev, 1},
        {&LookDevAvatarControl::FaceNext, 2}, {&LookDevAvatarControl::FaceNext, 0}};
    for (const auto& [button, idx] : steps) {
        ((*avatar).*button)->Click();
        EXPECT_EQ(avatar->_AvatarParts[1]._Idx, idx);
        // Record 1 of the control and link 1 of the avatar describe the same part, so the index
        // and the attached object have to change together.
        EXPECT_EQ(kav->_LinkInfoList[1]._Root->sceneObject()->name(), "Face_" + std::to_string(idx) + "(Clone)");
    }
    Loop::RunFrame(0.1f);  // the replaced parts are gone
    // The count is compared only after a frame, since replaced parts may still hang on the avatar
    // until then.
    EXPECT_EQ(kav->transform()->childCount(), before);
    avatar->WeaponNext->Click();
    EXPECT_EQ(avatar->_AvatarParts[4]._Idx, 1);
    // The neighbouring record is read to show that the weapon button moved its own part alone.
    EXPECT_EQ(avatar->_AvatarParts[3]._Idx, 0);
}

TEST_F(LookDevScene, AvatarGuards) {
    auto kav = avatar->_TargetAvatar;
    auto root = kav->_LinkInfoList[2]._Root;
    // A part without templates, parts and choices outside the lists: nothing.
    avatar->_AvatarParts[2]._Templates.clear();
    avatar->SwitchPartsOffset(2, 1);
    avatar->SwitchPartsOffset(2, -1);
    avatar->SwitchPartsOffset(7, 1);
    avatar->SwitchPartsOffset(-1, 1);
    // The valid choices for the face are 0 to 2, so 3 is one past the end and -1 one before the
    // start.
    avatar->SwitchParts(1, 3);
    avatar->SwitchParts(1, -1);
    EXPECT_EQ(kav->_LinkInfoList[2]._Root, root);
    EXPECT_EQ(avatar->_AvatarParts[1]._Idx, 0);
    // More records than the avatar has parts: the extra one changes nothing.
    avatar->_AvatarParts.push_back(avatar->_AvatarParts[0]);
    avatar->SwitchPartsOffset(5, 1);
    // The extra record is a copy with templates of its own, so only the avatar's lack of a sixth
    // link can stop the switch; the index must not advance without a part being attached.
    EXPECT_EQ(avatar->_AvatarParts[5]._Idx, 0);
    // An inactive avatar changes nothing.
    kav->sceneObject()->SetActive(false);
    avatar->SwitchPartsOffset(1, 1);
    EXPECT_EQ(avatar->_AvatarParts[1]._Idx, 0);
    // Clicks after the controls are gone reach nothing.
    control->AvatarPanel->Click();
    // The objects go at once, with no frame in between, while the fixture's shared pointers keep
    // the two components' memory valid. The button members can therefore still be reached, and
    // their handlers must cope with the owner being gone.
    Object::DestroyNow(avatar->sceneObject());
    Object::DestroyNow(control->sceneObject());
    control->ViewPanel->Click();
    avatar->FaceNext->Click();
    control->ModelRotSpeedPlus->Click();
    // There is no state left to compare; getting here without a crash or an exception is the
    // result.
    SUCCEED();
}

}  // namespace
