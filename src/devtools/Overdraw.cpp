/*
 * Measures how many times pixels are drawn, by rendering the analysed camera's view again with a
 * counting pass and adding the counts up in a compute kernel. While switched on, a profiler
 * component copies the analysed camera's settings and pose to its own camera in the late update;
 * its render hook draws that camera and at once measures the texture. Both components keep their
 * totals in an OverdrawSampling: Advance publishes the interval results, and the component then
 * clears the accumulators. OverdrawAssets::EnsureInstalled has to come before the shader lookups,
 * since it registers the names they use.
 */
#include "devtools/Overdraw.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/EngineInternal.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/Rasteriser.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/ReplacementPass.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

using namespace Engine;

namespace {
constexpr int kBlock = 32;

// CSMain: one thread group per 32 x 32 block of "Overdraw"; the block's fragment count goes
// to "Output" at the group's index. Groups past the buffer's end write nothing.
void SumBlock(const ComputeGroup& g) {
    Texture* tex = g.Tex("Overdraw");
    ComputeBuffer* out = g.Buffer("Output");
    if (!tex || !out) return;
    auto& words = out->words();
    // Row by row: in a dispatch of 3 x 2 groups, group (1, 1) writes word 1 * 3 + 1 = 4 and sums
    // the pixels from (32, 32) to (63, 63).
    size_t index = static_cast<size_t>(g.y) * static_cast<size_t>(g.countX) + static_cast<size_t>(g.x);
    if (index >= words.size()) return;
    const auto& px = tex->pixels();
    double sum = 0;
    int x0 = g.x * kBlock, y0 = g.y * kBlock;
    for (int y = y0; y < y0 + kBlock && y < tex->height(); ++y)
        for (int x = x0; x < x0 + kBlock && x < tex->width(); ++x)
            sum += px[static_cast<size_t>(y) * static_cast<size_t>(tex->width()) + static_cast<size_t>(x)].r;
    // The cap comes before the rounding because the word is a 32-bit integer; a larger sum would
    // not fit the cast.
    words[index] = static_cast<std::int32_t>(std::lround(std::min(sum, 2147483647.0)));
}

// Held weakly, so this reference never keeps a monitor alive; readers have to lock it and test the
// result. As a function's static it is set up on first use, whatever the order of other static
// objects.
std::weak_ptr<OverdrawMonitor>& CurrentMonitor() {
    static std::weak_ptr<OverdrawMonitor> instance;
    return instance;
}
const ResetRegistry::Join kResetJoin("OverdrawMonitor", ResetRegistry::Stage::System, &OverdrawMonitor::ResetForTests);

// A shared_ptr can still hold a component that has been destroyed, so a non-null pointer alone
// does not show that the camera can be used.
bool Alive(const std::shared_ptr<Camera>& c) { return c && c->IsAlive(); }
}  // namespace

// Each entry is looked up before it is added, so repeated calls leave existing entries in place.
// The compute shader has to be added before the resources entry, which stores what
// ComputeShader::Find returns.
void OverdrawAssets::EnsureInstalled() {
    if (!ShaderProgram::Find(ReplacementShader)) ShaderProgram::Register(ReplacementShader);
    if (!ReplacementPass::Find(ReplacementShader))
        ReplacementPass::Set(ReplacementShader, [](Camera& camera, RenderTexture* target) {
            if (target) Rasteriser::CountInto(camera, *target);
        });
    if (!ComputeShader::Find(ComputeShaderName)) ComputeShader::Add(ComputeShaderName, {{"CSMain", &SumBlock}});
    if (!Resources::Load(ComputeShaderName)) Resources::Add(ComputeShaderName, ComputeShader::Find(ComputeShaderName));
}

// ---------------------------------------------------------------- sampling

float OverdrawSampling::accumulatedAverageOverdraw() const {
    // The mean of the per-frame ratios, not total fragments over total pixels: each measured frame
    // weighs the same even if the texture changed size during the interval.
    return intervalFrames > 0 ? accumulatedIntervalOverdraw / static_cast<float>(intervalFrames) : 0.0f;
}

// Leaves the accumulators and intervalTime as they are, so on true the caller must clear the
// former and subtract the interval. With an interval of 1, a time of 0.9 and a frame of 0.25 give
// 1.15: true, and 0.15 carries over. A time of exactly 1 still returns false.
bool OverdrawSampling::Advance(float dt, float interval) {
    intervalTime += dt;
    if (!(intervalTime > interval)) return false;
    intervalShadedFragments = accumulatedIntervalFragments;
    intervalAverageShadedFragments = intervalFrames > 0 ? static_cast<float>(accumulatedIntervalFragments) /
                                                              static_cast<float>(intervalFrames)
                                                        : 0.0f;
    intervalAverageOverdraw = accumulatedAverageOverdraw();
    return true;
}

void OverdrawSampling::MeasureFrame(ComputeShader& shader, const std::shared_ptr<RenderTexture>& texture) {
    int kernel = shader.FindKernel("CSMain");
    if (!resultBuffer) resultBuffer = std::make_shared<ComputeBuffer>(static_cast<int>(resultData.size()), 4);
    // Zeroes the buffer for this frame. The kernel writes only the words of dispatched groups, so
    // after the texture shrinks, the words beyond them would otherwise still hold old sums and be
    // added below.
    resultBuffer->SetData(inputData);
    // Integer division drops partial blocks at the right and the far end of the rows: 100 x 70
    // pixels give 3 x 2 groups, which cover 96 x 64.
    int gx = texture->width() / kBlock, gy = texture->height() / kBlock;
    if (gx == 0 || gy == 0) {
        // No whole block: nothing is measured this frame.
        totalShadedFragments = 0;
        overdrawRatio = 0;
        return;
    }
    shader.SetTexture(kernel, "Overdraw", texture);
    shader.SetBuffer(kernel, "Output", resultBuffer);
    shader.Dispatch(kernel, gx, gy, 1);
    resultBuffer->GetData(resultData);
    std::int64_t sum = 0;
    for (std::int32_t v : resultData) sum += v;
    totalShadedFragments = sum;
    // Divides by the pixels of the whole blocks, not of the texture: 3 x 2 groups are 6144 pixels,
    // so 9216 fragments give 1.5.
    float ratio = static_cast<float>(sum) / static_cast<float>(gx * gy * kBlock * kBlock);
    overdrawRatio = ratio;
    accumulatedIntervalFragments += sum;
    accumulatedIntervalOverdraw += ratio;
    ++intervalFrames;
    // The maximum is that of single frames and outlasts the intervals; Advance does not touch it.
    if (ratio > maxOverdraw) maxOverdraw = ratio;
}

void OverdrawSampling::ReleaseBuffer() {
    if (resultBuffer) resultBuffer->Release();
    resultBuffer.reset();
}

void PrepareOverdrawCamera(Camera& own, const Camera& analysed, const std::shared_ptr<ShaderProgram>& shader,
                           std::shared_ptr<RenderTexture>& texture) {
    // The copy goes first so that nothing it brings over can undo the settings below. Black as the
    // background starts the red channel, which the kernel reads, at 0 for each pixel.
    own.CopyFrom(analysed);
    own.SetClearFlags(CameraClear::Solid);
    own.SetBackgroundColor(Color{0, 0, 0, 1});
    own.SetReplacementShader(shader, "");
    // Texture upkeep: one float channel at the camera's pixel size, then the analysed size.
    if (!texture) texture = std::make_shared<RenderTexture>(own.pixelWidth(), own.pixelHeight(), 24, TextureFormat::RFloat);
    // A change of size replaces the texture object, so the caller's pointer is updated through the
    // reference and the camera gets its target again on each call.
    if (texture->width() != analysed.pixelWidth() || texture->height() != analysed.pixelHeight())
        texture = std::make_shared<RenderTexture>(analysed.pixelWidth(), analysed.pixelHeight(), 24, TextureFormat::RFloat);
    own.SetTargetTexture(texture);
}

// ---------------------------------------------------------------- Overdraw

void Overdraw::setOpenClose(bool isOn) {
    isOpen = isOn;
    // The text is optional and may have been destroyed. Closing only pauses: the hook and
    // LateUpdate return early, and a half-filled interval is kept until reopening.
    if (resultText && resultText->IsAlive()) resultText->sceneObject()->SetActive(isOn);
}

// The current figure is the running average of the interval, not the last frame. Two frames with
// ratios 1 and 2 read "Overdraw(Cur/Max):1.50 / 2.00", if 2 is the highest so far.
std::string Overdraw::ResultText() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Overdraw(Cur/Max):%.2f / %.2f", static_cast<double>(accumulatedAverageOverdraw()),
                  static_cast<double>(sampling.maxOverdraw));
    return buf;
}

void Overdraw::Awake() {
    // The hook captures a weak pointer, so its registration does not keep the component alive;
    // each call locks it and checks the state afresh.
    std::weak_ptr<Overdraw> weak = std::static_pointer_cast<Overdraw>(shared_from_this());
    _renderHook = Loop::AddHook(LoopHook::Render, [weak] {
        auto self = weak.lock();
        if (!self || !self->IsAlive() || !self->enabledInScene() || !self->isOpen) return;
        if (!Alive(self->_overdrawCamera) || !self->_overdrawCamera->enabledInScene()) return;
        self->_overdrawCamera->Render();
        // Has to follow Render directly: the texture then holds the counts of this very frame.
        self->OnPostRender();
    });
}

void Overdraw::LateUpdate() {
    if (!isOpen || !Alive(_cameraToAnalysis) || !Alive(_overdrawCamera)) return;
    PrepareOverdrawCamera(*_overdrawCamera, *_cameraToAnalysis, _replacementShader, _overdrawTexture);
    auto from = _cameraToAnalysis->transform();
    // The pose goes to this component's own object, so the overdraw camera has to sit on that
    // object or below it to follow the analysed one.
    transform()->SetPosition(from->position());
    transform()->SetRotation(from->rotation());
    if (sampling.Advance(Time::deltaTime(), sampleInterval)) {
        // The text must be built before the clearing below; with intervalFrames back at 0 the
        // average would read 0.00.
        if (resultText && resultText->IsAlive()) resultText->text = ResultText();
        sampling.accumulatedIntervalFragments = 0;
        sampling.accumulatedIntervalOverdraw = 0;
        sampling.intervalFrames = 0;
        sampling.intervalTime -= sampleInterval;
    }
}

void Overdraw::OnPostRender() {
    if (!isOpen || !_computeShader || !_overdrawTexture) return;
    sampling.MeasureFrame(*_computeShader, _overdrawTexture);
}

// The hook goes first, so no render call comes in during the teardown. The camera is a separate
// component that may outlive this one, so it is made to let go of the texture.
void Overdraw::OnDestroy() {
    Loop::RemoveHook(_renderHook);
    if (Alive(_overdrawCamera)) _overdrawCamera->SetTargetTexture(nullptr);
    sampling.ReleaseBuffer();
}

// ---------------------------------------------------------------- OverdrawMonitor

std::shared_ptr<OverdrawMonitor> OverdrawMonitor::Instance() {
    auto m = CurrentMonitor().lock();
    return m && m->IsAlive() ? m : nullptr;
}

// Keeps to one monitor by destroying the previous one's whole object first. The name is set only
// after AddComponent, so it must not be needed in Awake; Start and LateUpdate look the camera up.
void OverdrawMonitor::AssignCamera(const std::string& name) {
    if (auto old = CurrentMonitor().lock(); old && old->IsAlive()) Object::Destroy(old->sceneObject());
    CurrentMonitor().reset();
    auto go = SceneObject::New("OverdrawMonitor");
    PlatformLog::Info("create OverdrawMonitor");
    auto monitor = go->AddComponent<OverdrawMonitor>();
    monitor->objectHideFlags = kHideFlags;
    CurrentMonitor() = monitor;
    monitor->_dstCameraName = name;
}

void OverdrawMonitor::ResetForTests() { CurrentMonitor().reset(); }

void OverdrawMonitor::Awake() {
    std::weak_ptr<OverdrawMonitor> weak = std::static_pointer_cast<OverdrawMonitor>(shared_from_this());
    _renderHook = Loop::AddHook(LoopHook::Render, [weak] {
        auto self = weak.lock();
        if (!self || !self->IsAlive() || !self->enabledInScene() || self->disabled) return;
        // The texture exists only once an analysed camera has been found; until then there is no
        // target to count into and the frame is skipped.
        if (!Alive(self->camera) || !self->camera->enabledInScene() || !self->_overdrawTexture) return;
        self->camera->Render();
        self->OnPostRender();
    });
}

// Searches by object name, not by tag, and only when the cached camera is gone. A camera that
// appears late or is recreated under the same name is thus picked up by a later LateUpdate.
bool OverdrawMonitor::FindAnalysedCamera() {
    if (Alive(_dstCamera)) return true;
    _dstCamera.reset();
    if (_dstCameraName.empty()) return false;
    if (auto go = SceneObject::Find(_dstCameraName)) _dstCamera = go->FindComponent<Camera>();
    return _dstCamera != nullptr;
}

void OverdrawMonitor::Start() {
    OverdrawAssets::EnsureInstalled();
    // The monitor outlives scene changes but the analysed camera may not, which is why LateUpdate
    // repeats the lookup.
    SceneObject::SurviveSceneLoads(*sceneObject());
    objectHideFlags = kHideFlags;
    FindAnalysedCamera();
    _replacementShader = ShaderProgram::Find(OverdrawAssets::ReplacementShader);
    camera = sceneObject()->FindComponent<Camera>();
    if (!camera) camera = sceneObject()->AddComponent<Camera>();
    // Without the analysed camera the copy waits for the first late update that finds it; the
    // shaders and the buffer are set up all the same.
    if (_dstCamera) {
        PrepareOverdrawCamera(*camera, *_dstCamera, _replacementShader, _overdrawTexture);
    }
    if (!sampling.resultBuffer)
        sampling.resultBuffer = std::make_shared<ComputeBuffer>(static_cast<int>(sampling.resultData.size()), 4);
    _computeShader = std::dynamic_pointer_cast<ComputeShader>(Resources::Load(OverdrawAssets::ComputeShaderName));
    // MeasureFrame uploads this array to clear the result buffer, so it has to stay all zero.
    std::fill(sampling.inputData.begin(), sampling.inputData.end(), 0);
}

void OverdrawMonitor::OnEnable() {
    PlatformLog::Info("[ overdraw monotor enable ]");
    disabled = false;
}

void OverdrawMonitor::OnDisable() {
    PlatformLog::Info("[ overdraw monotor diable ]");
    disabled = true;
    Release();
}

// Keeps the texture and the sampling figures. After enabling again, LateUpdate gives the camera
// its target back and MeasureFrame makes a new buffer.
void OverdrawMonitor::Release() {
    if (Alive(camera)) camera->SetTargetTexture(nullptr);
    sampling.ReleaseBuffer();
}

void OverdrawMonitor::LateUpdate() {
    if (disabled) return;
    if (!FindAnalysedCamera() || !Alive(camera)) return;
    PrepareOverdrawCamera(*camera, *_dstCamera, _replacementShader, _overdrawTexture);
    auto from = _dstCamera->transform();
    transform()->SetPosition(from->position());
    transform()->SetRotation(from->rotation());
    if (sampling.Advance(Time::deltaTime(), SampleTime)) {
        sampling.intervalTime -= SampleTime;
        sampling.accumulatedIntervalFragments = 0;
        sampling.accumulatedIntervalOverdraw = 0;
        sampling.intervalFrames = 0;
    }
}

void OverdrawMonitor::OnPostRender() {
    if (disabled || !_overdrawTexture || !_computeShader) return;
    sampling.MeasureFrame(*_computeShader, _overdrawTexture);
}

void OverdrawMonitor::StartMeasurement() {
    SetEnabled(true);
    if (Alive(camera)) camera->SetEnabled(true);
}

void OverdrawMonitor::Stop() {
    SetEnabled(false);
    if (Alive(camera)) camera->SetEnabled(false);
}

// Restarts the running interval only. The published interval results, the last frame's figures and
// the maximum stay; ResetExtreemes clears the maximum.
void OverdrawMonitor::ResetSampling() {
    sampling.accumulatedIntervalFragments = 0;
    sampling.accumulatedIntervalOverdraw = 0;
    sampling.intervalTime = 0;
    sampling.intervalFrames = 0;
}

void OverdrawMonitor::OnDestroy() {
    Loop::RemoveHook(_renderHook);
    Release();
}

// ---------------------------------------------------------------- scene

namespace {
std::shared_ptr<SpriteRenderer> Quad(const std::string& name, Vector3 centre, Vector2 size, Color color, int order) {
    auto go = SceneObject::New(name);
    go->transform()->SetPosition(centre);
    auto r = go->AddComponent<SpriteRenderer>();
    r->SetLocalBounds(Bounds({0, 0, 0}, {size.x, size.y, 0}));
    r->SetColor(color);
    r->SetSortingOrder(order);
    return r;
}
}  // namespace

// The quads span x from -5 to 1, -3 to 3 and -1 to 5, so the counts from left to right are 1, 2,
// 3, 2, 1 in strips two units wide, with 3 between -1 and 1.
std::shared_ptr<Camera> BuildOverdrawDemoScene() {
    auto camGo = SceneObject::New("MainCamera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -10});
    auto cam = camGo->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(5);
    // Three quads that overlap: a band of two, a band of three.
    Quad("quad_a", {-2, 0, 0}, {6, 6}, Color{0.9f, 0.2f, 0.2f, 1}, 0);
    Quad("quad_b", {0, 0, 0}, {6, 6}, Color{0.2f, 0.8f, 0.2f, 0.7f}, 1);
    Quad("quad_c", {2, 0, 0}, {6, 6}, Color{0.2f, 0.3f, 0.9f, 0.7f}, 2);
    return cam;
}

void Overdraw::BuildScene() {
    OverdrawAssets::EnsureInstalled();
    auto analysed = BuildOverdrawDemoScene();
    auto textGo = SceneObject::New("OverdrawText");
    auto text = textGo->AddComponent<UiText>();
    // OverdrawHeatMap finds the profiler by this object name. Camera and profiler share the object
    // because LateUpdate moves the profiler's own transform.
    auto go = SceneObject::New("OverdrawCamera");
    auto own = go->AddComponent<Camera>();
    auto overdraw = go->AddComponent<Overdraw>();
    overdraw->resultText = text;
    overdraw->_cameraToAnalysis = analysed;
    overdraw->_overdrawCamera = own;
    overdraw->_computeShader = ComputeShader::Find(OverdrawAssets::ComputeShaderName);
    overdraw->_replacementShader = ShaderProgram::Find(OverdrawAssets::ReplacementShader);
}

std::shared_ptr<Texture2D> HeatMap(const Texture& counts) {
    static const Color ramp[] = {{0, 0, 0, 1}, {0.1f, 0.2f, 0.9f, 1}, {0.1f, 0.8f, 0.2f, 1}, {0.95f, 0.9f, 0.1f, 1},
                                 {0.9f, 0.1f, 0.1f, 1}};
    auto out = std::make_shared<Texture2D>(counts.width(), counts.height(), TextureFormat::RGBA32, false);
    std::vector<Color> px(counts.pixels().size());
    for (size_t i = 0; i < px.size(); ++i) {
        float n = counts.pixels()[i].r;
        // Counts fall into steps without blending: 2.7 takes the colour of 2, and anything below 1
        // stays black.
        px[i] = ramp[n >= 4 ? 4 : n >= 3 ? 3 : n >= 2 ? 2 : n >= 1 ? 1 : 0];
    }
    out->SetPixels(px);
    return out;
}

std::shared_ptr<Texture2D> OverdrawHeatMap() {
    auto go = SceneObject::Find("OverdrawCamera");
    auto overdraw = go ? go->FindComponent<Overdraw>() : nullptr;
    if (!overdraw || !overdraw->_overdrawTexture) return nullptr;
    return HeatMap(*overdraw->_overdrawTexture);
}
