// Mesh: vertices (position, uv, colour, normal) and triangle indices, uploaded to GL when
// first drawn after a change.
//
//   engine::Mesh quad = engine::Mesh::Quad(1, 1);
//   mesh.SetVertices(positions); mesh.SetTriangles(indices);
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct MeshVertex {
    Vector3 position;
    Vector2 uv;
    uint32_t color = 0xffffffff; // RGBA8, r in the lowest byte
    Vector3 normal{0, 0, -1};
};

class Mesh : public Object {
public:
    Mesh() : Object("Mesh") {}
    ~Mesh() override;

    // A quad of the given size centred on the origin, facing -z, uv (0,0) at the bottom-left.
    static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);

    int VertexCount() const { return static_cast<int>(m_vertices.size()); }
    const std::vector<MeshVertex>& Vertices() const { return m_vertices; }
    const std::vector<uint32_t>& Indices() const { return m_indices; }
    // Positions set the vertex count; new vertices take the default uv, colour and normal.
    void SetVertices(const std::vector<Vector3>& positions);
    void SetTriangles(std::vector<uint32_t> indices);
    // Whole interleaved vertices at once (streamed geometry).
    void SetData(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);
    // Overwrites count vertices from first in place; only the ranges written since the last
    // draw are uploaded again (a few spans; many merge into one). The range must lie inside.
    void UpdateVertices(size_t first, const MeshVertex* vertices, size_t count);
    // Bytes of vertex and index data sent to GL since ResetUploadStats (all meshes).
    static size_t UploadedBytes();
    static void ResetUploadStats();
    // Axis-aligned bounds of the positions (min, max).
    std::pair<Vector3, Vector3> Bounds() const;

    // Render thread: binds the vertex array, uploading when changed. False without a device.
    bool Bind();
    void ReleaseGL();

protected:
    void DestroySelf() override;

private:
    std::vector<MeshVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    unsigned m_vao = 0, m_vbo = 0, m_ibo = 0;
    size_t m_vboCapacity = 0, m_iboCapacity = 0;
    uint64_t m_context = 0;
    bool m_dirty = true;
    // Vertex ranges [first, second) changed since the last upload (when not m_dirty),
    // sorted and apart.
    std::vector<std::pair<size_t, size_t>> m_ranges;
};

} // namespace engine
