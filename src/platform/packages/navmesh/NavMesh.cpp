/*
 * Builds navigation mesh data with Recast and Detour, loads it, and answers route, nearest point,
 * edge and ray queries on it. FromPolygons and FromTriangles both end in MakeTile, whose bytes a
 * data asset keeps; AddData copies them into a live Detour mesh held in one process-wide registry.
 * A query first snaps its source to a polygon of one loaded mesh and then works inside that mesh
 * alone, so routes do not cross from one data instance to another. The walker caches such a
 * snapped location and checks on use that its object has not moved and that the data is still
 * loaded.
 */
#include "platform/packages/navmesh/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace Engine {

namespace {

// Bounds the polygon and corner buffers the queries keep on the stack. A route through more
// polygons than this is cut short and reported as partial.
constexpr int kMaxPolys = 256;
// The size of each query's search node pool, allocated once per added data instance.
constexpr int kMaxNodes = 4096;
// Query boxes and radii are kept finite: Detour quantises them to integers.
constexpr float kMaxExtent = 1.0e5f;
constexpr float kWallSearchRadius = 1.0e4f;

// The query points into the mesh, so it is declared after it: members are destroyed in reverse
// order, and the query goes first.
struct Loaded {
    std::shared_ptr<NavMeshData> data;
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh{nullptr, dtFreeNavMesh};
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query{nullptr, dtFreeNavMeshQuery};
};

// Ids only rise, even after RemoveAllData, so an old handle or cached location can't come to mean
// newer data. Id 0 is left free to mean no instance, or any instance in LocateAt.
struct Registry {
    std::map<int, Loaded> loaded;  // by instance id, in the order added
    int nextId = 1;
};

Registry& Reg() {
    static Registry r;
    return r;
}

// The area mask is used as Detour's include flags. This works because polygons are built with area
// 0 and flags 1, which is bit 0: mask 1 or -1 accepts them, while mask 2 accepts none.
dtQueryFilter FilterFor(int areaMask) {
    dtQueryFilter f;
    f.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu));
    f.setExcludeFlags(0);
    return f;
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }

// Turns a polygon's area into its mask bit, so area 0 gives 1. A reference the mesh no longer
// knows gives 0.
int AreaMaskOf(const dtNavMesh& mesh, dtPolyRef ref) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly))) return 0;
    return 1 << poly->getArea();
}

// The pointer leads into the map's own node: adding other data leaves it valid, removing this
// instance does not.
const Loaded* Find(int id) {
    auto it = Reg().loaded.find(id);
    return it == Reg().loaded.end() ? nullptr : &it->second;
}

// Keeps the polygon nearest to a point among those a box query touches.
class NearestQuery final : public dtPolyQuery {
public:
    // Keeps only a pointer to the point, so the caller's array must outlive the query.
    NearestQuery(const dtNavMeshQuery& q, const float* p) : _q(q), _p(p) {}
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        // Detour may deliver the polygons in several batches, so the best result is held in
        // members across calls. The strict comparison keeps the first of equally near polygons,
        // and a ref still 0 at the end means that none was found.
        for (int i = 0; i < count; ++i) {
            float closest[3];
            if (dtStatusFailed(_q.closestPointOnPoly(refs[i], _p, closest, nullptr))) continue;
            float d = dtVdistSqr(_p, closest);
            if (d < best) {
                best = d;
                ref = refs[i];
                dtVcopy(point, closest);
            }
        }
    }
    float best = FLT_MAX;
    dtPolyRef ref = 0;
    float point[3] = {0, 0, 0};

private:
    const dtNavMeshQuery& _q;
    const float* _p;
};

// The nearest polygon of one loaded mesh within the box. The box is first cut to the mesh's
// bounds: Detour walks every tile cell a box covers.
NavMesh::Location LocateIn(int id, const Loaded& l, Vector3 p, Vector3 ext, const dtQueryFilter& filter) {
    NavMesh::Location loc;
    // The cast picks the public const overload of getTile; the non-const one is private. Tile 0 is
    // enough because AddData loads each mesh from a single tile.
    const dtMeshTile* tile = static_cast<const dtNavMesh&>(*l.mesh).getTile(0);
    if (!tile || !tile->header) return loc;
    const float* bmin = tile->header->bmin;
    const float* bmax = tile->header->bmax;
    float c[3] = {p.x, p.y, p.z}, e[3] = {ext.x, ext.y, ext.z}, lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        // Example along one axis: centre 5, extent 2 and mesh bounds 0 to 6 give 3 to 6.01, so the
        // query box gets centre 4.505 and half extent 1.505. If the ends cross, the box misses the
        // mesh.
        lo[i] = std::max(c[i] - e[i], bmin[i] - 0.01f);
        hi[i] = std::min(c[i] + e[i], bmax[i] + 0.01f);
        if (lo[i] > hi[i]) return loc;
    }
    float qc[3], qe[3];
    for (int i = 0; i < 3; ++i) {
        qc[i] = (lo[i] + hi[i]) * 0.5f;
        qe[i] = (hi[i] - lo[i]) * 0.5f;
    }
    // Distances are measured from the original point, not from the centre of the cut box, which
    // may have shifted.
    NearestQuery q(*l.query, c);
    if (dtStatusFailed(l.query->queryPolygons(qc, qe, &filter, &q)) || !q.ref) return loc;
    loc.instance = id;
    loc.poly = q.ref;
    loc.point = V(q.point);
    return loc;
}

NavMesh::Location LocateAt(int onlyInstance, Vector3 p, Vector3 ext, int areaMask) {
    NavMesh::Location best;
    // Written as a negated test so that NaN extents fail too. Infinite extents pass and are cut to
    // kMaxExtent on the next line.
    if (!Finite(p) || !(ext.x >= 0 && ext.y >= 0 && ext.z >= 0)) return best;
    ext = {std::min(ext.x, kMaxExtent), std::min(ext.y, kMaxExtent), std::min(ext.z, kMaxExtent)};
    dtQueryFilter filter = FilterFor(areaMask);
    float bestDist = FLT_MAX;
    // Every loaded mesh is tried unless onlyInstance names one. When two meshes are equally near,
    // the one added first wins, since ids rise and the comparison is strict.
    for (auto& [id, l] : Reg().loaded) {
        if (onlyInstance && id != onlyInstance) continue;
        auto loc = LocateIn(id, l, p, ext, filter);
        if (!loc.poly) continue;
        float d = (loc.point - p).sqrMagnitude();
        if (d < bestDist) {
            bestDist = d;
            best = loc;
        }
    }
    return best;
}

// Detour's polygons run clockwise seen from above (+y): negative x-z area here.
bool CounterClockwise(const std::vector<Vector3>& v, const std::vector<int>& poly) {
    // Sums twice the signed area in x-z. The square (0,0), (1,0), (1,1), (0,1) gives 2, so
    // FromPolygons reverses it; doubles limit the rounding on large coordinates.
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vector3& a = v[poly[i]];
        const Vector3& b = v[poly[(i + 1) % poly.size()]];
        area += double(a.x) * b.z - double(b.x) * a.z;
    }
    return area > 0;
}

std::vector<unsigned char> MakeTile(const dtNavMeshCreateParams& params) {
    unsigned char* out = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(const_cast<dtNavMeshCreateParams*>(&params), &out, &size) || !out)
        throw std::runtime_error("navigation mesh data could not be created");
    // Copied into a vector so that the asset owns plain bytes, while Detour's buffer goes back
    // through Detour's own allocator.
    std::vector<unsigned char> tile(out, out + size);
    dtFree(out);
    return tile;
}

}  // namespace

// ---------------------------------------------------------------- data

NavMeshData::NavMeshData(Key, std::vector<unsigned char> tile) : Object("NavMeshData"), _tile(std::move(tile)) {}

std::shared_ptr<NavMeshData> NavMeshData::FromPolygons(const std::vector<Vector3>& vertices,
                                                       const std::vector<std::vector<int>>& polygons) {
    constexpr int nvp = DT_VERTS_PER_POLYGON;
    if (polygons.empty()) throw std::invalid_argument("navigation mesh: no polygon");
    // Vertex indices are stored in 16 bits and 0xffff marks an unused slot, so it must not occur
    // as an index.
    if (vertices.size() >= 0xffff) throw std::invalid_argument("navigation mesh: too many vertices");
    Vector3 bmin{FLT_MAX, FLT_MAX, FLT_MAX}, bmax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const auto& v : vertices) {
        if (!Finite(v) || std::fabs(v.x) > kMaxExtent || std::fabs(v.y) > kMaxExtent || std::fabs(v.z) > kMaxExtent)
            throw std::invalid_argument("navigation mesh: vertex out of range");
        bmin = {std::min(bmin.x, v.x), std::min(bmin.y, v.y), std::min(bmin.z, v.z)};
        bmax = {std::max(bmax.x, v.x), std::max(bmax.y, v.y), std::max(bmax.z, v.z)};
    }
    std::vector<std::vector<int>> polys;
    for (const auto& p : polygons) {
        if (p.size() < 3 || p.size() > size_t(nvp))
            throw std::invalid_argument("navigation mesh: a polygon needs 3 to 6 vertices");
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] < 0 || size_t(p[i]) >= vertices.size())
                throw std::invalid_argument("navigation mesh: vertex index out of range");
            for (size_t j = 0; j < i; ++j)
                if (p[j] == p[i]) throw std::invalid_argument("navigation mesh: repeated vertex in a polygon");
        }
        auto q = p;
        if (CounterClockwise(vertices, q)) std::reverse(q.begin(), q.end());
        polys.push_back(std::move(q));
    }
    // Padding in y gives a flat mesh some height. With all vertices at y 0 the bounds become -1 to
    // 1, ch is 0.01, and each vertex is stored as 100, which decodes to 0 again.
    bmin.y -= 1.0f;
    bmax.y += 1.0f;
    // Detour stores vertices on a 16-bit grid.
    float range = std::max(bmax.x - bmin.x, bmax.z - bmin.z);
    // Dividing by 60000 keeps the largest grid value below the 16-bit limit of 65535. A mesh 1200
    // wide gets cells of 0.02; one 100 wide gets the minimum of 0.01 and uses values up to 10000.
    // Vertices snap to this grid, so positions read back can differ slightly from the input.
    float cs = std::max(0.01f, range / 60000.0f);
    float ch = std::max(0.01f, (bmax.y - bmin.y) / 60000.0f);

    std::vector<unsigned short> qv;
    for (const auto& v : vertices) {
        qv.push_back(static_cast<unsigned short>(std::lround((v.x - bmin.x) / cs)));
        qv.push_back(static_cast<unsigned short>(std::lround((v.y - bmin.y) / ch)));
        qv.push_back(static_cast<unsigned short>(std::lround((v.z - bmin.z) / cs)));
    }
    // Neighbours through shared edges.
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges;
    // The key puts the smaller index first, so an edge walked as 1 to 2 by one polygon and 2 to 1
    // by its neighbour lands in the same entry.
    for (size_t i = 0; i < polys.size(); ++i)
        for (size_t j = 0; j < polys[i].size(); ++j) {
            int a = polys[i][j], b = polys[i][(j + 1) % polys[i].size()];
            edges[{std::min(a, b), std::max(a, b)}].push_back({int(i), int(j)});
        }
    // Each polygon takes 12 slots: six vertex indices, then six neighbours, one for the edge
    // starting at each vertex. Polygon 1 thus starts at 12 and its neighbours at 18. Slots left at
    // 0xffff mean no vertex, or an edge with nothing behind it, which queries treat as a wall.
    std::vector<unsigned short> qp(polys.size() * 2 * nvp, 0xffff);
    for (size_t i = 0; i < polys.size(); ++i)
        for (size_t j = 0; j < polys[i].size(); ++j) {
            int a = polys[i][j], b = polys[i][(j + 1) % polys[i].size()];
            qp[i * 2 * nvp + j] = static_cast<unsigned short>(a);
            for (auto [pi, pj] : edges[{std::min(a, b), std::max(a, b)}])
                if (pi != int(i)) qp[i * 2 * nvp + nvp + j] = static_cast<unsigned short>(pi);
        }
    // Flags must not be zero: Detour's filter passes a polygon only if it shares a bit with the
    // include flags. Bit 0 matches area 0, as FilterFor expects.
    std::vector<unsigned short> flags(polys.size(), 1);
    std::vector<unsigned char> areas(polys.size(), 0);

    dtNavMeshCreateParams params;
    // Zeroing leaves the detail mesh and off-mesh connections empty; Detour then triangulates each
    // polygon itself for height lookups.
    std::memset(&params, 0, sizeof(params));
    params.verts = qv.data();
    params.vertCount = int(vertices.size());
    params.polys = qp.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = int(polys.size());
    params.nvp = nvp;
    params.walkableHeight = 1.0f;
    params.walkableRadius = 0.0f;
    params.walkableClimb = 0.5f;
    params.bmin[0] = bmin.x, params.bmin[1] = bmin.y, params.bmin[2] = bmin.z;
    params.bmax[0] = bmax.x, params.bmax[1] = bmax.y, params.bmax[2] = bmax.z;
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    return std::make_shared<NavMeshData>(Key{}, MakeTile(params));
}

std::shared_ptr<NavMeshData> NavMeshData::FromTriangles(const std::vector<Vector3>& vertices,
                                                        const std::vector<int>& triangles,
                                                        const NavMeshBuildSettings& s) {
    if (triangles.empty() || triangles.size() % 3) throw std::invalid_argument("navigation mesh: bad triangle list");
    for (int i : triangles)
        if (i < 0 || size_t(i) >= vertices.size()) throw std::invalid_argument("navigation mesh: vertex index out of range");
    // Negated so that a NaN cell size is refused along with zero and negative ones; both sizes are
    // divisors below.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0)) throw std::invalid_argument("navigation mesh: bad cell size");
    std::vector<float> verts;
    for (const auto& v : vertices) {
        if (!Finite(v)) throw std::invalid_argument("navigation mesh: vertex out of range");
        verts.insert(verts.end(), {v.x, v.y, v.z});
    }
    const int nv = int(vertices.size()), nt = int(triangles.size() / 3);

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Sizes turn into whole cells, rounded to the cautious side: with cells of 0.1, a height of
    // 1.05 needs 11 cells, a climb of 0.25 allows 2 and a radius of 0.05 keeps 1 away from edges.
    // Recast needs a height of at least 3 cells.
    cfg.walkableHeight = std::max(3, int(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    // Zero turns off the splitting of long border edges. The two region areas below count cells,
    // not world units.
    cfg.maxEdgeLen = 0;
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 4;
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The product is taken in double because it can exceed an int. A grid of 6000 by 6000 passes,
    // one of 7000 by 7000 is refused before the height field is allocated.
    if (cfg.width <= 0 || cfg.height <= 0 || double(cfg.width) * cfg.height > 4.0e7)
        throw std::invalid_argument("navigation mesh: geometry too large for the cell size");

    // False switches off Recast's logging and timers.
    rcContext ctx(false);
    // These owners release the intermediate results with Recast's own functions, also when a throw
    // below leaves early.
    std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> hf(rcAllocHeightfield(), rcFreeHeightField);
    std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> chf(rcAllocCompactHeightfield(),
                                                                               rcFreeCompactHeightfield);
    std::unique_ptr<rcContourSet, void (*)(rcContourSet*)> cset(rcAllocContourSet(), rcFreeContourSet);
    std::unique_ptr<rcPolyMesh, void (*)(rcPolyMesh*)> pmesh(rcAllocPolyMesh(), rcFreePolyMesh);
    std::unique_ptr<rcPolyMeshDetail, void (*)(rcPolyMeshDetail*)> dmesh(rcAllocPolyMeshDetail(), rcFreePolyMeshDetail);
    std::vector<unsigned char> triAreas(nt, 0);
    bool ok = rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    if (ok) {
        // Marks triangles whose normal points up within the slope limit; the rest keep area 0,
        // which is unwalkable. Winding therefore matters here, unlike in FromPolygons: a floor
        // whose normals point down yields no surface.
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, triangles.data(), nt, triAreas.data());
        ok = rcRasterizeTriangles(&ctx, verts.data(), nv, triangles.data(), triAreas.data(), nt, *hf, cfg.walkableClimb);
    }
    if (ok) {
        // The order counts: this filter can make low steps walkable again, and the next two then
        // take away ledges and spaces too low for the agent.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
        // Each stage reads what the one before it built, and the chain stops at the first failure.
        // The distance field has to exist before the regions are grown from it. A radius of 0
        // skips erosion.
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) &&
             (cfg.walkableRadius == 0 || rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) &&
             rcBuildDistanceField(&ctx, *chf) &&
             rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
             rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
             rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) &&
             rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
    }
    if (!ok || pmesh->npolys == 0) throw std::runtime_error("navigation mesh: the geometry has no walkable surface");
    std::vector<unsigned short> flags(pmesh->npolys, 1);
    // Recast marks walkable polygons with area 63, which would shift past an int in AreaMaskOf.
    // Area 0 with flags 1 gives these polygons the same mask behaviour as those from FromPolygons.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->areas[i] = 0;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = flags.data();
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    // The detail mesh carries sampled surface heights, so points found on a polygon follow the
    // geometry more closely than the flat polygon would.
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    return std::make_shared<NavMeshData>(Key{}, MakeTile(params));
}

// ---------------------------------------------------------------- engine

bool NavMeshDataHandle::valid() const { return id && Find(id) != nullptr; }
void NavMeshDataHandle::Remove() { NavMesh::RemoveData(*this); }

NavMeshDataHandle NavMesh::AddData(const std::shared_ptr<NavMeshData>& data) {
    if (!data) return {};
    Loaded l;
    l.data = data;
    l.mesh.reset(dtAllocNavMesh());
    l.query.reset(dtAllocNavMeshQuery());
    if (!l.mesh || !l.query) throw std::bad_alloc();
    const auto& tile = data->tile();
    // DT_TILE_FREE_DATA makes the mesh free this buffer with dtFree, so it must come from dtAlloc.
    // Detour also writes links into it while loading, so each instance needs its own copy, and one
    // asset can be added several times.
    auto* buf = static_cast<unsigned char*>(dtAlloc(int(tile.size()), DT_ALLOC_PERM));
    if (!buf) throw std::bad_alloc();
    std::memcpy(buf, tile.data(), tile.size());
    if (dtStatusFailed(l.mesh->init(buf, int(tile.size()), DT_TILE_FREE_DATA))) {
        // Ownership passes to the mesh only when init succeeds, so a failed one leaves the buffer
        // to be freed here.
        dtFree(buf);
        throw std::runtime_error("navigation mesh data could not be loaded");
    }
    if (dtStatusFailed(l.query->init(l.mesh.get(), kMaxNodes))) throw std::runtime_error("navigation query failed");
    // Registered last, so a throw in an earlier step leaves no half-loaded instance behind.
    int id = Reg().nextId++;
    Reg().loaded.emplace(id, std::move(l));
    return {id};
}

void NavMesh::RemoveData(NavMeshDataHandle instance) { Reg().loaded.erase(instance.id); }
void NavMesh::RemoveAllData() { Reg().loaded.clear(); }

NavMesh::Location NavMesh::Locate(Vector3 p, Vector3 halfExtents, int areaMask) {
    return LocateAt(0, p, halfExtents, areaMask);
}

bool NavMesh::FindRoute(Vector3 source, Vector3 target, int areaMask, NavMeshRoute& path) {
    // Cleared first, so that each false return below leaves an empty, invalid path.
    path.ClearCorners();
    const Vector3 ext{kPathExtentXZ, kPathExtentY, kPathExtentXZ};
    auto s = LocateAt(0, source, ext, areaMask);
    if (!s.poly) return false;
    // The target is looked up only in the source's mesh, because polygon references have meaning
    // only within their own mesh. A target near other data alone gives false.
    auto e = LocateAt(s.instance, target, ext, areaMask);
    if (!e.poly) return false;
    const Loaded& l = *Find(s.instance);
    dtQueryFilter filter = FilterFor(areaMask);
    float sp[3] = {s.point.x, s.point.y, s.point.z}, ep[3] = {e.point.x, e.point.y, e.point.z};
    dtPolyRef polys[kMaxPolys];
    int n = 0;
    dtStatus st = l.query->findPath(s.poly, e.poly, sp, ep, &filter, polys, &n, kMaxPolys);
    if (dtStatusFailed(st) || n == 0) return false;
    // Detour succeeds even if it can't reach the target, ending at the nearest polygon it found.
    // Comparing the last polygon also catches a corridor cut off at kMaxPolys.
    bool partial = (st & DT_PARTIAL_RESULT) || polys[n - 1] != e.poly;
    if (partial) {
        float clamped[3];
        // The end point must lie on the last polygon reached, so the target is pulled onto it
        // before the corners are computed.
        if (dtStatusSucceed(l.query->closestPointOnPoly(polys[n - 1], ep, clamped, nullptr))) dtVcopy(ep, clamped);
    }
    float straight[kMaxPolys * 3];
    int ns = 0;
    if (dtStatusFailed(l.query->findStraightPath(sp, ep, polys, n, straight, nullptr, nullptr, &ns, kMaxPolys)) || ns == 0)
        return false;
    for (int i = 0; i < ns; ++i) path._corners.push_back(V(&straight[i * 3]));
    path._status = partial ? NavMeshRouteStatus::RoutePartial : NavMeshRouteStatus::RouteComplete;
    return true;
}

bool NavMesh::NearestPoint(Vector3 source, NavMeshPoint& hit, float maxDistance, int areaMask) {
    hit = NavMeshPoint{};
    if (!(maxDistance >= 0)) return false;
    float d = std::min(maxDistance, kMaxExtent);
    auto loc = LocateAt(0, source, {d, d, d}, areaMask);
    if (!loc.poly) return false;
    float dist = Vector3::Distance(loc.point, source);
    // The search box is a cube and reaches past the radius at its corners: with a distance of 1, a
    // point offset by 0.9 in both x and z lies in the box but is about 1.27 away, and is refused.
    if (dist > d) return false;
    hit.position = loc.point;
    hit.normal = Vector3::up();
    hit.distance = dist;
    hit.mask = AreaMaskOf(*Find(loc.instance)->mesh, loc.poly);
    hit.hit = true;
    return true;
}

bool NavMesh::NearestEdge(Vector3 source, NavMeshPoint& hit, int areaMask) {
    hit = NavMeshPoint{};
    auto s = LocateAt(0, source, {kPathExtentXZ, kPathExtentY, kPathExtentXZ}, areaMask);
    if (!s.poly) return false;
    const Loaded& l = *Find(s.instance);
    dtQueryFilter filter = FilterFor(areaMask);
    float c[3] = {s.point.x, s.point.y, s.point.z}, pos[3], normal[3];
    float dist = 0;
    // Detour returns the search radius itself when it meets no wall, so a distance that is not
    // below it counts as no edge found.
    if (dtStatusFailed(l.query->findDistanceToWall(s.poly, c, kWallSearchRadius, &filter, &dist, pos, normal)) ||
        !(dist < kWallSearchRadius))
        return false;
    hit.position = V(pos);
    hit.normal = V(normal);
    hit.distance = dist;
    hit.mask = AreaMaskOf(*l.mesh, s.poly);
    hit.hit = true;
    return true;
}

bool NavMesh::Raycast(Vector3 source, Vector3 target, NavMeshPoint& hit, int areaMask) {
    hit = NavMeshPoint{};
    auto s = LocateAt(0, source, {kPathExtentXZ, kPathExtentY, kPathExtentXZ}, areaMask);
    if (!s.poly || !Finite(target)) {
        hit.position = source;
        hit.distance = 0;
        hit.hit = true;
        return true;
    }
    const Loaded& l = *Find(s.instance);
    dtQueryFilter filter = FilterFor(areaMask);
    float sp[3] = {s.point.x, s.point.y, s.point.z}, ep[3] = {target.x, target.y, target.z}, normal[3] = {0, 0, 0};
    float t = 0;
    dtPolyRef visited[kMaxPolys];
    int nv = 0;
    // The walk starts at the snapped source point, so t and the distances below are measured from
    // there, not from the source passed in.
    dtStatus st = l.query->raycast(s.poly, sp, ep, &filter, &t, normal, visited, &nv, kMaxPolys);
    hit.mask = AreaMaskOf(*l.mesh, s.poly);
    if (dtStatusFailed(st)) {
        hit.position = s.point;
        hit.distance = 0;
        hit.hit = true;
        return true;
    }
    // Detour sets t to FLT_MAX when no wall stops the ray. The target is given back as passed,
    // without being snapped to the surface.
    if (t == FLT_MAX) {
        hit.position = target;
        hit.distance = Vector3::Distance(s.point, target);
        return false;
    }
    // Here t is the fraction walked: from (0,0,0) toward (10,0,0), a t of 0.3 gives (3,0,0) and
    // distance 3. The height is interpolated between the two ends, not read from the surface.
    hit.position = s.point + (target - s.point) * t;
    hit.normal = V(normal);
    hit.distance = Vector3::Distance(s.point, hit.position);
    hit.hit = true;
    return true;
}

NavMeshTriangulation NavMesh::MeshTriangles() {
    NavMeshTriangulation tri;
    for (auto& [id, l] : Reg().loaded) {
        const dtNavMesh& mesh = *l.mesh;
        for (int t = 0; t < mesh.getMaxTiles(); ++t) {
            const dtMeshTile* tile = mesh.getTile(t);
            if (!tile || !tile->header) continue;
            // Polygon indices count from their own tile's first vertex, so they are shifted by the
            // number of vertices already collected.
            int base = int(tri.vertices.size());
            for (int v = 0; v < tile->header->vertCount; ++v) tri.vertices.push_back(V(&tile->verts[v * 3]));
            for (int p = 0; p < tile->header->polyCount; ++p) {
                const dtPoly& poly = tile->polys[p];
                // Off-mesh connections are links rather than surfaces and have no triangles.
                if (poly.getType() != DT_POLYTYPE_GROUND) continue;
                // A fan around vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4), and each
                // triangle repeats the polygon's area.
                for (int j = 2; j < poly.vertCount; ++j) {
                    tri.indices.insert(tri.indices.end(),
                                       {base + poly.verts[0], base + poly.verts[j - 1], base + poly.verts[j]});
                    tri.areas.push_back(poly.getArea());
                }
            }
        }
    }
    return tri;
}

// ---------------------------------------------------------------- agent

void NavMeshWalker::Place(Vector3 p) const {
    _at = NavMesh::Locate(p, {kPlaceExtentXZ, kPlaceExtentY, kPlaceExtentXZ}, NavMesh::AllAreas);
    // Recorded even when the lookup found nothing, so a failed placement is not searched again on
    // each call, only after the object moves or is enabled again.
    _placedFrom = p;
}

void NavMeshWalker::Follow() const {
    if (!IsAlive() || !enabledInScene()) return;
    Vector3 p = transform()->position();
    // Placement is lazy: nothing runs when the object moves, and the next isOnMesh call picks it
    // up here. That is why the cached fields are mutable.
    if (!(p == _placedFrom)) Place(p);
}

void NavMeshWalker::OnEnable() { Place(transform()->position()); }
void NavMeshWalker::OnDisable() { _at = {}; }

bool NavMeshWalker::PlaceAt(Vector3 p) {
    CheckAlive();
    if (!enabledInScene()) return false;
    Place(p);
    if (!_at.poly) {
        _placedFrom = transform()->position();  // stays off the mesh until its object moves
        return false;
    }
    transform()->SetPosition(_at.point);
    // Matches the position just set, so Follow does not take this move for a new one and search
    // again.
    _placedFrom = _at.point;
    return true;
}

bool NavMeshWalker::isOnMesh() const {
    // Comes first so that the checks below judge the current position. The instance is then looked
    // up again because its data may have been removed since the agent was placed.
    Follow();
    if (!IsAlive() || !enabledInScene() || !_at.poly) return false;
    const Loaded* l = Find(_at.instance);
    return l && l->mesh->isValidPolyRef(_at.poly);
}

// The isOnMesh call also refreshes _at, so it has to run before the point is read.
Vector3 NavMeshWalker::nextPosition() const { return isOnMesh() ? _at.point : transform()->position(); }

bool NavMeshWalker::FindRoute(Vector3 target, NavMeshRoute& path) const {
    if (!isOnMesh()) {
        path.ClearCorners();
        return false;
    }
    // Starts from the snapped point rather than the object's position: placement reaches 2 units,
    // while the route's own lookup reaches only 0.5 sideways and 1 up or down.
    return NavMesh::FindRoute(_at.point, target, NavMesh::AllAreas, path);
}

}  // namespace Engine
