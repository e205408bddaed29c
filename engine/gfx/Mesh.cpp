/*
 * Keeps a mesh's vertices and indices in CPU memory and mirrors them into a vertex array and two
 * buffers of the current GL context. The setters change only the CPU copy and note what is stale:
 * m_dirty asks for a full upload, m_ranges for a few vertex spans. Bind brings the GL side up to
 * date before a draw, creating its objects first if this context has none. ReleaseGL forgets those
 * objects and marks everything stale, so a later Bind rebuilds them from the CPU copy.
 */
#include "engine/gfx/Mesh.h"

#include "engine/gfx/GLContext.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace {
// One counter shared by all meshes; Bind adds to it for both span and full uploads.
size_t g_uploadedBytes = 0;
}

size_t Mesh::UploadedBytes() {
    return g_uploadedBytes;
}

void Mesh::ResetUploadStats() {
    g_uploadedBytes = 0;
}

Mesh::~Mesh() {
    ReleaseGL();
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
    auto m = std::make_shared<Mesh>();
    const float x = width * 0.5f, y = height * 0.5f;
    m->SetData({{{-x, -y, 0}, {0, 0}}, {{-x, y, 0}, {0, 1}}, {{x, y, 0}, {1, 1}}, {{x, -y, 0}, {1, 0}}},
               {0, 2, 1, 0, 3, 2}); // counter-clockwise as a camera looking along +z sees it
    return m;
}

void Mesh::SetVertices(const std::vector<Vector3>& positions) {
    // Resizing keeps the uv, colour and normal of the vertices that remain, since only positions
    // are overwritten below.
    m_vertices.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        m_vertices[i].position = positions[i];
    m_dirty = true;
}

void Mesh::SetTriangles(std::vector<uint32_t> indices) {
    // Indices past the vertices would read outside the buffer on the GPU.
    std::erase_if(indices, [n = m_vertices.size()](uint32_t i) { return i >= n; });
    // Leaves whole triangles only: 7 indices become 7 / 3 * 3 = 6.
    indices.resize(indices.size() / 3 * 3);
    m_indices = std::move(indices);
    m_dirty = true;
}

void Mesh::SetData(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices) {
    // Vertices go in first because SetTriangles checks the indices against m_vertices.size().
    m_vertices = std::move(vertices);
    SetTriangles(std::move(indices));
}

void Mesh::UpdateVertices(size_t first, const MeshVertex* vertices, size_t count) {
    // Comparing count with the room left avoids computing first + count, which could wrap around
    // for huge values.
    if (first > m_vertices.size() || count > m_vertices.size() - first)
        throw std::out_of_range("vertex range outside the mesh");
    // An empty write may have first equal to the vertex count, which must not be used as an index
    // below.
    if (count == 0)
        return;
    std::memcpy(&m_vertices[first], vertices, count * sizeof(MeshVertex));
    // The pending full upload will carry these vertices too, so no range is needed.
    if (m_dirty)
        return;
    // Keep the ranges sorted; touching or overlapping ones join.
    std::pair<size_t, size_t> r{first, first + count};
    // Finds the first range that may join r, then steps back if the one before reaches it. With
    // {0,4} and {10,12} stored, writing [4,10) finds {10,12}, steps back to {0,4} because 4 >= 4,
    // and the loop grows r to {0,12}, which replaces both.
    auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), r);
    if (it != m_ranges.begin() && std::prev(it)->second >= r.first)
        --it;
    auto end = it;
    while (end != m_ranges.end() && end->first <= r.second) {
        r.first = std::min(r.first, end->first);
        r.second = std::max(r.second, end->second);
        ++end;
    }
    it = m_ranges.erase(it, end);
    m_ranges.insert(it, r);
    constexpr size_t kMaxRanges = 16; // past this, one span is cheaper than many calls
    // The list is sorted, so the first begin and the last end enclose every range; unchanged
    // vertices in the gaps are sent again.
    if (m_ranges.size() > kMaxRanges)
        m_ranges = {{m_ranges.front().first, m_ranges.back().second}};
}

std::pair<Vector3, Vector3> Mesh::Bounds() const {
    if (m_vertices.empty())
        return {};
    // Starting from a real vertex rather than zero keeps the origin out of the box unless the mesh
    // reaches it.
    Vector3 lo = m_vertices[0].position, hi = lo;
    for (const auto& v : m_vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    return {lo, hi};
}

bool Mesh::Bind() {
    const uint64_t context = gl::CurrentContextId();
    if (context == 0)
        return false;
    // GL names mean nothing in another context, so the old ones are dropped without deleting them,
    // and zero capacities force new storage.
    if (m_context != context) {
        m_vao = m_vbo = m_ibo = 0;
        m_vboCapacity = m_iboCapacity = 0;
        m_context = context;
        m_dirty = true;
    }
    if (m_vao == 0) {
        glGenVertexArrays(1, &m_vao);
        glGenBuffers(1, &m_vbo);
        glGenBuffers(1, &m_ibo);
        // The vertex array records the attribute pointers and the index buffer binding, so it must
        // be bound before they are set. Later calls then need only bind it again.
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(2);
        // Normalised: a colour byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    } else {
        glBindVertexArray(m_vao);
    }
    if (!m_dirty && !m_ranges.empty()) {
        // The GL_ARRAY_BUFFER binding is not part of the vertex array, so it has to be set before
        // each upload.
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        for (const auto& [begin, end] : m_ranges) {
            const size_t bytes = (end - begin) * sizeof(MeshVertex);
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(begin * sizeof(MeshVertex)),
                            static_cast<GLsizeiptr>(bytes), &m_vertices[begin]);
            g_uploadedBytes += bytes;
        }
        m_ranges.clear();
    }
    if (m_dirty) {
        m_ranges.clear();
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        const size_t vbytes = m_vertices.size() * sizeof(MeshVertex);
        g_uploadedBytes += vbytes + m_indices.size() * sizeof(uint32_t);
        // Buffers grow but never shrink while they live: after 100 vertices, uploading 60 rewrites
        // the front of the same store, while 120 allocates a larger one.
        if (vbytes > m_vboCapacity) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), m_vertices.data(),
                         GL_DYNAMIC_DRAW);
            m_vboCapacity = vbytes;
        } else if (vbytes > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), m_vertices.data());
        }
        const size_t ibytes = m_indices.size() * sizeof(uint32_t);
        if (ibytes > m_iboCapacity) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), m_indices.data(),
                         GL_DYNAMIC_DRAW);
            m_iboCapacity = ibytes;
        } else if (ibytes > 0) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), m_indices.data());
        }
        m_dirty = false;
    }
    return true;
}

void Mesh::ReleaseGL() {
    // Deletes only in the context that made the objects; elsewhere the same numbers could name
    // something else.
    if (m_vao != 0 && m_context == gl::CurrentContextId()) {
        glDeleteVertexArrays(1, &m_vao);
        glDeleteBuffers(1, &m_vbo);
        glDeleteBuffers(1, &m_ibo);
    }
    m_vao = m_vbo = m_ibo = 0;
    m_vboCapacity = m_iboCapacity = 0;
    m_context = 0;
    m_dirty = true;
}

void Mesh::DestroySelf() {
    ReleaseGL();
    Object::DestroySelf();
}

} // namespace engine
