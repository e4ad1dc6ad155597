/*
 * Implements small demo components and builds the scenes that exercise them. The scene builders
 * create objects, add the components and assign their references; after that each component works
 * alone, polling input or frame time in its own callbacks. The animator demos share one state
 * machine, whose parameter names must match the strings that PetTest, AnimTest and TestAninator
 * pass. MoveUpDown is the one that works with a timer, re-arming a delayed call after each change
 * of direction.
 */
#include "devtools/DemoScripts.h"

#include "platform/engine/BuildScenes.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ImmediateGui.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputDevices.h"
#include "platform/engine/Loop.h"
#include "platform/engine/NavigationAgent2D.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Time.h"

using namespace Engine;

void SpriteCutter::Start() {
    // Both counts are divisors below, so a zero or negative grid makes no tiles.
    if (rowNum <= 0 || columnNum <= 0) return;
    // With the default size of 30 x 18 and a 2 x 2 grid, a tile is 15 x 9 and the local positions
    // are (0, 0), (15, 0), (0, 9) and (15, 9). Their midpoint is (7.5, 4.5), where
    // SpriteCutterScene puts the camera.
    float w = _size.x / static_cast<float>(columnNum), h = _size.y / static_cast<float>(rowNum);
    for (int r = 0; r < rowNum; ++r) {
        for (int c = 0; c < columnNum; ++c) {
            auto go = SceneObject::New("part_" + std::to_string(r) + "_" + std::to_string(c));
            auto renderer = go->AddComponent<SpriteRenderer>();
            renderer->SetSprite(Sprite);
            renderer->SetDrawMode(SpriteDrawMode::Tiled);
            renderer->SetSize({w, h});
            renderer->SetBaseMaterial(Material);
            go->transform()->SetParent(transform(), false);
            go->transform()->SetLocalPosition({w * static_cast<float>(c), h * static_cast<float>(r), 0});
            if (auto own = renderer->ownMaterial()) {
                // The offsets are fractions of the whole grid: with two columns they are 0 and
                // 0.5. They differ per tile, so they are set through ownMaterial and not on the
                // Material handed to all tiles.
                own->SetFloat("_OffsetX", static_cast<float>(c) / static_cast<float>(columnNum));
                own->SetFloat("_OffsetY", static_cast<float>(r) / static_cast<float>(rowNum));
            }
        }
    }
}

void PetTest::DrawGui() {
    if (!animator) return;
    // The bools are cleared on each call, so a button press holds its bool until the next DrawGui.
    animator->SetBool("Idle", false);
    animator->SetBool("Slidestep", false);
    animator->SetBool("Jumpstep", false);
    const char* names[] = {"Idle", "Slidestep", "Jumpstep"};
    const float ys[] = {120, 180, 240};
    for (int i = 0; i < 3; ++i) {
        // The loop goes on after a hit because the remaining buttons still have to be drawn. A
        // press on button i sets that one name to true and the other two to false.
        if (!ImmediateGui::Button(Rect(180, ys[i], 100, 50), names[i], "button")) continue;
        for (int k = 0; k < 3; ++k) animator->SetBool(names[k], k == i);
    }
}

void Reset::Update() {
    if (Keys::WentDown("r")) BuildScenes::ReloadCurrent();
}

void Move::Update() {
    // Held is true for as long as the button stays down, so the destination follows the pointer
    // during a drag.
    if (!PointerButtons::Held(0)) return;
    auto cam = Camera::main();
    auto agent = sceneObject()->FindComponent<NavigationAgent2D>();
    if (!cam || !agent) return;
    Vector3 p = Input::pointerPosition();
    Vector3 world = cam->ScreenToWorldPoint(p);
    agent->SetDestination({world.x, world.y});
}

// Arms one delayed call, which reverses the direction and then schedules the next. The due time
// grows by the interval and is not taken from the current time, so late frames don't add up: with
// a due time of 11.5 and a call at 11.52, the next delay is 13 - 11.52 = 1.48.
void MoveUpDown::Schedule() {
    _due += interval;
    std::weak_ptr<MoveUpDown> weak = std::static_pointer_cast<MoveUpDown>(shared_from_this());
    _call = Loop::CallLater(
        _due - Time::timeAsDouble(),
        [weak] {
            // The call holds a weak pointer, and the chain of calls ends here once the component
            // is gone or no longer alive.
            auto self = weak.lock();
            if (!self || !self->IsAlive()) return;
            self->ChangeDir();
            self->Schedule();
        },
        shared_from_this());
}

void MoveUpDown::Start() {
    if (!(interval > 0)) return;  // a repeat of no time would call every frame forever
    // Schedule adds the interval itself, so the first reversal comes one interval after Start.
    _due = Time::timeAsDouble();
    Schedule();
}

// With the default velocity of (0, 1) and interval of 1.5, the object travels about 1.5 units up
// and then the same way back.
void MoveUpDown::Update() {
    float dt = Time::deltaTime();
    Vector3 p = transform()->position();
    transform()->SetPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
}

void demo5::Update() {
    if (!_Target || !_Target->IsAlive()) return;
    auto t = _Target->transform();
    // The step is scaled by frame time, so the turning rate doesn't depend on the frame rate.
    t->SetRotation(t->rotation() * Quaternion::Euler(0, 0, 30 * Time::deltaTime()));
}

void AnimTest::Start() { logicAnimator = sceneObject()->FindComponent<Animator>(); }

void AnimTest::Update() {
    if (!logicAnimator) return;
    if (Keys::WentUp("d")) {
        logicAnimator->SetBool("idle", false);
        logicAnimator->SetBool("dropStart", true);
        logicAnimator->SetSpeed(0);
    }
    if (Keys::WentUp("i")) {
        logicAnimator->SetBool("dropStart", false);
        logicAnimator->SetBool("idle", true);
    }
    // Clearing release on each update makes it last one frame after the key goes up, while
    // release2 stays set.
    logicAnimator->SetBool("release", false);
    if (Keys::WentUp("r")) {
        logicAnimator->SetBool("release", true);
        logicAnimator->SetBool("release2", true);
    }
}

void TestAninator::Awake() { anim = sceneObject()->FindComponent<Animator>(); }

void TestAninator::Update() {
    if (!anim) return;
    if (Keys::WentDown("a")) {
        PlatformLog::Info("AnimatorState:hurt");
        anim->SetTrigger("hurt");
    }
    if (Keys::WentDown("w")) {
        PlatformLog::Info("AnimatorState:die");
        anim->SetTrigger("die");
    }
}

void TestAninator::SetCurrentAnimatorState(const std::shared_ptr<Animator>&, int hashName, int) {
    PlatformLog::Info("AnimatorState:" + std::to_string(hashName));
}

void TestAninator::SetCurrentAnimtorExit(const std::shared_ptr<Animator>&, int hashName, int) {
    PlatformLog::Info("AnimatorExit:" + std::to_string(hashName));
}

// ---------------------------------------------------------------- scenes

std::shared_ptr<StateMachineController> DemoScenes::DemoController() {
    auto c = std::make_shared<StateMachineController>();
    // Parameter names differ by case: PetTest drives Idle, and AnimTest drives the separate idle.
    for (const char* b : {"Idle", "Slidestep", "Jumpstep", "idle", "dropStart", "release", "release2"})
        c->parameters.push_back({b, ParameterKind::Bool});
    for (const char* t : {"hurt", "die"}) c->parameters.push_back({t, ParameterKind::Trigger});
    MachineLayer layer;
    layer.name = "Base Layer";
    for (const char* s : {"idle", "drop", "hurt", "die"}) layer.states.push_back({s, "", 1, {}});
    // AnimTest sets dropStart and idle to opposite values, so at most one of these two conditions
    // holds and the machine doesn't bounce between idle and drop. The hurt and die transitions
    // name no source state.
    layer.transitions.push_back({"idle", "drop", {{"dropStart", MachineCondition::Mode::If, 0}}});
    layer.transitions.push_back({"drop", "idle", {{"idle", MachineCondition::Mode::If, 0}}});
    layer.transitions.push_back({"", "hurt", {{"hurt", MachineCondition::Mode::If, 0}}});
    layer.transitions.push_back({"", "die", {{"die", MachineCondition::Mode::If, 0}}});
    c->layers.push_back(std::move(layer));
    return c;
}

void DemoScenes::SpriteCutterScene() {
    auto camGo = SceneObject::New("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({7.5f, 4.5f, -10});
    auto cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(10);
    // A 64 x 64 checker picture of four colours.
    auto tex = std::make_shared<Texture2D>(64, 64, TextureFormat::RGBA32, false);
    // Squares are 16 pixels wide: pixel (20, 5) gives 1 + 0, which is odd and so yellow, while
    // (20, 20) gives 1 + 1 and is blue.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            tex->SetPixel(x, y, ((x / 16 + y / 16) % 2) ? Color{0.9f, 0.8f, 0.2f, 1} : Color{0.2f, 0.4f, 0.8f, 1});
    auto go = SceneObject::New("SpriteCutter");
    auto cutter = go->AddComponent<SpriteCutter>();
    // At 8 pixels per unit the 64-pixel picture measures 8 x 8 units. The sprite and the material
    // are assigned after AddComponent, so they must be in place before Start cuts the tiles.
    cutter->Sprite = Sprite::Create(tex, Rect(0, 0, 64, 64), {0.5f, 0.5f}, 8);
    cutter->Material = std::make_shared<Engine::Material>(ShaderProgram::Register("Sprites/Tiled"));
}

void DemoScenes::AnimatorScene() {
    auto go = SceneObject::New("Pet");
    // The animator goes on first, because AnimTest and TestAninator look it up on this same
    // object; PetTest is handed it directly.
    auto animator = go->AddComponent<Animator>();
    animator->SetController(DemoController());
    go->AddComponent<PetTest>()->animator = animator;
    go->AddComponent<AnimTest>();
    go->AddComponent<TestAninator>();
    go->AddComponent<AnimatorDebug>();
}

void DemoScenes::MoversScene() {
    auto camGo = SceneObject::New("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -10});
    auto cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    auto mover = SceneObject::New("Mover");
    mover->AddComponent<NavigationAgent2D>();
    mover->AddComponent<Move>();
    auto bob = SceneObject::New("UpDown");
    bob->AddComponent<MoveUpDown>();
    auto spinner = SceneObject::New("Spinner");
    auto target = SceneObject::New("Target");
    spinner->AddComponent<demo5>()->_Target = target;
    auto keeper = SceneObject::New("Reset");
    keeper->AddComponent<Reset>();
    keeper->AddComponent<NewBehaviourScript>();
    // The spinner is left out because demo5 turns its target and not itself. These renderers get
    // no sprite, so a 1 x 1 box is set as their bounds.
    for (auto& o : {mover, bob, target}) {
        auto r = o->AddComponent<SpriteRenderer>();
        r->SetLocalBounds(Bounds({0, 0, 0}, {1, 1, 0}));
    }
}
