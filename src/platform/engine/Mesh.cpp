/*
 * Builds and checks mesh data, and gives a mesh filter its own copy on demand. Vertices go in
 * before normals and triangles, because both are checked against the current vertex count; Plane
 * and ownMesh fill a new mesh in that order.
 */
#include "platform/engine/Mesh.h"

#include <stdexcept>
#include <string>

namespace Engine {

std::shared_ptr<Mesh> Mesh::Plane() {
    auto m = std::make_shared<Mesh>();
    m->SetName("plane");
    std::vector<Vector3> v;
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 10; ++i) v.push_back({static_cast<float>(i) - 5, 0, static_cast<float>(j) - 5});
    std::vector<int> t;
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
            // One step in x adds 1 to the index, one step in z adds 11. The first cell gives
            // triangles 0, 11, 1 and 1, 11, 12, an order that makes the cross product in
            // ComputeNormals point to +y.
            int a = j * 11 + i;
            t.insert(t.end(), {a, a + 11, a + 1, a + 1, a + 11, a + 12});
        }
    m->SetVertices(std::move(v));
    m->SetTriangles(std::move(t));
    m->ComputeNormals();
    return m;
}

namespace {
void CheckVertexCount(size_t n) {
    if (n > static_cast<size_t>(Mesh::kMaxVertices))
        throw std::invalid_argument("mesh: " + std::to_string(n) + " vertices, at most " +
                                    std::to_string(Mesh::kMaxVertices));
}
}  // namespace

void Mesh::SetVertices(std::vector<Vector3>&& v) {
    CheckVertexCount(v.size());
    _vertices = std::move(v);
    // Normals stay when the count is unchanged, so after moving vertices call ComputeNormals or
    // SetNormals to refresh them.
    if (_normals.size() != _vertices.size()) _normals.clear();
}

void Mesh::SetVertices(const std::vector<Vector3>& v) {
    CheckVertexCount(v.size());
    _vertices.assign(v.begin(), v.end());
    if (_normals.size() != _vertices.size()) _normals.clear();
}

void Mesh::SetNormals(std::vector<Vector3> n) {
    if (!n.empty() && n.size() != _vertices.size())
        throw std::invalid_argument("mesh: " + std::to_string(n.size()) + " normals for " +
                                    std::to_string(_vertices.size()) + " vertices");
    _normals = std::move(n);
}

void Mesh::SetTriangles(std::vector<int> t) {
    if (t.size() % 3 != 0) throw std::invalid_argument("mesh: the triangle list is not a multiple of 3");
    // Every index is checked before the move, so a throw leaves the old triangles in place.
    for (int i : t)
        if (i < 0 || i >= vertexCount())
            throw std::out_of_range("mesh: triangle index " + std::to_string(i) + " outside the " +
                                    std::to_string(vertexCount()) + " vertices");
    _triangles = std::move(t);
}

void Mesh::ComputeNormals() {
    ++_recalcs;
    std::vector<Vector3>& n = _normals;
    n.assign(_vertices.size(), Vector3{});
    for (size_t k = 0; k + 2 < _triangles.size(); k += 3) {
        auto a = _vertices[static_cast<size_t>(_triangles[k])];
        auto b = _vertices[static_cast<size_t>(_triangles[k + 1])];
        auto c = _vertices[static_cast<size_t>(_triangles[k + 2])];
        // Left unnormalised, since its length is twice the triangle's area: perpendicular edges of
        // 3 and 4 add a vector of length 12.
        auto f = Vector3::Cross(b - a, c - a);
        for (int j = 0; j < 3; ++j) n[static_cast<size_t>(_triangles[k + j])] = n[static_cast<size_t>(_triangles[k + j])] + f;
    }
    // A vertex that no triangle uses keeps a zero normal.
    for (auto& x : n) x = x.normalized();
}

std::shared_ptr<Mesh> MeshFilter::ownMesh() {
    CheckAlive();
    // After the copy, baseMesh() returns it too, until SetBaseMesh clears _own. Without a mesh the
    // result is null.
    if (_mesh && !_own) {
        auto copy = std::make_shared<Mesh>();
        copy->SetName(_mesh->name() + " (own)");
        copy->SetVertices(_mesh->vertices());
        copy->SetNormals(_mesh->normals());
        copy->SetTriangles(_mesh->triangles());
        _mesh = std::move(copy);
        _own = true;
    }
    return _mesh;
}

}  // namespace Engine
