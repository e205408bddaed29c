/*
 * Builds a name-to-sprite table for one texture, either sprite by sprite or from a JSON file.
 * LoadFromFile parses the document, resolves the texture beside it and feeds each entry through
 * AddSprite, and JSON errors leave it as a runtime_error carrying the path.
 */
#include "engine/ui/UIAtlas.h"

#include "engine/core/Log.h"
#include "engine/gfx/Texture2D.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace engine {

void UIAtlas::AddSprite(UISpriteData sprite) {
    // Copied so that the map key and the stored sprite both keep the name. A second sprite of the
    // same name replaces the first.
    std::string name = sprite.name;
    m_sprites[std::move(name)] = std::move(sprite);
}

// The pointer leads into the map and survives the adding of other sprites; adding the same name
// again changes the sprite it points to.
const UISpriteData* UIAtlas::GetSprite(const std::string& name) const {
    auto it = m_sprites.find(name);
    return it == m_sprites.end() ? nullptr : &it->second;
}

std::vector<std::string> UIAtlas::SpriteNames() const {
    std::vector<std::string> names;
    for (const auto& [name, _] : m_sprites)
        names.push_back(name);
    return names;
}

std::shared_ptr<UIAtlas> UIAtlas::LoadFromFile(const std::string& jsonPath) {
    std::ifstream f(jsonPath);
    if (!f)
        throw std::runtime_error(fmt::format("atlas {}: file not found", jsonPath));
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(f);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(fmt::format("atlas {}: {}", jsonPath, e.what()));
    }
    auto atlas = std::make_shared<UIAtlas>();
    // A missing key, a wrong type or a border with fewer than four numbers throws from at() or
    // get() and is rewrapped below.
    try {
        const std::filesystem::path dir = std::filesystem::path(jsonPath).parent_path();
        atlas->SetTexture(
            Texture2D::LoadOrPlaceholder((dir / doc.at("texture").get<std::string>()).string()));
        for (const auto& s : doc.at("sprites")) {
            UISpriteData d;
            d.name = s.at("name").get<std::string>();
            d.x = s.at("x").get<int>();
            d.y = s.at("y").get<int>();
            d.width = s.at("w").get<int>();
            d.height = s.at("h").get<int>();
            // Without a border the four widths stay 0 and HasBorder() is false.
            if (s.contains("border")) {
                const auto& b = s.at("border");
                d.borderLeft = b.at(0).get<int>();
                d.borderRight = b.at(1).get<int>();
                d.borderTop = b.at(2).get<int>();
                d.borderBottom = b.at(3).get<int>();
            }
            atlas->AddSprite(std::move(d));
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(fmt::format("atlas {}: {}", jsonPath, e.what()));
    }
    return atlas;
}

} // namespace engine
