/*
 * Holds four test drivers, each with a BuildScene that sets up what its component needs. DigDrawer
 * cuts holes in a painted texture where the pointer clicks, and ShaderDigMain blits a mask into a
 * render target and publishes it globally. UnionPoly merges two polygon colliders through Clipper
 * and shows all three as meshes. ArtEditor throws a group of pieces along a parabola from typed
 * force and angle, then puts them back. The drivers share no state with each other.
 */
#include "devtools/DigDrivers.h"

#include <cmath>
#include <stdexcept>

#include "core/helpers/JorvaneExtensions.h"
#include "fight/quendal/Utils.h"
#include "fight/quendal/tools/Triangulate.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ImmediateGui.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputDevices.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Time.h"

using namespace Engine;

// ---------------------------------------------------------------- DigDrawer

void DigDrawer::Start() {
    _sRenderer = sceneObject()->FindComponent<SpriteRenderer>();
    _texture = std::make_shared<Texture2D>(texWidth, texHeight, TextureFormat::RGBA32, false);
    // The slope is painted before the operator gets the texture. The buttons keep the same order,
    // painting first and then calling Reset on the operator.
    DrawSlope();
    _operator = std::make_unique<Vantor::DigTextureOperator>(_texture, Color(BLACK));
    // The pivot at (0, 0) puts the sprite's corner on the object's position, so texture pixels
    // count up from there.
    if (_sRenderer)
        _sRenderer->SetSprite(Sprite::Create(_texture, Rect(0, 0, static_cast<float>(texWidth), static_cast<float>(texHeight)),
                                             {0, 0}, static_cast<float>(PIXEL_PER_UNIT)));
    DebugDig();
}

void DigDrawer::DebugDig() {
    if (_operator) _operator->Dig(550, 550);
}

// Digs at the texture pixel under a screen point and returns false when there is no camera, no
// operator or no pixel there. The conversion adds no object position, so it expects the drawer to
// stand at the world origin.
bool DigDrawer::DigAtScreen(Vector2 screen) {
    auto cam = Camera::main();
    if (!cam || !_operator) return false;
    // ScreenToWorldPoint needs a distance from the camera, so the drawer's own depth is used to
    // land on its plane.
    float depth = cam->WorldToScreenPoint(transform()->position()).z;
    Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, depth});
    Vector2 pivot = _sRenderer && _sRenderer->sprite() ? _sRenderer->sprite()->pivotPixels() : Vector2{};
    // Rounding down, and not towards zero, matters just left of or below the texture: -0.3 becomes
    // -1 and is refused, where a plain cast would give pixel 0.
    float fx = std::floor(world.x * PIXEL_PER_UNIT + pivot.x), fy = std::floor(world.y * PIXEL_PER_UNIT + pivot.y);
    // The range test comes before the casts to int, and its negated form also refuses NaN.
    if (!(fx >= 0 && fx <= static_cast<float>(texWidth) && fy >= 0 && fy <= static_cast<float>(texHeight))) return false;
    _operator->Dig(static_cast<int>(fx), static_cast<int>(fy));
    return true;
}

void DigDrawer::Update() {
    if (!PointerButtons::WentDown(0)) return;
    Vector3 p = Input::pointerPosition();
    DigAtScreen({p.x, p.y});
}

void DigDrawer::DrawGui() {
    if (!_operator) return;  // its start failed
    if (ImmediateGui::Button(Rect(10, 70, 50, 30), "Reset")) {
        DrawSlope();
        _operator->Reset();
    }
    // This differs from the Reset button in that the fixed test hole is dug again after the slope
    // is restored.
    if (ImmediateGui::Button(Rect(10, 170, 50, 30), "ReDraw")) {
        DrawSlope();
        _operator->Reset();
        DebugDig();
    }
}

void DigDrawer::DrawSlope() {
    auto pixels = _texture->GetPixels();
    int w = _texture->width();
    // Pixels are stored row by row, so the index is y * w + x. The side where y is less than x is
    // white: (3, 2) is white, while (2, 2) on the diagonal is black.
    for (int y = 0; y < _texture->height(); ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = Color(y < x ? WHITE : BLACK);
    _texture->SetPixels(pixels);
    _texture->Apply();
}

void DigDrawer::DrawFlat() {
    auto pixels = _texture->GetPixels();
    int w = _texture->width(), h = _texture->height();
    // The half is an integer division, so a height of 5 makes rows 0 and 1 white and the other
    // three black.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = Color(y < h / 2 ? WHITE : BLACK);
    _texture->SetPixels(pixels);
    _texture->Apply();
}

void DigDrawer::BuildScene() {
    auto camGo = SceneObject::New("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({5, 5, -10});
    auto cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    // The size is half the view height, so from y = 5 the view runs from -0.5 to 10.5.
    cam->SetOrthographicSize(5.5f);
    auto go = SceneObject::New("DigDrawer");
    go->AddComponent<SpriteRenderer>();
    go->AddComponent<DigDrawer>();
}

// ---------------------------------------------------------------- ShaderDigMain

void ShaderDigMain::Start() {
    rtDescriptor = {width, height, 0, TextureFormat::R8};
    // The first target serves just as the blit's input and goes back to the pool at once. The
    // second is the finished mask, which this component holds until OnDestroy.
    auto source = CreateRenderTexture();
    _maskRT = BlitTexture(source, MaskTex, {0, 0});
    RenderTargetPool::Release(source);
    // Publishing the mask under a global name lets shaders read it without a reference to this
    // component.
    GlobalTextures::Set("_MaskTex", _maskRT);
}

void ShaderDigMain::OnDestroy() {
    // The mask lives as long as the scene.
    if (_maskRT) RenderTargetPool::Release(_maskRT);
    _maskRT.reset();
}

std::shared_ptr<RenderTexture> ShaderDigMain::CreateRenderTexture() {
    // Clamped addressing and point filtering: the stand-in samples the nearest pixel and clamps.
    return RenderTargetPool::Get(rtDescriptor.width, rtDescriptor.height, rtDescriptor.depth, rtDescriptor.format);
}

std::shared_ptr<RenderTexture> ShaderDigMain::BlitTexture(const std::shared_ptr<Texture>& sourceMainTex,
                                                          const std::shared_ptr<Texture>& contentTex, Vector2 offset) {
    // The checks come before this method takes a target from the pool, and the size test keeps
    // zero out of the divisions by the mask's width and height. The caller owns the returned
    // target and has to release it.
    if (!WriteMaterial) throw std::runtime_error("ShaderDigMain needs its write material");
    if (!sourceMainTex) throw std::runtime_error("ShaderDigMain needs a source texture");
    if (!contentTex || contentTex->width() <= 0 || contentTex->height() <= 0)
        throw std::runtime_error("ShaderDigMain needs a mask texture of some size");
    auto rt = CreateRenderTexture();
    auto sw = static_cast<float>(sourceMainTex->width()), sh = static_cast<float>(sourceMainTex->height());
    WriteMaterial->SetTexture("_MaskTex", contentTex);
    // The offset is given in source pixels and turned into a fraction of the source: 50 on a
    // source 500 wide becomes 0.1. The scale is source size over mask size, so that source with a
    // mask 250 wide gives 2.
    WriteMaterial->SetVector("_StartUV", {offset.x / sw, offset.y / sh, 0, 0});
    WriteMaterial->SetVector("_UVScale", {sw / static_cast<float>(contentTex->width()),
                                          sh / static_cast<float>(contentTex->height()), 0, 0});
    Blitter::Blit(sourceMainTex, rt, WriteMaterial);
    return rt;
}

void ShaderDigMain::BuildScene() {
    auto go = SceneObject::New("ShaderDigMain");
    auto dig = go->AddComponent<ShaderDigMain>();
    // The write material and the mask must both be set before Start, which throws without them.
    dig->WriteMaterial = std::make_shared<Material>(ShaderProgram::Register("Dig/WriteMask"));
    auto mask = std::make_shared<Texture2D>(250, 100, TextureFormat::R8, false);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 250; ++x) mask->SetPixel(x, y, (x - 125) * (x - 125) + (y - 50) * (y - 50) < 40 * 40 ? Color::white() : Color::black());
    dig->MaskTex = mask;
}

// ---------------------------------------------------------------- UnionPoly

ClipperLib::Paths UnionPoly::CreatePolygon(const PolygonCollider& pc) const {
    using namespace Quendal;
    // Turns the collider's paths into convex pieces in Clipper's integer coordinates. A path can
    // yield several pieces, so the result may hold more paths than the collider.
    ClipperLib::Paths out;
    Vector3 at = pc.transform()->position();
    for (int i = 0; i < pc.pathCount(); ++i) {
        Vertices verts;
        // Path points are local, so the object's position is added to bring both colliders into
        // one space. Rotation and scale are not applied.
        for (Vector2 p : pc.GetPath(i)) verts.push_back(Utils::ToQnVector2(Vector2{p.x + at.x, p.y + at.y}));
        for (auto& piece : Physics2D::Triangulate::ConvexPartition(verts, Physics2D::TriangulationAlgorithm::Bayazit,
                                                                   true, FP(0.001f))) {
            ClipperLib::Path path;
            // Clipper works on integers, so coordinates are scaled up before the cast drops the
            // rest. With a multiplier of 1000, 1.2345 would become 1234; Test divides by the same
            // multiplier on the way back.
            for (auto& q : piece)
                path.push_back({static_cast<ClipperLib::cInt>(static_cast<float>(q.x) * multiplier),
                                static_cast<ClipperLib::cInt>(static_cast<float>(q.y) * multiplier)});
            out.push_back(std::move(path));
        }
    }
    return out;
}

void UnionPoly::Test() {
    // All three colliders are needed: two as input and the third to receive the outline.
    if (!a || !b || !MyCollider2D) throw std::runtime_error("UnionPoly needs its three colliders");
    ClipperLib::Clipper clipper;
    clipper.AddPaths(CreatePolygon(*a), ClipperLib::ptClip, true);
    clipper.AddPaths(CreatePolygon(*b), ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    Vector3 at = MyCollider2D->transform()->position();
    // The path count is set first so that each SetPath below has a slot to fill. An empty solution
    // leaves the collider with no paths.
    MyCollider2D->SetPathCount(static_cast<int>(solution.size()));
    for (size_t j = 0; j < solution.size(); ++j) {
        std::vector<Vector2> points;
        // Undoes the scaling, then takes off the target's position, because its paths are local
        // while the solution is in world space. The offset is added last and shifts the result
        // away from the inputs.
        for (auto& p : solution[j])
            points.push_back({static_cast<float>(p.X) / multiplier - at.x + offset.x,
                              static_cast<float>(p.Y) / multiplier - at.y + offset.y});
        MyCollider2D->SetPath(static_cast<int>(j), std::move(points));
    }
}

void UnionPoly::BuildScene() {
    auto square = [](const std::string& name, Vector2 at) {
        auto go = SceneObject::New(name);
        go->transform()->SetPosition({at.x, at.y, 0});
        auto pc = go->AddComponent<PolygonCollider>();
        pc->SetPathCount(1);
        // Each square is 2 units wide. With centres at (0, 0) and (1, 1) they overlap in a 1 x 1
        // corner, so the union is one outline with eight corners and an area of 7.
        pc->SetPath(0, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
        return pc;
    };
    auto go = SceneObject::New("UnionPoly");
    auto u = go->AddComponent<UnionPoly>();
    u->a = square("a", {0, 0});
    u->b = square("b", {1, 1});
    u->MyCollider2D = SceneObject::New("MyCollider2D")->AddComponent<PolygonCollider>();
    // The union is computed before the meshes are made, because the third mesh is built from the
    // paths that Test writes.
    u->Test();

    auto camGo = SceneObject::New("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({5.5f, 0.5f, -10});
    auto cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(4);
    ShowPolygon(*u->a, Color{0.9f, 0.3f, 0.2f, 0.8f});
    ShowPolygon(*u->b, Color{0.2f, 0.5f, 0.9f, 0.8f});
    ShowPolygon(*u->MyCollider2D, Color{0.3f, 0.8f, 0.3f, 1});
}

// Builds a mesh from the collider's paths, split into convex pieces, and hangs it on the
// collider's own object. The points stay local for that reason: the object's transform already
// places them, and adding the position here would count it twice.
void UnionPoly::ShowPolygon(PolygonCollider& pc, Color color) {
    using namespace Quendal;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    for (int i = 0; i < pc.pathCount(); ++i) {
        Vertices verts;
        for (Vector2 p : pc.GetPath(i)) verts.push_back(Utils::ToQnVector2(p));
        for (auto& piece : Physics2D::Triangulate::ConvexPartition(verts, Physics2D::TriangulationAlgorithm::Bayazit)) {
            // Indices must refer to the shared vertex list, so the start of this piece is kept
            // before its points are added.
            int first = static_cast<int>(vertices.size());
            for (auto& q : piece) vertices.push_back({static_cast<float>(q.x), static_cast<float>(q.y), 0});
            // A convex piece can be cut as a fan from its first point. Four points starting at
            // index 8 give (8, 9, 10) and (8, 10, 11); a piece with fewer than three points gives
            // no triangle.
            for (int k = 1; k + 1 < static_cast<int>(piece.size()); ++k) triangles.insert(triangles.end(), {first, first + k, first + k + 1});
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    auto go = pc.sceneObject();
    go->AddComponent<MeshFilter>()->SetBaseMesh(mesh);
    auto material = std::make_shared<Material>(nullptr);
    material->SetColor("_Color", color);
    go->AddComponent<MeshRenderer>()->SetBaseMaterial(material);
}

// ---------------------------------------------------------------- ArtEditor

void ArtEditor::Start() {
    // Each lookup may come back empty. OnFire then reads a missing input as an empty string and
    // throws nothing if there is no bomb node.
    bombNode = transform()->Find("BombNode");
    auto find = [](const char* path) { return SceneObject::Find(path); };
    if (auto go = find("Canvas/fire_Btn")) fireBtn = go->FindComponent<UiButton>();
    if (auto go = find("Canvas/force_Input")) forceInput = go->FindComponent<UiInputField>();
    if (auto go = find("Canvas/angle_Input")) angleInput = go->FindComponent<UiInputField>();
    // The listener belongs to the button, so it holds a weak pointer to the editor and does
    // nothing once the editor is gone.
    std::weak_ptr<ArtEditor> weak = std::static_pointer_cast<ArtEditor>(shared_from_this());
    if (fireBtn)
        fireBtn->AddClickListener([weak] {
            if (auto self = weak.lock(); self && self->IsAlive()) self->OnFire();
        });
}

void ArtEditor::OnFire() {
    isFire = true;
    force = JorvaneExtensions::ToFloat(forceInput ? forceInput->text : std::string());
    angle = JorvaneExtensions::ToFloat(angleInput ? angleInput->text : std::string());
    // The factor turns degrees into radians. A force of 5 at 45 degrees gives about 3.54 both
    // across and up.
    curSpeed = {std::cos(angle * 0.017453292f) * force, std::sin(angle * 0.017453292f) * force};
    // Start positions are recorded per child at the moment of firing, and ResetPosition later puts
    // the pieces back on them. Entries from the last shot are dropped first.
    beginPosDic.clear();
    if (!bombNode) return;
    for (int i = 0; i < bombNode->childCount(); ++i) {
        auto child = bombNode->GetChild(i);
        beginPosDic[child] = child->localPosition();
    }
}

void ArtEditor::ResetPosition() {
    for (auto& entry : beginPosDic)
        if (entry.first->IsAlive()) entry.first->SetLocalPosition(entry.second);
}

void ArtEditor::Update() {
    if (!isFire) return;
    float dt = Time::deltaTime();
    curTime += dt;
    // Once the flight time is reached, the clock is cleared for the next shot and the pieces
    // return to their start in this same frame, without another step.
    if (curTime >= flyTime) {
        isFire = false;
        curTime = 0;
        ResetPosition();
        return;
    }
    // The pieces share one velocity, so they keep their formation. It is read before the loop and
    // changed after it, so each piece moves by the speed at the start of the frame.
    float vx = curSpeed.x, vy = curSpeed.y;
    for (auto& entry : beginPosDic) {
        if (!entry.first->IsAlive()) continue;
        Vector3 p = entry.first->localPosition();
        // The half-square term keeps the path on the same parabola at different frame rates. With
        // dt = 0.1 and vy = 3.54 a piece rises 0.354 - 0.049 = 0.305, and vy then drops to 2.56.
        entry.first->SetLocalPosition({p.x + vx * dt, p.y + vy * dt - 9.8f * dt * dt / 2, p.z});
    }
    curSpeed = {vx, vy - 9.8f * dt};
}

void ArtEditor::BuildScene() {
    auto camGo = SceneObject::New("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({3, 0, -10});
    auto cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(3);
    auto canvas = SceneObject::New("Canvas");
    auto control = [&canvas](const char* name) {
        auto go = SceneObject::New(name);
        // The controls must be children of Canvas, because Start finds them by paths such as
        // Canvas/fire_Btn.
        go->transform()->SetParent(canvas->transform().get(), false);
        return go;
    };
    control("fire_Btn")->AddComponent<UiButton>();
    control("force_Input")->AddComponent<UiInputField>()->text = "5";
    control("angle_Input")->AddComponent<UiInputField>()->text = "45";
    auto editor = SceneObject::New("ArtEditor");
    auto bomb = SceneObject::New("BombNode");
    bomb->transform()->SetParent(editor->transform().get(), false);
    for (int i = 0; i < 4; ++i) {
        auto piece = SceneObject::New("piece_" + std::to_string(i));
        piece->transform()->SetParent(bomb->transform().get(), false);
        // The remainder picks the column and the quotient the row, so the four pieces form a 2 x 2
        // block and piece 3 sits at (0.3, 0.3).
        piece->transform()->SetLocalPosition({0.3f * static_cast<float>(i % 2), 0.3f * static_cast<float>(i / 2), 0});
        auto r = piece->AddComponent<SpriteRenderer>();
        r->SetLocalBounds(Bounds({0, 0, 0}, {0.25f, 0.25f, 0}));
        r->SetColor(Color{0.8f, 0.4f, 0.1f, 1});
    }
    // The component is added last, when the bomb node and the controls that its Start looks up
    // already exist.
    editor->AddComponent<ArtEditor>();
}
