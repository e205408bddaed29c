/*
 * Turns a region of a texture into a tinted quad and submits it with the renderer's material. Size
 * converts the region from texture pixels to local units; Draw takes that size, works out corners
 * and texture coordinates, refills the renderer's mesh and draws it at the transform's matrix. The
 * quad is rebuilt on each Draw, so edits to the public fields show at the next one.
 */
#include "engine/gfx/SpriteRenderer.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture.h"

namespace engine {

SpriteRenderer::SpriteRenderer() {
    m_material = std::make_shared<Material>(Shader::Find("Sprites/Default"));
    m_mesh = std::make_shared<Mesh>();
}

Vector2 SpriteRenderer::Size() const {
    if (!m_texture || pixelsPerUnit <= 0)
        return {};
    const float w = textureRect.width > 0 ? textureRect.width : static_cast<float>(m_texture->Width());
    const float h = textureRect.height > 0 ? textureRect.height : static_cast<float>(m_texture->Height());
    return {w / pixelsPerUnit, h / pixelsPerUnit};
}

void SpriteRenderer::Draw(int pass) {
    if (!m_texture || !m_material)
        return;
    const Vector2 size = Size();
    const float tw = static_cast<float>(std::max(m_texture->Width(), 1));
    const float th = static_cast<float>(std::max(m_texture->Height(), 1));
    Rect r = textureRect.width > 0 ? textureRect : Rect{0, 0, tw, th};
    float u0 = r.x / tw, u1 = (r.x + r.width) / tw;
    // Texture v runs with the rows: images top-down, render targets bottom-up.
    float vTop = r.y / th, vBottom = (r.y + r.height) / th;
    // Bottom-up textures need v mirrored: rows 0 to 16 of a 64-high target give 0 and 0.25, which
    // become 1 and 0.75.
    if (!m_texture->TopRowFirst()) {
        vTop = 1 - vTop;
        vBottom = 1 - vBottom;
    }
    if (flipX)
        std::swap(u0, u1);
    if (flipY)
        std::swap(vTop, vBottom);
    // The pivot is a fraction of the size and lands on the local origin: size 2 with pivot 0.5
    // puts x from -1 to 1.
    const float x0 = -pivot.x * size.x, x1 = x0 + size.x, y0 = -pivot.y * size.y, y1 = y0 + size.y;
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    // Red goes in the lowest byte, alpha in the highest; {1, 1, 1, 0.5} packs to 0x80FFFFFF, as
    // 127.5 rounds to 128.
    const uint32_t c = b(color.r) | (b(color.g) << 8) | (b(color.b) << 16) | (b(color.a) << 24);
    m_mesh->SetData({{{x0, y0, 0}, {u0, vBottom}, c},
                     {{x0, y1, 0}, {u0, vTop}, c},
                     {{x1, y1, 0}, {u1, vTop}, c},
                     {{x1, y0, 0}, {u1, vBottom}, c}},
                    {0, 1, 2, 0, 2, 3});
    m_material->SetMainTexture(m_texture);
    Graphics::DrawMesh(*m_mesh, transform()->LocalToWorldMatrix(), *m_material, pass < 0 ? 0 : pass);
}

void SpriteRenderer::Fields(FieldArchive& a) {
    Renderer::Fields(a);
    a.Field("textureRect", textureRect);
    a.Field("pixelsPerUnit", pixelsPerUnit);
    a.Field("color", color);
    a.Field("flipX", flipX);
    a.Field("flipY", flipY);
    a.Field("pivot", pivot);
}

} // namespace engine
