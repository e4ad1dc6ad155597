#pragma once
// The overdraw profiler: a second camera renders what the analysed camera sees with a shader
// that counts fragments into a float texture, a compute kernel sums that texture in 32 x 32
// blocks, and the average per pixel is the overdraw ratio. `Overdraw` shows its result on a UI
// text; `OverdrawMonitor` creates itself on demand and only measures. Main thread only.
//
// The kernel writes one partial sum per thread group into at most DATA_SIZE (16384) entries,
// so a texture of more than 16384 whole blocks (beyond 4096 x 4096 pixels) is measured over
// its first 16384 blocks only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Compute.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Texture.h"
#include "platform/engine/UiControls.h"

// The shaders behind the profiler: the replacement program "Debug/OverdrawInt", whose pass
// counts the sprites and mesh triangles covering each pixel, and the compute shader
// "OverdrawParallelReduction" (in the resources folder too) with its kernel "CSMain".
class OverdrawAssets {
public:
    static constexpr const char* ReplacementShader = "Debug/OverdrawInt";
    static constexpr const char* ComputeShaderName = "OverdrawParallelReduction";
    // Adds them unless they are there.
    static void EnsureInstalled();
};

// What one measuring holds: the last frame, the interval results and their accumulators.
struct OverdrawSampling {
    static constexpr int DATA_SIZE = 16384;

    float maxOverdraw = 0;
    std::int64_t totalShadedFragments = 0;
    float overdrawRatio = 0;
    std::int64_t intervalShadedFragments = 0;
    float intervalAverageShadedFragments = 0;
    float intervalAverageOverdraw = 0;

    std::int64_t accumulatedIntervalFragments = 0;
    float accumulatedIntervalOverdraw = 0;
    std::int64_t intervalFrames = 0;
    float intervalTime = 0;

    std::vector<std::int32_t> inputData = std::vector<std::int32_t>(DATA_SIZE, 0);
    std::vector<std::int32_t> resultData = std::vector<std::int32_t>(DATA_SIZE, 0);
    std::shared_ptr<Engine::ComputeBuffer> resultBuffer;

    // accumulatedIntervalOverdraw / intervalFrames; 0 without frames.
    float accumulatedAverageOverdraw() const;
    // Adds the frame time; when it exceeds the interval (strictly) sets the interval results
    // (0 averages without frames), zeroes the accumulators and returns true.
    bool Advance(float dt, float interval);
    // The kernel steps over the texture: sums its whole 32 x 32 blocks into the buffer and adds
    // the frame. Without a whole block nothing was rendered: ratio 0, nothing accumulated.
    void MeasureFrame(Engine::ComputeShader& shader, const std::shared_ptr<Engine::RenderTexture>& texture);
    void ReleaseBuffer();
};

// Makes the overdraw camera render as the analysed camera would, with the counting shader into
// the texture, kept at the analysed camera's pixel size.
void PrepareOverdrawCamera(Engine::Camera& own, const Engine::Camera& analysed,
                           const std::shared_ptr<Engine::ShaderProgram>& shader,
                           std::shared_ptr<Engine::RenderTexture>& texture);

// Three overlapping quads under an orthographic camera tagged "MainCamera" (returned).
std::shared_ptr<Engine::Camera> BuildOverdrawDemoScene();

class Overdraw final : public Engine::Behaviour {
public:
    float sampleInterval = 1;
    bool isOpen = true;
    std::shared_ptr<Engine::UiText> resultText;
    std::shared_ptr<Engine::Camera> _cameraToAnalysis;
    std::shared_ptr<Engine::Camera> _overdrawCamera;
    std::shared_ptr<Engine::RenderTexture> _overdrawTexture;
    std::shared_ptr<Engine::ComputeShader> _computeShader;
    std::shared_ptr<Engine::ShaderProgram> _replacementShader;
    OverdrawSampling sampling;

    void setOpenClose(bool isOn);
    float maxOverdraw() const { return sampling.maxOverdraw; }
    std::int64_t totalShadedFragments() const { return sampling.totalShadedFragments; }
    float overdrawRatio() const { return sampling.overdrawRatio; }
    std::int64_t intervalShadedFragments() const { return sampling.intervalShadedFragments; }
    float intervalAverageShadedFragments() const { return sampling.intervalAverageShadedFragments; }
    float intervalAverageOverdraw() const { return sampling.intervalAverageOverdraw; }
    float accumulatedAverageOverdraw() const { return sampling.accumulatedAverageOverdraw(); }
    // "Overdraw(Cur/Max):" with the current average and the maximum, "0.00" each.
    std::string ResultText() const;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;
    // After the overdraw camera has rendered (the loop's render moment).
    void OnPostRender();

    // A scene: a camera tagged "MainCamera" over three overlapping quads and a result text,
    // with the profiler on its own camera object.
    static void BuildScene();

private:
    int _renderHook = 0;
};

// The overdraw of each pixel in colour: none black, then blue, green, yellow, red for 4 and more.
std::shared_ptr<Engine::Texture2D> HeatMap(const Engine::Texture& counts);
// The heat map of the scene's "OverdrawCamera" profiler; null without one or before it rendered.
std::shared_ptr<Engine::Texture2D> OverdrawHeatMap();

class OverdrawMonitor final : public Engine::Behaviour {
public:
    static constexpr int kHideFlags = 0x36;

    static std::shared_ptr<OverdrawMonitor> Instance();
    static void AssignCamera(const std::string& name);

    void setCameraToAnalysis(const std::string& name) { _dstCameraName = name; _dstCamera.reset(); }
    void StartMeasurement();
    void Stop();
    void SetSampleTime(float seconds) { SampleTime = seconds; }
    void ResetSampling();
    void ResetExtreemes() { sampling.maxOverdraw = 0; }

    std::int64_t TotalShadedFragments() const { return sampling.totalShadedFragments; }
    float OverdrawRatio() const { return sampling.overdrawRatio; }
    std::int64_t IntervalShadedFragments() const { return sampling.intervalShadedFragments; }
    float IntervalAverageShadedFragments() const { return sampling.intervalAverageShadedFragments; }
    float IntervalAverageOverdraw() const { return sampling.intervalAverageOverdraw; }
    float AccumulatedAverageOverdraw() const { return sampling.accumulatedAverageOverdraw(); }
    float MaxOverdraw() const { return sampling.maxOverdraw; }

    std::string _dstCameraName = "MainCamera";
    float SampleTime = 1;
    bool disabled = true;
    int objectHideFlags = 0;  // the hide flags given to its object
    std::shared_ptr<Engine::Camera> _dstCamera;
    std::shared_ptr<Engine::Camera> camera;
    std::shared_ptr<Engine::RenderTexture> _overdrawTexture;
    std::shared_ptr<Engine::ComputeShader> _computeShader;
    std::shared_ptr<Engine::ShaderProgram> _replacementShader;
    OverdrawSampling sampling;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnPostRender();

    static void ResetForTests();

private:
    void Release();
    bool FindAnalysedCamera();
    int _renderHook = 0;
};
