/*
 * Keeps sprite records in a map keyed by their own names.
 */
#include "engine/ui/UIAtlas.h"

namespace engine {

void UIAtlas::AddSprite(UISpriteData sprite) {
    // The key is a separate copy, so the stored record keeps its name; a repeated name replaces
    // the earlier sprite.
    std::string name = sprite.name;
    m_sprites[std::move(name)] = std::move(sprite);
}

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

} // namespace engine
