#pragma once
// Meshes as data (vertices, normals, triangles) and the components that hold and draw them.
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/Renderer.h"

namespace Engine {

class Mesh final : public Object {
public:
    // More vertices than this is an error (a count from content is checked before it allocates).
    static constexpr int kMaxVertices = 1 << 22;

    Mesh() : Object("mesh") {}
    // The 10 x 10 plane in x and z, 11 x 11 vertices, facing +y.
    static std::shared_ptr<Mesh> Plane();

    int vertexCount() const { return static_cast<int>(_vertices.size()); }
    const std::vector<Vector3>& vertices() const { return _vertices; }
    const std::vector<Vector3>& normals() const { return _normals; }
    const std::vector<int>& triangles() const { return _triangles; }
    // invalid_argument above kMaxVertices. A copy reuses the mesh's storage.
    void SetVertices(std::vector<Vector3>&& v);
    void SetVertices(const std::vector<Vector3>& v);
    void SetNormals(std::vector<Vector3> n);  // as many as the vertices, or none
    // Indices must lie within the vertices and come in threes.
    void SetTriangles(std::vector<int> t);
    // Area-weighted vertex normals from the triangles.
    void ComputeNormals();
    int normalsComputeCount() const { return _recalcs; }

private:
    std::vector<Vector3> _vertices, _normals;
    std::vector<int> _triangles;
    int _recalcs = 0;
};

class MeshFilter final : public Component {
public:
    MeshFilter() = default;
    const std::shared_ptr<Mesh>& baseMesh() const { return _mesh; }
    void SetBaseMesh(std::shared_ptr<Mesh> m) { _mesh = std::move(m); _own = false; }
    // The filter's own copy, made on first use.
    std::shared_ptr<Mesh> ownMesh();

private:
    std::shared_ptr<Mesh> _mesh;
    bool _own = false;
};

class MeshRenderer final : public Renderer {
public:
    MeshRenderer() = default;
};

}  // namespace Engine
