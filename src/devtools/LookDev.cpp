/*
 * Runs a viewer scene through click listeners that hold weak references to the objects they
 * change. At start the main control shows its canvases, hooks up the panel buttons, loads the
 * current lighting profile and looks up the two turntables. Later clicks work on shared state: the
 * orbit camera's interaction flag, a turntable's speed and which panel is open. The avatar buttons
 * turn an offset into a wrapped template index, then into a new instance handed to the avatar
 * controller. BuildScene creates the objects and fills the fields, which must happen before Start,
 * since listeners are added only to buttons set by then.
 */
#include "devtools/LookDev.h"

#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/RenderGlobals.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Time.h"

using namespace Engine;

namespace {

// i stepped by one and wrapped into [0, n); n > 0.
int Wrap(int i, int n) { return ((i % n) + n) % n; }

// A shared pointer can outlast the object it points to in the scene, so a non-null pointer alone
// does not prove that the transform is still usable.
bool Alive(const std::shared_ptr<Transform>& t) { return t && t->IsAlive(); }

// Listeners capture this weak pointer instead of an owning one: a component holds its buttons, so
// a button that owned the component in return would form a cycle and neither would be freed. The
// component must already be owned by a shared_ptr when this is called.
template <class T>
std::weak_ptr<T> WeakSelf(T* self) {
    // shared_from_this yields a pointer to a base type, hence the cast back to T.
    return std::static_pointer_cast<T>(self->shared_from_this());
}

}  // namespace

// ---------------------------------------------------------------- HorizontalRotate

void HorizontalRotate::Update() {
    // Scaling by the frame time keeps the speed independent of the frame rate: 5 degrees per
    // second over a 0.02 s frame is a step of 0.1 degrees.
    float step = RotSpeed * Time::deltaTime();
    // The rotation accumulates from frame to frame, so a single NaN or infinite step would spoil
    // it for good; such a frame is skipped.
    if (!std::isfinite(step)) return;
    auto t = transform();
    // Multiplying the step on the right applies it in the object's own frame, so a tilted object
    // turns about its tilted y axis.
    t->SetLocalRotation(t->localRotation() * Quaternion::AngleAxis(step, Vector3::up()));
}

// ---------------------------------------------------------------- LookDevLightingProfile

void LookDevLightingProfile::LoadProfile(ReflectionProbe* probe, Light* DirLight) const {
    if (probe) {
        probe->customBakedTexture = probeTex;
        probe->intensity = probeIntensity;
    }
    RenderGlobals::SetSkybox(SkyBoxMaterial);
    if (DirLight) {
        DirLight->intensity = DirLightIntensity;
        DirLight->color = DirLightColor;
        // The angles are set outright, so whatever turn the light's turntable has built up is
        // replaced on each load, and the turntable carries on from the new angles.
        DirLight->transform()->SetEulerAngles(DirLightEuler);
    }
}

// ---------------------------------------------------------------- ModelLookDevControl

void ModelLookDevControl::Start() {
    if (Alive(_StatsCanvas)) _StatsCanvas->sceneObject()->SetActive(true);
    if (Alive(_LookDevCanvas)) _LookDevCanvas->sceneObject()->SetActive(true);
    if (_OrbitCamera) _OrbitCamera->target = _CameraTarget;
    // Start adds listeners without removing earlier ones, so running it twice on the same buttons
    // would make each click act twice.
    auto weak = WeakSelf(this);
    if (FlipStats)
        FlipStats->AddClickListener([weak] {
            if (auto self = weak.lock(); self && self->IsAlive()) self->FlipActivity(self->_StatsCanvas);
        });
    SetUpPanel(ViewPanel, ViewControl);
    SetUpPanel(LightingPanel, LightingControl);
    SetUpPanel(AvatarPanel, AvatarControl);
    LoadCurrentProfile();
    // The turntable is looked up once, here. A missing or destroyed object gives null, which
    // SetUpTurntable answers by leaving that group of buttons without listeners.
    auto turntableOf = [](const std::shared_ptr<Transform>& t) {
        return Alive(t) ? t->sceneObject()->FindComponent<HorizontalRotate>() : nullptr;
    };
    SetUpTurntable(turntableOf(_ModelParent), ModelRotEnable, ModelRotEnableSwitch, ModelRotSpeedPlus, ModelRotSpeedMinus);
    SetUpTurntable(_Light && _Light->IsAlive() ? turntableOf(_Light->transform()) : nullptr, LightRotEnable,
                   LightRotEnableSwitch, LightRotSpeedPlus, LightRotSpeedMinus);
}

// Makes the button a toggle for its panel in which opening one panel closes the others. The panel
// is captured now, while DisableAllPanel reads the fields at click time, so replacing a panel
// field later does not change what this button opens.
void ModelLookDevControl::SetUpPanel(const std::shared_ptr<UiButton>& button, const std::shared_ptr<Transform>& panel) {
    if (!button) return;
    auto weak = WeakSelf(this);
    std::weak_ptr<Transform> weakPanel = panel;
    button->AddClickListener([weak, weakPanel] {
        auto self = weak.lock();
        if (!self || !self->IsAlive()) return;
        auto p = weakPanel.lock();
        // The state has to be read before DisableAllPanel, which closes this panel too. Read
        // afterwards it would be false every time, and a click on an open panel would reopen it
        // instead of closing it.
        bool wasActive = Alive(p) && p->sceneObject()->activeOwn();
        self->DisableAllPanel();
        if (Alive(p) && !wasActive) p->sceneObject()->SetActive(true);
    });
}

// Ties one turntable to its enable button, its colour indicator and its two speed buttons. Each of
// the controls may be null, and the listeners keep neither the turntable nor the image alive.
void ModelLookDevControl::SetUpTurntable(const std::shared_ptr<HorizontalRotate>& turntable,
                                         const std::shared_ptr<UiButton>& enable,
                                         const std::shared_ptr<Image>& enableSwitch,
                                         const std::shared_ptr<UiButton>& plus, const std::shared_ptr<UiButton>& minus) {
    if (!turntable) return;
    std::weak_ptr<HorizontalRotate> weakTable = turntable;
    std::weak_ptr<Image> weakSwitch = enableSwitch;
    // Copied by value into the enable listener, since this local is gone by the time of a click.
    // It reads the turntable's state anew each time, so the colour follows the actual state and
    // not a count of clicks.
    auto recolour = [weakTable, weakSwitch] {
        auto table = weakTable.lock();
        auto image = weakSwitch.lock();
        if (table && table->IsAlive() && image && image->IsAlive())
            image->SetColor(table->enabled() ? Color::green() : Color::red());
    };
    // Shows the starting state, before any click.
    recolour();
    auto weak = WeakSelf(this);
    if (enable)
        enable->AddClickListener([weak, weakTable, recolour] {
            auto self = weak.lock();
            auto table = weakTable.lock();
            if (!self || !self->IsAlive() || !table || !table->IsAlive()) return;
            // The camera ignores input while the toggle runs. Interaction is on afterwards
            // whatever it was before, because the earlier value is not kept.
            self->SetInteraction(false);
            table->SetEnabled(!table->enabled());
            recolour();
            self->SetInteraction(true);
        });
    // The speed has no bounds and may pass through zero: one minus click takes 5 to -20, which
    // turns the object the other way. It also changes while the turntable is disabled and takes
    // effect once that is enabled again.
    auto step = [weakTable](float by) {
        if (auto table = weakTable.lock(); table && table->IsAlive()) table->RotSpeed += by;
    };
    if (plus) plus->AddClickListener([step] { step(kSpeedStep); });
    if (minus) minus->AddClickListener([step] { step(-kSpeedStep); });
}

void ModelLookDevControl::SetInteraction(bool on) {
    if (_OrbitCamera && _OrbitCamera->IsAlive()) _OrbitCamera->interaction = on;
}

void ModelLookDevControl::DisableAllPanel() {
    for (const auto* panel : {&ViewControl, &LightingControl, &AvatarControl})
        if (Alive(*panel)) (*panel)->sceneObject()->SetActive(false);
}

// Only the object's own flag is read and flipped, so under an inactive parent it may become active
// without being shown. Interaction ends up on even if it was off before the call.
void ModelLookDevControl::FlipActivity(const std::shared_ptr<Transform>& t) {
    SetInteraction(false);
    if (Alive(t)) t->sceneObject()->SetActive(!t->sceneObject()->activeOwn());
    SetInteraction(true);
}

// Column 0 of the matrix is the camera's right axis in world space, so with an unrotated camera x
// = 2 moves the target by (2, 0, 0). Without a Camera component the orbit object's own matrix
// serves instead.
void ModelLookDevControl::MoveCameraTargetX(float x) {
    if (!Alive(_CameraTarget) || !_OrbitCamera || !_OrbitCamera->IsAlive()) return;
    auto cam = _OrbitCamera->sceneObject()->FindComponent<Camera>();
    Matrix4x4 m = cam ? cam->cameraToWorldMatrix() : _OrbitCamera->transform()->localToWorldMatrix();
    _CameraTarget->SetPosition(_CameraTarget->position() + Vector3{m.m[0][0], m.m[1][0], m.m[2][0]} * x);
}

// Same as MoveCameraTargetX, but with column 1, the up axis.
void ModelLookDevControl::MoveCameraTargetY(float y) {
    if (!Alive(_CameraTarget) || !_OrbitCamera || !_OrbitCamera->IsAlive()) return;
    auto cam = _OrbitCamera->sceneObject()->FindComponent<Camera>();
    Matrix4x4 m = cam ? cam->cameraToWorldMatrix() : _OrbitCamera->transform()->localToWorldMatrix();
    _CameraTarget->SetPosition(_CameraTarget->position() + Vector3{m.m[0][1], m.m[1][1], m.m[2][1]} * y);
}

void ModelLookDevControl::ResetCameraTarget() {
    if (Alive(_CameraTarget)) _CameraTarget->SetPosition(Vector3::zero());
}

// No index is stored: the current model is found from which child is active, so changes made
// elsewhere are respected. If several are active, the last one counts.
void ModelLookDevControl::SwitchModel(bool isNext) {
    if (!Alive(_ModelParent)) return;
    int n = _ModelParent->childCount();
    if (n == 0) return;
    int last = -1;
    for (int i = 0; i < n; ++i) {
        auto go = _ModelParent->GetChild(i)->sceneObject();
        if (go->activeOwn()) last = i;
        // Every child is switched off, including the current one, so that exactly one is active at
        // the end whatever the state was before.
        go->SetActive(false);
    }
    // With two children and the second active, next gives 2 and wraps to 0. With none active last
    // is -1, so next gives 0 and previous gives -2, which becomes the last child.
    int next = last + (isNext ? 1 : -1);
    if (next >= n) next = 0;
    if (next < 0) next = n - 1;
    _ModelParent->GetChild(next)->sceneObject()->SetActive(true);
}

void ModelLookDevControl::SwitchProfile(bool isNext) {
    if (_ProfileList.empty()) return;
    int n = static_cast<int>(_ProfileList.size());
    // The inner Wrap brings a stray index into range first, so the step cannot overflow. With two
    // profiles, going back from 0 gives -1, which wraps to 1.
    _ProfileIdx = Wrap(Wrap(_ProfileIdx, n) + (isNext ? 1 : -1), n);
    LoadCurrentProfile();
}

void ModelLookDevControl::LoadCurrentProfile() {
    if (_ProfileList.empty()) return;
    // An index set out of range in the scene is taken round the list.
    _ProfileIdx = Wrap(_ProfileIdx, static_cast<int>(_ProfileList.size()));
    // A null entry still counts as a position in the list: the index stays on it and the previous
    // lighting remains.
    const auto& profile = _ProfileList[static_cast<size_t>(_ProfileIdx)];
    if (!profile) return;
    // Destroyed objects are passed as null, which LoadProfile skips.
    profile->LoadProfile(_ReflectionProbe && _ReflectionProbe->IsAlive() ? _ReflectionProbe.get() : nullptr,
                         _Light && _Light->IsAlive() ? _Light.get() : nullptr);
}

// ---------------------------------------------------------------- LookDevAvatarControl

void LookDevAvatarControl::Start() { InitDevUI(); }

// Polls the avatar's status, as the parts can be put on only once the controller reports Inited.
void LookDevAvatarControl::Update() {
    if (_TargetAvatar && _TargetAvatar->IsAlive() && _TargetAvatar->_Status == Vantor::KavAvatarController::Status::Inited)
        InitAvatar();
}

// Gives each part a previous and a next button, with offsets -1 and 1.
void LookDevAvatarControl::InitDevUI() {
    auto weak = WeakSelf(this);
    // The row number is passed on as the part index, so the rows must keep the order of
    // _AvatarParts. The table holds pointers to the fields, and a button left null is skipped.
    const std::shared_ptr<UiButton>* buttons[5][2] = {{&BodyPrev, &BodyNext},
                                                      {&FacePrev, &FaceNext},
                                                      {&HairPrev, &HairNext},
                                                      {&ShoePrev, &ShoeNext},
                                                      {&WeaponPrev, &WeaponNext}};
    for (int part = 0; part < 5; ++part)
        for (int side = 0; side < 2; ++side) {
            const auto& button = *buttons[part][side];
            if (!button) continue;
            int ofs = side == 0 ? -1 : 1;
            button->AddClickListener([weak, part, ofs] {
                if (auto self = weak.lock(); self && self->IsAlive()) self->SwitchPartsOffset(part, ofs);
            });
        }
}

// Puts on the recorded choice of each part. A part that SwitchParts rejects does not hold up the
// ones after it.
void LookDevAvatarControl::InitAvatar() {
    for (size_t i = 0; i < _AvatarParts.size(); ++i) SwitchParts(static_cast<int>(i), _AvatarParts[i]._Idx);
}

// All checks come before the first change, so a rejected call leaves both the record and the
// avatar as they were.
void LookDevAvatarControl::SwitchParts(int partsIdx, int choice) {
    if (!_TargetAvatar || !_TargetAvatar->IsAlive() || !_TargetAvatar->sceneObject()->activeInScene()) return;
    if (partsIdx < 0 || static_cast<size_t>(partsIdx) >= _AvatarParts.size()) return;
    // The parts list and the avatar's link list are separate and may differ in length, so the
    // index has to fit both.
    if (static_cast<size_t>(partsIdx) >= _TargetAvatar->_LinkInfoList.size()) return;
    auto& record = _AvatarParts[static_cast<size_t>(partsIdx)];
    if (choice < 0 || static_cast<size_t>(choice) >= record._Templates.size()) return;
    const auto& original = record._Templates[static_cast<size_t>(choice)];
    if (!original || !original->IsAlive()) return;
    // Recorded only for a choice that passed the checks, since SwitchPartsOffset and InitAvatar
    // start from this value.
    record._Idx = choice;
    auto made = original->Instantiate(_TargetAvatar->transform().get(), false);
    _TargetAvatar->ChangeParts(partsIdx, made->transform());
}

void LookDevAvatarControl::SwitchPartsOffset(int partsIdx, int ofs) {
    if (partsIdx < 0 || static_cast<size_t>(partsIdx) >= _AvatarParts.size()) return;
    const auto& record = _AvatarParts[static_cast<size_t>(partsIdx)];
    int n = static_cast<int>(record._Templates.size());
    if (n == 0) return;
    // Both the index and the offset are wrapped before they are added, so their sum stays below
    // 2n. With three templates, -1 becomes 2, and from choice 0 that leads to choice 2.
    SwitchParts(partsIdx, Wrap(Wrap(record._Idx, n) + Wrap(ofs, n), n));
}

// ---------------------------------------------------------------- The scene

namespace {

// A null parent leaves the new object at the root of the scene.
std::shared_ptr<SceneObject> Child(const std::string& name, const std::shared_ptr<SceneObject>& parent) {
    auto go = SceneObject::New(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    return go;
}

std::shared_ptr<UiButton> Button(const std::string& name, const std::shared_ptr<SceneObject>& parent) {
    return Child(name, parent)->AddComponent<UiButton>();
}

// A mesh model: the corners and triangles given, drawn in one colour.
void Model(const std::string& name, const std::shared_ptr<SceneObject>& parent, std::vector<Vector3> corners,
           std::vector<int> triangles, Color color, bool active) {
    auto go = Child(name, parent);
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(std::move(corners));
    mesh->SetTriangles(std::move(triangles));
    mesh->ComputeNormals();
    go->AddComponent<MeshFilter>()->SetBaseMesh(mesh);
    auto material = std::make_shared<Material>(ShaderProgram::Register("LookDev/Lit"));
    material->SetColor("_Color", color);
    go->AddComponent<MeshRenderer>()->SetBaseMaterial(material);
    go->SetActive(active);
}

std::shared_ptr<LookDevLightingProfile> Profile(const std::string& sky, Color skyTint, float probeIntensity,
                                                float lightIntensity, Color lightColor, Vector3 euler) {
    auto profile = std::make_shared<LookDevLightingProfile>();
    // A small texture filled with the sky's tint stands for the surroundings, so reflections match
    // the skybox colour.
    auto probe = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, false);
    probe->SetName(sky + " probe");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) probe->SetPixel(x, y, skyTint);
    profile->probeTex = probe;
    profile->probeIntensity = probeIntensity;
    profile->SkyBoxMaterial = std::make_shared<Material>(ShaderProgram::Register("LookDev/Skybox"));
    profile->SkyBoxMaterial->SetName(sky);
    profile->SkyBoxMaterial->SetColor("_Tint", skyTint);
    profile->DirLightIntensity = lightIntensity;
    profile->DirLightColor = lightColor;
    profile->DirLightEuler = euler;
    return profile;
}

// A part template: a root with the named joints as children.
std::shared_ptr<ObjectTemplate> PartTemplate(const std::string& name, const std::vector<std::string>& joints) {
    auto t = std::make_shared<ObjectTemplate>(name);
    float y = 0;
    // The joints are stacked upwards in list order, 0.5 apart: the first at y 0.5, the second at
    // 1.0.
    for (const auto& j : joints) t->children.push_back({j, {0, y += 0.5f, 0}});
    return t;
}

}  // namespace

void ModelLookDevControl::BuildScene() {
    auto camGo = SceneObject::New("Main Camera");
    camGo->SetTag("MainCamera");
    auto cam = camGo->AddComponent<Camera>();
    cam->SetBackgroundColor({0.18f, 0.2f, 0.24f, 1});
    auto orbit = camGo->AddComponent<Orbit::OrbitCamera>();
    orbit->distance = 6;
    orbit->yaw = 30;
    orbit->pitch = 20;
    // Applied after distance, yaw and pitch are set, so that it works with these values.
    orbit->Apply();

    auto target = SceneObject::New("CameraTarget");
    auto lightGo = SceneObject::New("Directional Light");
    auto light = lightGo->AddComponent<Light>();
    // ModelLookDevControl::Start looks for this component on the light's own object; without it
    // the light's rotation buttons would do nothing. The models' root below needs one for the same
    // reason.
    lightGo->AddComponent<HorizontalRotate>();
    auto probe = SceneObject::New("Reflection Probe")->AddComponent<ReflectionProbe>();

    auto models = SceneObject::New("Models");
    models->AddComponent<HorizontalRotate>();
    // One model starts active and the other inactive, the state that SwitchModel keeps up.
    Model("Cube", models,
          {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
          {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5},
          {0.85f, 0.55f, 0.25f, 1}, true);
    Model("Pyramid", models, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {0, 1.2f, 0}},
          {0, 1, 2, 0, 2, 3, 0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0}, {0.3f, 0.7f, 0.9f, 1}, false);

    auto stats = SceneObject::New("StatsCanvas");
    // Both canvases start hidden and are shown by ModelLookDevControl::Start.
    stats->SetActive(false);
    auto canvas = SceneObject::New("LookDevCanvas");
    canvas->SetActive(false);

    auto go = SceneObject::New("ModelLookDevControl");
    auto control = go->AddComponent<ModelLookDevControl>();
    control->_StatsCanvas = stats->transform();
    control->_LookDevCanvas = canvas->transform();
    control->_OrbitCamera = orbit;
    control->_CameraTarget = target->transform();
    control->_Light = light;
    control->_ReflectionProbe = probe;
    control->_ModelParent = models->transform();
    control->FlipStats = Button("FlipStats", canvas);
    control->ViewPanel = Button("ViewPanel", canvas);
    control->LightingPanel = Button("LightingPanel", canvas);
    control->AvatarPanel = Button("AvatarPanel", canvas);
    auto view = Child("ViewControl", canvas);
    auto lighting = Child("LightingControl", canvas);
    auto avatarPanel = Child("AvatarControl", canvas);
    control->ViewControl = view->transform();
    control->LightingControl = lighting->transform();
    control->AvatarControl = avatarPanel->transform();
    for (const auto* panel : {&view, &lighting, &avatarPanel}) (*panel)->SetActive(false);  // opened by their buttons
    control->ModelRotEnable = Button("ModelRotEnable", view);
    control->ModelRotSpeedPlus = Button("ModelRotSpeedPlus", view);
    control->ModelRotSpeedMinus = Button("ModelRotSpeedMinus", view);
    control->ModelRotEnableSwitch = Child("ModelRotEnableSwitch", view)->AddComponent<Image>();
    control->LightRotEnable = Button("LightRotEnable", lighting);
    control->LightRotSpeedPlus = Button("LightRotSpeedPlus", lighting);
    control->LightRotSpeedMinus = Button("LightRotSpeedMinus", lighting);
    control->LightRotEnableSwitch = Child("LightRotEnableSwitch", lighting)->AddComponent<Image>();
    control->_ProfileList = {
        Profile("Noon", {0.55f, 0.7f, 0.9f, 1}, 1, 1.2f, {1, 0.96f, 0.9f, 1}, {50, -30, 0}),
        Profile("Dusk", {0.8f, 0.45f, 0.35f, 1}, 0.6f, 0.7f, {1, 0.6f, 0.4f, 1}, {10, 120, 0}),
    };

    // The avatar: a body whose joints carry the face, hair, shoes and weapon.
    auto avatarGo = SceneObject::New("Avatar");
    // Set to the side of the models, which stand around the origin and reach from -1 to 1 in x.
    avatarGo->transform()->SetPosition({3, 0, 0});
    auto avatar = std::make_shared<Vantor::KavAvatarController>();
    const char* names[5] = {"Body", "Face", "Hair", "Shoe", "Weapon"};
    const char* joints[5] = {"", "Head", "Crown", "Foot", "Hand"};
    avatar->_LinkInfoList.resize(5);
    std::vector<AvatarParts> parts(5);
    for (size_t i = 0; i < 5; ++i) {
        auto& info = avatar->_LinkInfoList[i];
        info._PartsName = names[i];
        // The body is entry 0 and has no target (-1); the other four point to entry 0 and name the
        // joint there that they use.
        info._TargetIdx = i == 0 ? -1 : 0;
        if (i > 0) info._BoneName = {joints[i]};
        parts[i]._Name = names[i];
        for (int k = 0; k < 3; ++k) {
            // Each body template carries all four joints, so the names the other parts refer to
            // exist whichever body is chosen. The other templates have just their own joint.
            std::vector<std::string> own = i == 0 ? std::vector<std::string>{"Head", "Crown", "Foot", "Hand"}
                                                  : std::vector<std::string>{joints[i]};
            parts[i]._Templates.push_back(PartTemplate(std::string(names[i]) + "_" + std::to_string(k), own));
        }
    }
    avatarGo->AddComponentInstance(avatar);
    // The control sits on an object of its own, outside the avatar panel, so closing the panel
    // does not deactivate it.
    auto avatarControl = SceneObject::New("LookDevAvatarControl")->AddComponent<LookDevAvatarControl>();
    avatarControl->_TargetAvatar = avatar;
    avatarControl->_AvatarParts = std::move(parts);
    // Writes both buttons straight into the control's fields through references, where InitDevUI
    // picks them up at start.
    auto pair = [&avatarPanel](const char* name, std::shared_ptr<UiButton>& prev, std::shared_ptr<UiButton>& next) {
        prev = Button(std::string(name) + "Prev", avatarPanel);
        next = Button(std::string(name) + "Next", avatarPanel);
    };
    pair("Body", avatarControl->BodyPrev, avatarControl->BodyNext);
    pair("Face", avatarControl->FacePrev, avatarControl->FaceNext);
    pair("Hair", avatarControl->HairPrev, avatarControl->HairNext);
    pair("Shoe", avatarControl->ShoePrev, avatarControl->ShoeNext);
    pair("Weapon", avatarControl->WeaponPrev, avatarControl->WeaponNext);
}
