/*
 * Turns the masks given for a decal into geometry by two separate routes. Merge carries collider
 * paths through world space into the decal's space, SplitPath cuts them into convex pieces, and
 * Union joins these into the paths written to the decal's collider. The other route gathers mask
 * triangles in static buffers through AppendMask until CreateMesh turns them into one mesh and
 * empties them. Because the buffers are shared, one decal's appends must be finished with
 * CreateMesh before another's begin, or their triangles end up in the same mesh.
 */
#include "battlefield/decal/DecalBuilder.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <polyclipping/clipper.hpp>

#include "battlefield/clipping/ClipperHelper.h"
#include "battlefield/decal/Decal.h"
#include "battlefield/decal/DecalMask.h"
#include "fight/quendal/tools/Triangulate.h"
#include "platform/engine/PlatformLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics2d/PolygonCollider.h"

std::vector<Engine::Vector3> DecalBuilder::bufVertices;
std::vector<Engine::Vector3> DecalBuilder::bufNormals;
std::vector<Engine::Vector2> DecalBuilder::bufTexCoords;
std::vector<int> DecalBuilder::bufIndices;

namespace {

using Quendal::Physics2D::Triangulate;
using Quendal::Physics2D::TriangulationAlgorithm;
using Quendal::Vertices;

// Signed area by the shoelace sum, positive for a counter-clockwise path. The corners (0,0),
// (1,0), (1,1), (0,1) add up to 2, halved to 1.
double Area(const DecalBuilder::Path& p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % n];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return a / 2;
}

// The convex pieces of one path; logs when they cover visibly less than the path.
void SplitPath(const DecalBuilder::Path& path, const std::string& maskName, std::vector<DecalBuilder::Path>& pieces) {
    if (path.size() < 3) return;
    Vertices vs;
    vs.reserve(path.size());
    for (auto& p : path) vs.emplace_back(Quendal::FP(p.x), Quendal::FP(p.y));
    double covered = 0;
    for (auto& piece : Triangulate::ConvexPartition(vs, TriangulationAlgorithm::Bayazit, true, Quendal::FP(0.001f))) {
        DecalBuilder::Path out;
        out.reserve(piece.size());
        for (auto& q : piece) out.push_back({q.x.AsFloat(), q.y.AsFloat()});
        covered += std::fabs(Area(out));
        pieces.push_back(std::move(out));
    }
    // The area the path encloses under the even-odd rule (a crossing path encloses both lobes).
    ClipperLib::Path ip;
    // A scale for the area check alone, apart from the clipping helper's multiplier: a unit square
    // becomes 1024 by 1024, and dividing by m * m below brings 1048576 back to 1.
    const double m = 1024.0;
    for (auto& p : path) {
        // Up to 1e12 the scaled value, about 1e15, fits Clipper's 64-bit integers. Beyond that, or
        // for a non-finite point, the check is skipped, but the pieces already added stay.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e12f || std::fabs(p.y) > 1e12f) return;
        ip.push_back({static_cast<ClipperLib::cInt>(p.x * m), static_cast<ClipperLib::cInt>(p.y * m)});
    }
    ClipperLib::Paths simple;
    ClipperLib::SimplifyPolygon(ip, simple, ClipperLib::pftEvenOdd);
    double whole = 0;
    for (auto& sp : simple) whole += std::fabs(ClipperLib::Area(sp));
    whole /= m * m;
    // Written as a negated >= so that a NaN area also warns. With a whole of 2, a cover under
    // about 1.98 is reported; the pieces are used regardless.
    if (!(covered >= whole * 0.99 - 1e-9))  // a partition rounds off a little
        Engine::PlatformLog::Warning("Decal: a path of the mask \"" + maskName + "\" lost " +
                                     std::to_string(whole - covered) + " of its area " + std::to_string(whole) +
                                     " in the convex partition");
}

}  // namespace

std::vector<DecalBuilder::Path> DecalBuilder::Union(const std::vector<Path>& pieces) {
    // Read once, so points are scaled up and back by the same value even if the multiplier changes
    // meanwhile.
    const float m = ClipperHelper::multiplier.load();
    ClipperLib::Paths result;
    ClipperLib::Clipper clipper;
    // The result so far is the subject and the new piece the clip. Put together in one even-odd
    // set, two overlapping pieces would cancel out where they overlap.
    for (auto& piece : pieces) {
        ClipperLib::Path ip;
        ip.reserve(piece.size());
        for (auto& p : piece) {
            float x = p.x * m, y = p.y * m;
            // Converting a non-finite or outsized float to an integer is undefined in C++, so such
            // a point ends the union here.
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= 4.6e18f || std::fabs(y) >= 4.6e18f)
                throw std::invalid_argument("Decal: a mask point does not fit the clipping scale");
            // The cast drops the fraction: at a multiplier of 1000, 1.2345 becomes 1234 and
            // returns as 1.234.
            ip.push_back({static_cast<ClipperLib::cInt>(x), static_cast<ClipperLib::cInt>(y)});
        }
        // The clipper is reused and keeps its paths between runs, so the previous round's input
        // has to go.
        clipper.Clear();
        clipper.AddPaths(result, ClipperLib::ptSubject, true);
        clipper.AddPath(ip, ClipperLib::ptClip, true);
        ClipperLib::Paths next;
        if (!clipper.Execute(ClipperLib::ctUnion, next, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
            throw std::runtime_error("Decal: the union of the mask pieces failed");
        result.swap(next);
    }
    std::vector<Path> out;
    out.reserve(result.size());
    for (auto& ip : result) {
        Path p;
        p.reserve(ip.size());
        for (auto& q : ip) p.push_back({static_cast<float>(q.X) / m, static_cast<float>(q.Y) / m});
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<DecalBuilder::Path> DecalBuilder::Merge(Decal& decal, const std::vector<std::shared_ptr<DecalMask>>& masks) {
    auto decalTransform = decal.transform();
    std::vector<Path> pieces;
    for (auto& mask : masks) {
        if (!mask || !mask->IsAlive()) continue;  // destroyed before its contact ended
        auto obj = mask->sceneObject();
        for (auto& col : obj->FindComponentsBelow<Engine::PolygonCollider>(false)) {
            if (!col->enabled()) continue;
            auto colTransform = col->transform();
            // Path points are relative to the collider's offset, so it is added before the
            // transform is applied.
            Engine::Vector2 off = col->offset();
            for (int i = 0; i < col->pathCount(); ++i) {
                Path local;
                for (auto& p : col->GetPath(i)) {
                    auto w = colTransform->TransformPoint({p.x + off.x, p.y + off.y, 0});
                    auto d = decalTransform->InverseTransformPoint(w);
                    local.push_back({d.x, d.y});
                }
                // Paths are split one by one, so a path drawn inside another is united with it and
                // cuts no hole.
                SplitPath(local, obj->name(), pieces);
            }
        }
    }
    // Union may throw; the collider is written after it, so a failed merge leaves the old outline
    // in place.
    auto result = Union(pieces);
    if (auto poly = std::dynamic_pointer_cast<Engine::PolygonCollider>(decal.collider2d())) {
        // The count comes first so that the indices set below exist. Without pieces it becomes 0
        // and the collider loses its paths.
        poly->SetPathCount(static_cast<int>(result.size()));
        for (size_t i = 0; i < result.size(); ++i) poly->SetPath(static_cast<int>(i), result[i]);
    }
    return result;
}

bool DecalBuilder::AppendMask(const Decal& decal, const DecalMask& mask) {
    auto tex = decal.sprite ? decal.sprite->texture() : nullptr;
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return false;
    const auto& vs = mask.vertices;
    const auto& tris = mask.triangles;
    // The checks come before the first push, so a rejected mask leaves the buffers as they were.
    if (tris.size() % 3 != 0) throw std::invalid_argument("DecalBuilder: the mask's triangles do not come in threes");
    for (int i : tris)
        if (i < 0 || static_cast<size_t>(i) >= vs.size())
            throw std::invalid_argument("DecalBuilder: a mask triangle index lies outside its vertices");
    if (bufVertices.size() + vs.size() > static_cast<size_t>(Engine::Mesh::kMaxVertices))
        throw std::invalid_argument("DecalBuilder: too many vertices for one mesh");
    const Engine::Rect r = decal.sprite->uvRect();
    const float uMin = r.xMin(), uMax = r.xMax(), vMin = r.yMin(), vMax = r.yMax();
    const float tw = static_cast<float>(tex->width()) * 0.01f, th = static_cast<float>(tex->height()) * 0.01f;
    auto maskT = mask.transform();
    auto decalT = decal.transform();
    // Taken before the points are added: with 4 vertices buffered, the mask's index 2 becomes 6.
    const int base = static_cast<int>(bufVertices.size());
    for (auto& p : vs) {
        auto d = decalT->InverseTransformPoint(maskT->TransformPoint({p.x, p.y, 0}));
        bufVertices.push_back(d);
        // The decal's origin maps to the middle of the sprite's rectangle. With u from 0 to 1 and
        // a texture 200 pixels wide, tw is 2, so d.x = 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Points
        // beyond the sprite are not clamped.
        bufTexCoords.push_back({uMin + (uMax - uMin) / 2 + (uMax - uMin) / tw * d.x,
                                vMin + (vMax - vMin) / 2 + (vMax - vMin) / th * d.y});
    }
    for (int i : tris) bufIndices.push_back(base + i);
    return true;
}

std::shared_ptr<Engine::Mesh> DecalBuilder::CreateMesh(std::shared_ptr<Engine::Mesh> mesh) {
    // The destructor empties the buffers on each way out, exceptions included, after the mesh has
    // been filled.
    struct Empty {
        ~Empty() {
            bufVertices.clear();
            bufNormals.clear();
            bufTexCoords.clear();
            bufIndices.clear();
        }
    } empty;
    if (bufIndices.empty()) return nullptr;
    if (!mesh) mesh = std::make_shared<Engine::Mesh>();
    // Old triangles go first, so that they do not point past the end of a shorter vertex list.
    mesh->SetTriangles({});
    mesh->SetUV({});
    mesh->SetColors({});
    mesh->SetNormals({});
    mesh->SetVertices(bufVertices);
    if (bufTexCoords.size() == bufVertices.size()) mesh->SetUV(bufTexCoords);
    mesh->SetTriangles(bufIndices);
    mesh->ComputeNormals();
    return mesh;
}
