/*
 * Builds one palette row per terrain description and turns a choice into a message that carries
 * the row's index as the terrain code. It changes no cell itself.
 */
#include "map/editor/LandSelectNode.h"

#include "map/MapDataManager.h"

#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIToggle.h"
#include "ui/MsgManager.h"

namespace Map {

void LandSelectNode::OnEnable() {
    if (cleanButton)
        cleanButton->onClick = [] { MsgManager::Instance().Send(MsgName::CleanAllLand); };
    const int count = static_cast<int>(MapDataManager::LandDescribe.size());
    toggleContent.AddUntil(count);
    for (int i = 0; i < count; ++i) {
        toggleContent.OnChoose(i, [i] { MsgManager::Instance().Send<int>(MsgName::LandChange, i); });
        // Selected without notifying, so showing the panel sends no LandChange.
        if (engine::UIToggle* t = toggleContent.Toggle(i))
            t->Set(i == 0, false);
        toggleContent.SetColor(i, MapDataManager::GetColorByLand(i));
        if (engine::UILabel* l = toggleContent.Label(i))
            l->SetText(std::string(MapDataManager::LandDescribe[i]));
    }
}

} // namespace Map
