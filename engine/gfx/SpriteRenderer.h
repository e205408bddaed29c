// SpriteRenderer: a textured quad in the scene (PixelsPerUnit texture pixels per world
// unit), tinted, optionally flipped; its material defaults to "Sprites/Default".
//
//   auto* s = go->AddComponent<engine::SpriteRenderer>();
//   s->SetTexture(tex); s->color = {1, 1, 1, 0.5f}; s->sortingOrder = 3;
#pragma once

#include "engine/gfx/Renderer.h"

namespace engine {

class Mesh;
class Texture;

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer();

    const std::shared_ptr<Texture>& GetTexture() const { return m_texture; }
    void SetTexture(std::shared_ptr<Texture> t) { m_texture = std::move(t); }
    // Pixel rectangle of the texture to show (y = 0 at the top); empty: all of it.
    Rect textureRect{};
    float pixelsPerUnit = 100;
    Color color = Color::White();
    bool flipX = false, flipY = false;
    Vector2 pivot{0.5f, 0.5f};

    // Width and height in world units (before the transform's scale).
    Vector2 Size() const;
    void Draw(int pass = -1) override;
    void Fields(FieldArchive& archive) override;

private:
    std::shared_ptr<Texture> m_texture;
    std::shared_ptr<Mesh> m_mesh;
};

} // namespace engine
