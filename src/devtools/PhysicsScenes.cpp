/*
 * Builds small physics test scenes and holds the components that act in them. The PhysicsScenes
 * functions create cameras, boxes and bodies and attach the components, which then work from their
 * start, update and contact callbacks. ParabolaLine and LineTest compute flight paths themselves,
 * step by step, without a physics body; Shoot and TestExposion push Body2D objects; WorldTest sets
 * up and steps a Quendal world manager. Gravity belongs to PhysicsWorld2D as a whole, so a scene
 * or component that sets it does so for all its bodies.
 */
#include "devtools/PhysicsScenes.h"

#include <algorithm>
#include <cmath>

#include "fight/quendal/Physics2DWorldManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ImmediateGui.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputDevices.h"
#include "platform/engine/Layers.h"
#include "platform/engine/OverlayLines.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/StringFormat.h"
#include "platform/engine/Transform.h"
#include "platform/physics2d/BoxCollider.h"
#include "platform/physics2d/CircleCollider.h"
#include "platform/physics2d/Collider.h"

using namespace Engine;

namespace {

std::string Text(float v) { return FormatArg(v).ToString(); }
std::string Text(Vector2 v) { return "(" + FormatArg(v.x).ToString("F2") + ", " + FormatArg(v.y).ToString("F2") + ")"; }
std::string Text(Vector3 v) {
    return "(" + FormatArg(v.x).ToString("F2") + ", " + FormatArg(v.y).ToString("F2") + ", " +
           FormatArg(v.z).ToString("F2") + ")";
}

// The size counts only for an orthographic camera; a perspective scene may pass any value.
std::shared_ptr<Camera> SceneCamera(Vector3 at, bool orthographic, float size) {
    auto camGo = SceneObject::New("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition(at);
    auto cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(orthographic);
    if (orthographic) cam->SetOrthographicSize(size);
    return cam;
}

// Collider and sprite get the same size, so the drawn box is the one that collides. Without a body
// the result has a collider only, as the sensor in ShootScene does.
std::shared_ptr<SceneObject> Box(const std::string& name, Vector3 at, Vector2 size, Color color, bool body) {
    auto go = SceneObject::New(name);
    go->transform()->SetPosition(at);
    if (body) go->AddComponent<Body2D>();
    go->AddComponent<BoxCollider>()->SetSize(size);
    auto r = go->AddComponent<SpriteRenderer>();
    r->SetLocalBounds(Bounds({0, 0, 0}, {size.x, size.y, 0}));
    r->SetColor(color);
    return go;
}

}  // namespace

// ---------------------------------------------------------------- EulerVector

void EulerVector::ComputeOneEulerStep(int mass, int airFactor, int posFactor, int force, float dt) {
    // The net force is the given force less a drag that grows with speed and a pull back that
    // grows with the distance from 0. A factor of 0 switches its term off.
    float f = static_cast<float>(force) - vec * static_cast<float>(airFactor) - pos * static_cast<float>(posFactor);
    // A mass of 0 means no acceleration instead of a division by zero; the value then keeps its
    // speed.
    acc = mass == 0 ? 0.0f : f / static_cast<float>(mass);
    // Speed is updated before position, and the position uses the new speed. From rest with mass
    // 1, force -10, no drag or pull and dt 0.02, the speed becomes -0.2 and the position -0.004;
    // swapping the lines would leave the position at 0 in the first step.
    vec = vec + acc * dt;
    pos = pos + vec * dt;
}

// ---------------------------------------------------------------- ParabolaLine

void ParabolaLine::DrawLine() {
    Vector3 at = transform()->position();
    Vector2 p{at.x, at.y};
    // The launch direction is the object's turn about z, converted from degrees to radians; 45
    // gives equal speeds along x and y.
    float a = transform()->eulerAngles().z * 0.017453292f;
    Vector2 v{std::cos(a) * static_cast<float>(power), std::sin(a) * static_cast<float>(power)};
    Vector2 g{0, gravity};
    // In single precision: 1 / 0.02 is 50 steps.
    float steps = stepTime > 0 ? std::ceil(time / stepTime) : 0.0f;
    // The limits apply before the cast, because a non-finite or too large float has no valid int
    // value. A stepTime of 0 or less, or a negative time, leaves 0 steps and so just the starting
    // point.
    int n = std::isfinite(steps) ? static_cast<int>(std::clamp(steps, 0.0f, static_cast<float>(kMaxSteps))) : 0;
    positions.clear();
    for (int i = 0;; ++i) {
        positions.push_back({p.x, p.y, 0});
        // Tested after the point is stored, so n steps give n + 1 points: 50 steps make 51, start
        // and end included.
        if (i >= n) break;
        v = {v.x + g.x * stepTime, v.y + g.y * stepTime};
        p = {p.x + v.x * stepTime, p.y + v.y * stepTime};
    }
    if (auto line = sceneObject()->FindComponent<LineRenderer>()) {
        // The count is set on each call, since it changes with time and stepTime.
        line->SetPositionCount(static_cast<int>(positions.size()));
        line->SetPositions(positions);
    }
}

// ---------------------------------------------------------------- LineTest

void LineTest::Start() {
    lineRenderers = sceneObject()->FindComponentsBelow<LineRenderer>();
    // Set once only, because OnPointerDrag builds exactly kPoints positions each time.
    for (auto& r : lineRenderers) r->SetPositionCount(kPoints);
}

void LineTest::Update() {
    // The press only marks the start; dragging begins with the next frame in which the button is
    // still held.
    if (Input::GetMouseButtonDown(0)) {
        Vector3 m = Input::pointerPosition();
        startPoint = {m.x, m.y, 0};
    } else if (Input::GetMouseButton(0)) {
        OnPointerDrag();
    }
}

void LineTest::OnPointerDrag() {
    Vector3 m3 = Input::pointerPosition();
    Vector3 m{m3.x, m3.y, 0};
    float d = Vector3::Distance(startPoint, m);
    // Points from the pointer back to the start, like a slingshot: pressing at (200, 200) and
    // pulling to (100, 200) gives angle 0, a throw to the right.
    float theta = std::atan2(startPoint.y - m.y, startPoint.x - m.x);
    // Strength grows by 7.5 per pixel pulled and stops growing at kMaxDrag; a pull of 40 pixels
    // gives 300 if the cap is no lower.
    float power = std::min(d, kMaxDrag) * 0.5f * 15;
    EulerVector x(0, static_cast<float>(static_cast<int>(power * std::cos(theta))));
    EulerVector y(0, static_cast<float>(static_cast<int>(power * std::sin(theta))));
    auto cam = Camera::main();
    std::vector<Vector3> points;
    for (int i = 0; i < kPoints; ++i) {
        Vector3 screen{startPoint.x + x.pos, startPoint.y + y.pos, kDepth};
        // The path is computed in screen pixels and each point is then projected to depth kDepth.
        // Without a main camera the pixel values are used as they are.
        points.push_back(cam ? cam->ScreenToWorldPoint(screen) : screen);
        // Three steps of 0.02 lie between neighbouring points, so they are 0.06 seconds apart. The
        // point is stored before stepping, which makes the first one the start itself.
        for (int k = 0; k < 3; ++k)
            GetFlyPos(mass, x, y, wind, windFactor, airResistFactor, gravity, otherForce, 0.02f, gravityFactor);
    }
    for (auto& r : lineRenderers)
        if (r && r->IsAlive()) r->SetPositions(points);
}

void LineTest::GetFlyPos(int mMass, EulerVector& mPosX, EulerVector& mPosY, int mWind, int mWindFactor,
                         int /*mAirResistFactor*/, int mGravity, Vector2 mOtherForce, float dt,
                         int mGravityFactor) const {
    // Each force is cut to a whole number after adding, so with no wind an other force of 0.9 has
    // no effect and 2.7 counts as 2.
    int fx = static_cast<int>(static_cast<float>(mWind * mWindFactor) + mOtherForce.x);
    // Gravity is multiplied by the mass that the step divides by: mass 2, gravity -10 and factor 3
    // give a force of -60 and an acceleration of -30, the same as for mass 1. Wind is not scaled
    // this way, so heavier objects drift less.
    int fy = static_cast<int>(static_cast<float>(mMass * mGravity * mGravityFactor) + mOtherForce.y);
    mPosX.ComputeOneEulerStep(mMass, 0, 0, fx, dt);
    mPosY.ComputeOneEulerStep(mMass, 0, 0, fy, dt);
}

void LineTest::DrawGui() {
    Vector3 m = Input::pointerPosition();
    ImmediateGui::Label(Rect(10, 10, 300, 20), "当前鼠标X轴位置：" + Text(m.x));
    ImmediateGui::Label(Rect(10, 30, 300, 20), "当前鼠标Y轴位置：" + Text(m.y));
}

// ---------------------------------------------------------------- Shoot

void Shoot::Start() {
    PhysicsWorld2D::SetGravity({0, -9});
    body = sceneObject()->FindComponent<Body2D>();
}

void Shoot::FixedUpdate() {
    if (!body || !body->IsAlive()) return;
    if (Keys::AnyWentDown()) {
        // All zeros stands for "not recorded yet". The first launch stores the spot, and later
        // ones start from there again, keeping the current z.
        if (initPos == Vector3{0, 0, 0}) initPos = transform()->position();
        isMoving = true;
        transform()->SetPosition({initPos.x, initPos.y, transform()->position().z});
        // The old speed is cleared before the force, so a launch does not depend on how the last
        // one ended.
        body->SetVelocity({0, 0});
        body->ApplyForce(force);
    } else if (isMoving && touchCount == 1) {
        // In contact with exactly one other collider, the force is applied again in each fixed
        // step. In the air, or with two contacts, the ball is left to the physics world.
        body->ApplyForce(force);
        Vector2 v = body->velocity();
        PlatformLog::Info("Update 速度=" + Text(v) + ", 大小=" + Text(v.magnitude()));
    }
}

// Counts open contacts rather than keeping a flag, so that leaving one collider while still
// touching another is noticed. Begin and end calls have to come in pairs.
void Shoot::OnTouchBegin2D(const Contact2D&) { ++touchCount; }

void Shoot::OnTouchEnd2D(const Contact2D&) {
    --touchCount;
    Vector2 v = body && body->IsAlive() ? body->velocity() : Vector2{0, 0};
    PlatformLog::Info("OnCollisionExit2D 速度=" + Text(v) + ", 大小=" + Text(v.magnitude()));
}

// ---------------------------------------------------------------- TestExposion

void TestExposion::Start() {
    ResetCircleParams();
    if (auto btn = SceneObject::Find("Canvas/reset_Btn")) resetBtn = btn->FindComponent<UiButton>();
    if (resetBtn) {
        // The button's listener holds this component weakly, so a click after its destruction does
        // nothing. The button is optional; the "r" key resets as well.
        std::weak_ptr<TestExposion> self = std::static_pointer_cast<TestExposion>(shared_from_this());
        resetBtn->AddClickListener([self] {
            if (auto me = self.lock(); me && me->IsAlive()) me->OnCreate();
        });
    }
    OnCreate();
}

void TestExposion::OnCreate() {
    if (tempGo && tempGo->IsAlive()) Object::Destroy(tempGo);
    tempGo.reset();
    // Cleared before the template is tried, so if no new debris comes, OnPointerPress finds
    // nothing to blow up.
    explosion.reset();
    if (!debrisTemplate) return;
    tempGo = debrisTemplate();
    if (!tempGo) return;
    // At once, so the debris component never collects the root's own body.
    for (auto& c : tempGo->FindComponents<Collider>()) Object::DestroyNow(c);
    if (auto b = tempGo->FindComponent<Body2D>()) Object::DestroyNow(b);
    if (map && map->IsAlive()) {
        if (auto living = map->transform()->Find("Living")) tempGo->transform()->SetParent(living);
    }
    explosion = tempGo->AddComponent<Vantor::ExplosionForceModify>();
    // The pieces hang still until OnPointerPress switches their simulation on.
    for (auto& b : tempGo->FindComponentsBelow<Body2D>(false)) b->SetSimulated(false);
}

void TestExposion::Update() {
    OverlayLines::SetColor(Color{1, 0, 0, 1});
    for (size_t i = 1; i < xPoints1.size(); ++i)
        OverlayLines::DrawLine({xPoints1[i - 1], yPoints1[i - 1], 0}, {xPoints1[i], yPoints1[i], 0});
    if (Keys::WentDown("r")) OnCreate();
    if (Input::GetMouseButtonDown(0)) {
        Vector3 m = Input::pointerPosition();
        Vector3 screen{m.x, m.y, -10};
        PlatformLog::Info("mousePosition: " + Text(screen));
        // The scene's camera looks along +z from z = -10, centred on the origin: the point at
        // depth -10 mirrored through the camera lies on the plane z = 0.
        auto cam = Camera::main();
        Vector3 w = cam ? cam->ScreenToWorldPoint(screen) : screen;
        // For a target at (3, 1) on the plane, depth -10 yields (-3, -1, -20) behind the camera;
        // changing the signs of x and y gives (3, 1) back.
        vector3 = {-w.x, -w.y, 0};
        if (!useMousePos && tempGo && tempGo->IsAlive()) vector3 = tempGo->transform()->position();
        PlatformLog::Info("explosionPosition: " + Text(vector3));
        OnPointerPress();
    }
}

void TestExposion::OnPointerPress() {
    if (!tempGo || !tempGo->IsAlive() || !explosion || !explosion->IsAlive()) return;
    // The pieces are set free before the blast, as OnCreate left them unsimulated. Force and
    // radius are copied at each press, so changed values apply to the next explosion, and the
    // circle is redrawn last, around the new centre.
    for (auto& b : tempGo->FindComponentsBelow<Body2D>(true)) b->SetSimulated(true);
    explosion->force = force;
    explosion->radius = radius;
    explosion->DoExplosion(vector3);
    ResetCircleParams();
}

// The outline runs over the top from left to right, then back underneath, evenly spaced in x
// rather than in angle. With radius 2 and N 4 the upper x offsets are -2, -1, 0, 1 and the lower
// ones 2, 1, 0, -1, -2.
void TestExposion::ResetCircleParams() {
    xPoints1.clear();
    yPoints1.clear();
    float r = radius, vx = vector3.x, vy = vector3.y;
    int n = std::clamp(N, 0, kMaxN);
    if (n > 0) {
        float step = 2 * r / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            float x = step * static_cast<float>(i) - r;
            xPoints1.push_back(x + vx);
            // Rounding can bring x slightly past the radius; the floor of 0 keeps the square root
            // from yielding NaN.
            yPoints1.push_back(std::sqrt(std::max(r * r - x * x, 0.0f)) + vy);
        }
        for (int i = n; i <= 2 * n; ++i) {
            float x = r - step * static_cast<float>(i - n);
            xPoints1.push_back(x + vx);
            yPoints1.push_back(vy - std::sqrt(std::max(r * r - x * x, 0.0f)));
        }
    }
    for (int i = 0; i < 10; ++i) {
        // Ten points almost at the centre end the list, so Update also draws a line from the
        // circle's left end to its centre. With N at 0 they are all there is.
        xPoints1.push_back(vx + static_cast<float>(i) * 1e-5f);
        yPoints1.push_back(vy + static_cast<float>(i) * 1e-5f);
    }
}

// ---------------------------------------------------------------- WorldTest, TriggerTest

void WorldTest::Awake() {
    auto manager = std::make_shared<Quendal::Physics2DWorldManager>();
    manager->LockedTimeStep(Quendal::FP(0.02f));
    manager->Gravity(Quendal::QnVector2(Quendal::FP(0), Quendal::FP(-9)));
    manager->ContinuousPhysics(true);
    manager->Init();
    // Stored only after the settings and Init, so whoever loads the instance gets a manager that
    // is already set up.
    Quendal::Physics2DWorldManager::instance.store(manager);
}

void WorldTest::FixedUpdate() {
    if (auto manager = Quendal::Physics2DWorldManager::instance.load()) manager->UpdateStep();
}

void TriggerTest::OnSensorBegin2D(const Contact2D& contact) {
    PlatformLog::Info("OnTriggerEnter");
    // The contact may come without a collider; the name is then logged as empty.
    PlatformLog::Info("Collision's name is " + (contact.other ? contact.other->sceneObject()->name() : std::string()));
}

void TriggerTest::OnTouchBegin2D(const Contact2D& contact) {
    PlatformLog::Info("OnCollisionEnter");
    PlatformLog::Info("Collision's name is " + (contact.other ? contact.other->sceneObject()->name() : std::string()));
}

// ---------------------------------------------------------------- scenes

void PhysicsScenes::ParabolaScene() {
    SceneCamera({7, 3, -10}, true, 8);
    auto go = SceneObject::New("ParabolaLine");
    go->transform()->SetRotation(Quaternion::Euler(0, 0, 45));
    go->AddComponent<LineRenderer>();
    auto line = go->AddComponent<ParabolaLine>();
    line->DrawLine();
    // The rasteriser draws sprites, not lines: each point is also a small dot.
    for (size_t i = 0; i < line->positions.size(); ++i) {
        auto dot = SceneObject::New("dot");
        dot->transform()->SetParent(go->transform(), false);
        // Set after parenting and as a world position. Placed beforehand, the point would be taken
        // as local and turned by the parent's 45 degrees.
        dot->transform()->SetPosition(line->positions[i]);
        auto r = dot->AddComponent<SpriteRenderer>();
        r->SetLocalBounds(Bounds({0, 0, 0}, {0.15f, 0.15f, 0}));
        r->SetColor(Color{1, 0.9f, 0.2f, 1});
    }
}

void PhysicsScenes::LineTestScene() {
    // With the camera kDepth in front of the origin, points that LineTest projects to that depth
    // land on the plane z = 0.
    SceneCamera({0, 0, -LineTest::kDepth}, false, 5);
    auto go = SceneObject::New("LineTest");
    go->AddComponent<BoxCollider>()->SetSize({100, 100});
    go->AddComponent<LineRenderer>();
    go->AddComponent<LineTest>();
}

void PhysicsScenes::ShootScene() {
    PhysicsWorld2D::SetGravity({0, -9});
    auto floor = Box("Floor", {0, -1, 0}, {40, 1}, Color{0.4f, 0.4f, 0.4f, 1}, true);
    floor->FindComponent<Body2D>()->SetBodyType(Body2D::Kind::Static);
    // The floor's top is at -1 + 0.5 = -0.5, and so is the ball's underside at -0.25 - 0.25, so
    // the ball starts resting on it.
    auto ball = Box("Ball", {-5, -0.25f, 0}, {0.5f, 0.5f}, Color{0.9f, 0.3f, 0.2f, 1}, true);
    ball->AddComponent<Shoot>();
    auto sensor = Box("Sensor", {5, 0, 0}, {1, 2}, Color{0.2f, 0.8f, 0.3f, 0.5f}, false);
    sensor->FindComponent<BoxCollider>()->SetIsTrigger(true);
    sensor->AddComponent<TriggerTest>();
    SceneCamera({0, 0, -10}, true, 6);
}

// Eight pieces in two rows of four, 1 apart and 0.9 wide, which leaves gaps of 0.1; piece 5 sits
// at (-0.5, 0.5). The root's own body and collider are the ones OnCreate removes, while the pieces
// keep theirs.
std::shared_ptr<SceneObject> PhysicsScenes::DebrisObject() {
    auto root = SceneObject::New("Debris");
    root->AddComponent<Body2D>();
    root->AddComponent<BoxCollider>()->SetSize({4, 2});
    for (int i = 0; i < 8; ++i) {
        auto piece = Box("piece_" + std::to_string(i), {-1.5f + static_cast<float>(i % 4), i < 4 ? -0.5f : 0.5f, 0},
                         {0.9f, 0.9f}, Color{0.3f + 0.08f * static_cast<float>(i), 0.5f, 0.9f, 1}, true);
        piece->transform()->SetParent(root->transform(), true);
    }
    return root;
}

void PhysicsScenes::ExplosionScene() {
    for (const char* name : {"Crumb", "Map", "HideLayer"})
        if (Layers::LayerIndex(name) < 0)
            for (int i = 8; i < 32; ++i)
                if (Layers::LayerName(i).empty()) {
                    // A missing name takes the first free slot from 8 to 31 and the search stops
                    // there; without the break it would fill every free slot. Names already
                    // present are left alone, so the scene can be built again.
                    Layers::SetLayerName(i, name);
                    break;
                }
    PhysicsWorld2D::SetGravity({0, -9});
    auto mapGo = SceneObject::New("Map");
    auto map = mapGo->AddComponent<Vantor::MapComponent>();
    auto living = SceneObject::New("Living");
    living->transform()->SetParent(mapGo->transform(), false);
    auto floor = Box("Floor", {0, -3, 0}, {40, 1}, Color{0.4f, 0.4f, 0.4f, 1}, true);
    floor->FindComponent<Body2D>()->SetBodyType(Body2D::Kind::Static);
    auto canvas = SceneObject::New("Canvas");
    // This name and the parent "Canvas" form the path that TestExposion::Start looks up, just as
    // OnCreate looks for "Living" below the map.
    auto btn = SceneObject::New("reset_Btn");
    btn->transform()->SetParent(canvas->transform(), false);
    btn->AddComponent<UiButton>();
    auto go = SceneObject::New("TestExposion");
    go->AddComponent<CircleCollider>();
    auto test = go->AddComponent<TestExposion>();
    test->map = map;
    // Has to be in place before Start runs, because its OnCreate makes no debris without a
    // template.
    test->debrisTemplate = &DebrisObject;
    // The scene's camera: perspective at z = -10, centred on the origin.
    SceneCamera({0, 0, -10}, false, 5);
}

void PhysicsScenes::WorldTestScene() {
    auto go = SceneObject::New("WorldTest");
    go->AddComponent<WorldTest>();
    go->AddComponent<BoxTest>();
}
