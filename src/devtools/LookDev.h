#pragma once
// The look-dev viewer: models and a part-based avatar under switchable lighting profiles, an
// orbit camera around a movable target, turntables for the model and the light, panels
// toggled by buttons and buttons that cycle the avatar's parts. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Image.h"
#include "platform/engine/Lights.h"
#include "platform/engine/Material.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/UiControls.h"
#include "platform/packages/orbit/OrbitCamera.h"
#include "presentation/avatar/KavAvatarController.h"

// A turntable: turns its object about its own y axis.
class HorizontalRotate final : public Engine::Behaviour {
public:
    float RotSpeed = 5;  // degrees per second
    void Update() override;
};

// A lighting profile (a data asset).
class LookDevLightingProfile final {
public:
    std::shared_ptr<Engine::Texture> probeTex;
    float probeIntensity = 1;
    std::shared_ptr<Engine::Material> SkyBoxMaterial;
    float DirLightIntensity = 1;
    Engine::Color DirLightColor = Engine::Color::white();
    Engine::Vector3 DirLightEuler;  // degrees

    // A null probe or light is left out; the skybox is set either way.
    void LoadProfile(Engine::ReflectionProbe* probe, Engine::Light* DirLight) const;
};

class ModelLookDevControl final : public Engine::Behaviour {
public:
    static constexpr float kSpeedStep = 25;

    std::shared_ptr<Engine::Transform> _StatsCanvas, _LookDevCanvas;
    std::shared_ptr<Engine::Orbit::OrbitCamera> _OrbitCamera;
    std::shared_ptr<Engine::Transform> _CameraTarget;
    std::shared_ptr<Engine::Light> _Light;
    std::shared_ptr<Engine::ReflectionProbe> _ReflectionProbe;
    std::shared_ptr<Engine::Transform> _ModelParent;
    std::shared_ptr<Engine::UiButton> FlipStats;
    std::shared_ptr<Engine::Transform> ViewControl, LightingControl, AvatarControl;
    std::shared_ptr<Engine::UiButton> ViewPanel, LightingPanel, AvatarPanel;
    std::shared_ptr<Engine::UiButton> ModelRotEnable, ModelRotSpeedPlus, ModelRotSpeedMinus;
    std::shared_ptr<Engine::Image> ModelRotEnableSwitch;
    std::shared_ptr<Engine::UiButton> LightRotEnable, LightRotSpeedPlus, LightRotSpeedMinus;
    std::shared_ptr<Engine::Image> LightRotEnableSwitch;
    int _ProfileIdx = 0;
    std::vector<std::shared_ptr<LookDevLightingProfile>> _ProfileList;

    void Start() override;

    void DisableAllPanel();
    // Flips t's object between active and inactive with the camera's interaction off.
    void FlipActivity(const std::shared_ptr<Engine::Transform>& t);
    // Moves the orbit target along the camera's right or up axis in world space.
    void MoveCameraTargetX(float x);
    void MoveCameraTargetY(float y);
    void ResetCameraTarget();
    // Activates the next or previous child of the model parent alone, wrapping both ways.
    void SwitchModel(bool isNext);
    // Steps the profile index, wrapping both ways, and loads that profile; with no profile
    // nothing changes.
    void SwitchProfile(bool isNext);

    // The viewer scene: camera, light, probe, two models, two profiles, the canvases with their
    // buttons and an avatar of five parts with its controls.
    static void BuildScene();

private:
    void SetUpPanel(const std::shared_ptr<Engine::UiButton>& button, const std::shared_ptr<Engine::Transform>& panel);
    void SetUpTurntable(const std::shared_ptr<HorizontalRotate>& turntable, const std::shared_ptr<Engine::UiButton>& enable,
                        const std::shared_ptr<Engine::Image>& enableSwitch, const std::shared_ptr<Engine::UiButton>& plus,
                        const std::shared_ptr<Engine::UiButton>& minus);
    void LoadCurrentProfile();
    void SetInteraction(bool on);
};

// One part of the avatar and its choice among its templates.
struct AvatarParts {
    std::string _Name;
    int _Idx = 0;
    std::vector<std::shared_ptr<Engine::ObjectTemplate>> _Templates;
};

class LookDevAvatarControl final : public Engine::Behaviour {
public:
    std::shared_ptr<Vantor::KavAvatarController> _TargetAvatar;
    std::vector<AvatarParts> _AvatarParts;  // 0 body, 1 face, 2 hair, 3 shoes, 4 weapon
    std::shared_ptr<Engine::UiButton> BodyPrev, BodyNext, FacePrev, FaceNext, HairPrev, HairNext, ShoePrev, ShoeNext,
        WeaponPrev, WeaponNext;

    void Start() override;
    void Update() override;

    void InitDevUI();
    void InitAvatar();
    // Only while the avatar's object is active; a part or template index outside the lists,
    // or a part the avatar does not have, changes nothing.
    void SwitchParts(int partsIdx, int choice);
    // Steps the part's choice by ofs, wrapping both ways; a part without templates changes
    // nothing.
    void SwitchPartsOffset(int partsIdx, int ofs);
};
