// Writes through Main's scene references, which whoever builds the scene may leave empty.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/UILabel.h"

#include <string>

namespace launcher {

inline void SetText(const engine::Ref<engine::UILabel>& label, const std::string& text) {
    if (auto* l = label.Get())
        l->SetText(text);
}

inline void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (auto* g = go.Get())
        g->SetActive(active);
}

} // namespace launcher
