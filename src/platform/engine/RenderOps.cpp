/*
 * Logs render operations and does the pixel part of a blit on the CPU. RenderFrame ties the pieces
 * together: it borrows targets from the pool, has the camera render into the first, and hands each
 * effect's output to the next. GUI behaviours register themselves when constructed, for
 * RunGuiPasses to call. The log, pool, GUI list and global texture map are process-wide and used
 * without a lock.
 */
#include "platform/engine/RenderOps.h"

#include <algorithm>

#include "platform/engine/Camera.h"
#include "platform/engine/EngineInternal.h"
#include "platform/engine/Graphics.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"

namespace Engine {
namespace {
// Records beyond this are dropped from the front in halves: a long run keeps the recent
// frames, and the textures that old records hold are let go.
constexpr size_t kMaxRecords = 8192;

std::vector<RenderRecord>& Records() {
    static auto* v = new std::vector<RenderRecord>;
    return *v;
}

struct Pool {
    std::vector<std::shared_ptr<RenderTexture>> free, used;
};
Pool& ThePool() {
    static auto* p = new Pool;
    return *p;
}

// Plain pointers, which the constructor adds and the destructor removes. The list is never freed,
// so a behaviour destroyed at program exit can still take itself off.
std::vector<GuiBehaviour*>& GuiList() {
    static auto* v = new std::vector<GuiBehaviour*>;
    return *v;
}

void CopyPixels(const Texture& src, RenderTexture& dst) {
    if (&src == &dst) return;
    if (src.width() == dst.width() && src.height() == dst.height() &&
        BytesPerPixel(src.format()) == BytesPerPixel(dst.format())) {
        Graphics::CopyTexture(src, 0, 0, 0, 0, src.width(), src.height(), dst, 0, 0, 0, 0);
        return;
    }
    for (int y = 0; y < dst.height(); ++y) {
        // Integer scaling: from 2 rows to 4, y = 3 reads row 3 * 2 / 4 = 1. The result stays below
        // src.height(), and long long keeps the product from overflowing int.
        int sy = static_cast<int>(static_cast<long long>(y) * src.height() / dst.height());
        for (int x = 0; x < dst.width(); ++x) {
            int sx = static_cast<int>(static_cast<long long>(x) * src.width() / dst.width());
            dst.SetPixel(x, y, src.GetPixel(sx, sy));
        }
    }
}
}  // namespace

const std::vector<RenderRecord>& RenderLog::records() { return Records(); }

void RenderLog::Add(RenderRecord r) {
    auto& v = Records();
    // At 8192 records the oldest 4096 go, so 4097 remain after the push.
    if (v.size() >= kMaxRecords) v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(kMaxRecords / 2));
    v.push_back(std::move(r));
}

void RenderLog::Clear() { Records().clear(); }

std::vector<RenderRecord> RenderLog::OfKind(RenderRecord::Kind kind) {
    std::vector<RenderRecord> out;
    for (auto& r : Records())
        if (r.kind == kind) out.push_back(r);
    return out;
}

void Blitter::Blit(const std::shared_ptr<Texture>& src, const std::shared_ptr<RenderTexture>& dst) {
    Blit(src, dst, nullptr, -1);
}

// The record is added before the copy is decided, so a blit to the screen is logged too. Material
// and pass are only recorded; they do not change the copied pixels.
void Blitter::Blit(const std::shared_ptr<Texture>& src, const std::shared_ptr<RenderTexture>& dst,
                   const std::shared_ptr<Material>& material, int pass) {
    RenderRecord r;
    r.kind = RenderRecord::Kind::Blit;
    r.source = src;
    r.target = dst;
    r.material = material;
    r.pass = pass;
    if (material) r.materialValues = material->ValuesOnly();
    RenderLog::Add(std::move(r));
    if (src && dst && src->IsAlive() && dst->IsAlive()) CopyPixels(*src, *dst);
}

std::shared_ptr<RenderTexture> RenderTargetPool::Get(int width, int height, int depth, TextureFormat format) {
    auto& p = ThePool();
    auto it = std::find_if(p.free.begin(), p.free.end(), [&](auto& rt) {
        return rt->width() == width && rt->height() == height && rt->depth() == depth && rt->format() == format;
    });
    std::shared_ptr<RenderTexture> rt;
    // A reused target still holds its old pixels; nothing here clears it.
    if (it != p.free.end()) {
        rt = *it;
        p.free.erase(it);
    } else {
        rt = std::make_shared<RenderTexture>(width, height, depth, format);
    }
    p.used.push_back(rt);
    RenderRecord r;
    r.kind = RenderRecord::Kind::PoolGet;
    r.target = rt;
    RenderLog::Add(std::move(r));
    return rt;
}

// Matches by pointer. A second release finds nothing in used, so one target cannot enter the free
// list twice and be handed to two callers.
void RenderTargetPool::Release(const std::shared_ptr<RenderTexture>& rt) {
    auto& p = ThePool();
    auto it = std::find(p.used.begin(), p.used.end(), rt);
    if (it == p.used.end()) return;  // not from the pool, or released already
    p.used.erase(it);
    p.free.push_back(rt);
    RenderRecord r;
    r.kind = RenderRecord::Kind::PoolRelease;
    r.target = rt;
    RenderLog::Add(std::move(r));
}

int RenderTargetPool::inUse() { return static_cast<int>(ThePool().used.size()); }
int RenderTargetPool::free() { return static_cast<int>(ThePool().free.size()); }
void RenderTargetPool::ResetForTests() {
    ThePool().used.clear();
    ThePool().free.clear();
}

void GuiBehaviour::DrawTextureInRect(Rect rect, const std::shared_ptr<Texture>& texture) {
    RenderRecord r;
    r.kind = RenderRecord::Kind::GuiDraw;
    r.source = texture;
    r.rect = rect;
    RenderLog::Add(std::move(r));
}

void FramePresenter::RenderFrame(Camera& camera) {
    auto go = camera.sceneObject();
    std::vector<std::shared_ptr<ImageEffect>> effects;
    for (auto& e : go->FindComponents<ImageEffect>())
        if (e->enabledInScene()) effects.push_back(e);
    if (effects.empty()) {
        camera.Render();
        return;
    }
    auto final = camera.targetTexture();
    int w = final ? final->width() : Screen::width();
    int h = final ? final->height() : Screen::height();
    auto src = RenderTargetPool::Get(w, h, 24);
    camera.SetTargetTexture(src);
    camera.Render();
    // Put back before the effects run, so they see the camera's own target and not the pooled one.
    camera.SetTargetTexture(final);
    for (size_t i = 0; i < effects.size(); ++i) {
        bool last = i + 1 == effects.size();
        // Taken before src is released, so the two differ. With three effects and an empty pool, A
        // feeds B, B feeds A again, and A feeds the final target.
        auto dst = last ? final : RenderTargetPool::Get(w, h, 24);
        detail::Guard([&] { effects[i]->ProcessFrame(src, dst); });
        RenderTargetPool::Release(src);
        if (!last) src = dst;
    }
}

GuiBehaviour::GuiBehaviour() { GuiList().push_back(this); }

GuiBehaviour::~GuiBehaviour() { std::erase(GuiList(), this); }

void FramePresenter::RunGuiPasses() {
    if (GuiList().empty()) return;
    // Held while the passes run: one may destroy or add another.
    std::vector<std::shared_ptr<GuiBehaviour>> list;
    for (auto* g : GuiList())
        if (g->IsAlive() && g->enabledInScene())
            if (auto p = g->weak_from_this().lock()) list.push_back(std::static_pointer_cast<GuiBehaviour>(p));
    // Checked again because an earlier pass may have disabled or destroyed this one. A behaviour
    // added meanwhile waits for the next call.
    for (auto& g : list)
        if (g->IsAlive() && g->enabledInScene()) detail::Guard([&] { g->DrawGui(); });
}

}  // namespace Engine

#include <map>

#include "platform/engine/Shader.h"

namespace Engine {
namespace {
std::map<std::string, std::shared_ptr<Texture>>& Globals() {
    static auto* m = new std::map<std::string, std::shared_ptr<Texture>>;
    return *m;
}
}  // namespace

// The name is read before the move empties texture. Setting none leaves an entry holding null, so
// Get gives null while WasSet gives true.
void GlobalTextures::Set(const std::string& name, std::shared_ptr<Texture> texture) {
    Shader::SetGlobalTexture(name, texture ? texture->name() : std::string());
    Globals()[name] = std::move(texture);
}

std::shared_ptr<Texture> GlobalTextures::Get(const std::string& name) {
    auto it = Globals().find(name);
    return it == Globals().end() ? nullptr : it->second;
}

bool GlobalTextures::WasSet(const std::string& name) { return Globals().count(name) != 0; }
void GlobalTextures::Clear() { Globals().clear(); }

}  // namespace Engine
