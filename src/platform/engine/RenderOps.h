#pragma once
// Render operations as a record: blits, camera renders, GUI texture draws and temporary
// render targets. Nothing is drawn; a blit copies the source's pixels (nearest sample when
// the sizes differ) so a written target can be saved and looked at. Every operation is
// appended to RenderLog, which tests and tools read back.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Texture.h"

namespace Engine {

class Camera;

struct RenderRecord {
    enum class Kind { Blit, CameraRender, GuiDraw, PoolGet, PoolRelease, CreateTarget };
    Kind kind = Kind::Blit;
    std::shared_ptr<Texture> source;       // blit source, drawn texture
    std::shared_ptr<RenderTexture> target;  // blit or render target (null: the screen)
    std::shared_ptr<Material> material;     // blit material (null: a plain copy)
    int pass = -1;                          // -1: every pass
    PropertySet materialValues;             // the material's values at the blit
    int cullingMask = 0;                    // camera renders
    Color background;                       // camera renders
    Rect rect;                              // GUI draws
    std::string cameraName;
};

class RenderLog {
public:
    static const std::vector<RenderRecord>& records();
    static void Add(RenderRecord r);
    static void Clear();
    // Records of one kind, in order.
    static std::vector<RenderRecord> OfKind(RenderRecord::Kind kind);
};

class Blitter {
public:
    // Copies src into dst (null: the screen, which keeps no pixels).
    static void Blit(const std::shared_ptr<Texture>& src, const std::shared_ptr<RenderTexture>& dst);
    // The same through a material's pass (-1: every pass).
    static void Blit(const std::shared_ptr<Texture>& src, const std::shared_ptr<RenderTexture>& dst,
                     const std::shared_ptr<Material>& material, int pass = -1);
};

// Render targets kept for reuse: Get hands out a free one of the same size, depth and
// format or makes one; Release gives it back. Sizes are checked as textures'.
class RenderTargetPool {
public:
    static std::shared_ptr<RenderTexture> Get(int width, int height, int depth = 0,
                                              TextureFormat format = TextureFormat::ARGB32);
    static void Release(const std::shared_ptr<RenderTexture>& rt);
    static int inUse();
    static int free();
    static void ResetForTests();
};

// Components drawn in the GUI passes (after rendering, once per frame here).
class GuiBehaviour : public Behaviour {
public:
    GuiBehaviour();
    ~GuiBehaviour() override;
    virtual void DrawGui() {}
    // Draws a texture over a rect of the screen (recorded).
    static void DrawTextureInRect(Rect rect, const std::shared_ptr<Texture>& texture);
};

// A component on a camera's object that processes the rendered frame: it reads src and
// writes dst (through Blitter). Enabled effects run in component order.
class ImageEffect : public Behaviour {
public:
    virtual void ProcessFrame(const std::shared_ptr<RenderTexture>& src, const std::shared_ptr<RenderTexture>& dst) = 0;
};

class FramePresenter {
public:
    // Renders the camera into a frame target and runs its object's enabled image effects in
    // turn, the last one writing to the camera's target (null: the screen). Recorded.
    static void RenderFrame(Camera& camera);
    // Calls DrawGui on every enabled GUI behaviour active in the scene, in creation order.
    static void RunGuiPasses();
};

}  // namespace Engine

namespace Engine {
// Global shader textures by texture object (the name-only slots stay in Shader). Setting one
// also sets Shader's slot to the texture's name (empty for none).
class GlobalTextures {
public:
    static void Set(const std::string& name, std::shared_ptr<Texture> texture);
    // Null when never set or set to none.
    static std::shared_ptr<Texture> Get(const std::string& name);
    static bool WasSet(const std::string& name);
    static void Clear();
};
}  // namespace Engine
