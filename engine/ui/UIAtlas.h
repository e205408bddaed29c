// UIAtlas: one texture holding many sprites, each a named pixel rectangle with an
// optional nine-slice border. Sprites of one atlas batch into one draw call.
//
//   auto atlas = std::make_shared<engine::UIAtlas>(texture);
//   atlas->AddSprite({"button_bg", 0, 0, 64, 32, 8, 8, 8, 8});
#pragma once

#include "engine/gfx/Texture.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Material;

struct UISpriteData {
    std::string name;
    // Pixel rectangle in the atlas texture, y = 0 at the top row.
    int x = 0, y = 0, width = 0, height = 0;
    int borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;
    bool HasBorder() const { return borderLeft || borderRight || borderTop || borderBottom; }
};

class UIAtlas {
public:
    UIAtlas() = default;
    explicit UIAtlas(std::shared_ptr<Texture> texture) : m_texture(std::move(texture)) {}

    const std::shared_ptr<Texture>& GetTexture() const { return m_texture; }
    // The material its sprites draw with (a shader taking the UI vertex layout); nullptr
    // means the default UI shader.
    const std::shared_ptr<Material>& GetMaterial() const { return m_material; }
    void SetMaterial(std::shared_ptr<Material> m) { m_material = std::move(m); }
    void SetTexture(std::shared_ptr<Texture> t) { m_texture = std::move(t); }
    void AddSprite(UISpriteData sprite);
    // nullptr when the atlas has no sprite of that name.
    const UISpriteData* GetSprite(const std::string& name) const;
    std::vector<std::string> SpriteNames() const;

private:
    std::shared_ptr<Texture> m_texture;
    std::shared_ptr<Material> m_material;
    std::map<std::string, UISpriteData, std::less<>> m_sprites;
};

} // namespace engine
