// UIGeometry: the quads a widget draws, in the widget's local space. Four vertices per
// quad in the order bottom-left, top-left, top-right, bottom-right.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

struct UIVertex {
    Vector3 position;
    Vector2 uv;
    uint32_t color = 0xffffffff; // RGBA8, r in the lowest byte
};

inline uint32_t PackColor(Color c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

struct UIGeometry {
    std::vector<UIVertex> vertices;
    void Clear() { vertices.clear(); }
    bool Empty() const { return vertices.empty(); }
    size_t QuadCount() const { return vertices.size() / 4; }
    // A quad from (x0, y0) to (x1, y1) with texture coordinates u0,v0 .. u1,v1 (v0 at y0).
    void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                 uint32_t color) {
        vertices.push_back({{x0, y0, 0}, {u0, v0}, color});
        vertices.push_back({{x0, y1, 0}, {u0, v1}, color});
        vertices.push_back({{x1, y1, 0}, {u1, v1}, color});
        vertices.push_back({{x1, y0, 0}, {u1, v0}, color});
    }
};

} // namespace engine
