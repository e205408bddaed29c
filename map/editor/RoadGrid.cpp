/*
 * Colours the four layers of one map cell and switches them between shown and dimmed. Alpha 0
 * marks a layer with nothing to show: Init sets it, the colour setters keep it, and showInfo skips
 * it. Init should therefore come before the setters, as it wipes their colours.
 */
#include "map/editor/RoadGrid.h"

#include "map/MapDataManager.h"

#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"

#include <string>

namespace Map {
namespace {

// The layer's own alpha replaces the colour's unless that is 0, so an absent colour stays
// invisible.
void Paint(engine::UISprite* s, engine::Color c, float alpha) {
    if (s)
        s->SetColor({c.r, c.g, c.b, c.a == 0 ? 0 : alpha});
}

void Number(engine::UILabel* l, int id) {
    if (l)
        l->SetText(id == 0 ? "" : std::to_string(id));
}

} // namespace

void RoadGrid::Init() {
    const MapDataManager& state = MapDataManager::Instance();
    const float w = static_cast<float>(state.GridWidth()), h = static_cast<float>(state.GridHeight());
    if (regionSprite)
        regionSprite->SetDimensions(state.GridWidth(), state.GridHeight());
    // Products are cut to whole units: a 45-wide cell gives 40 here and 22 for the fixed point.
    if (landSprite)
        landSprite->SetDimensions(static_cast<int>(0.9f * w), static_cast<int>(0.9f * h));
    if (fixedPointSprite)
        fixedPointSprite->SetDimensions(static_cast<int>(0.5f * w), state.GridHeight());
    for (engine::UISprite* s :
         {regionSprite.Get(), landSprite.Get(), fixedPointSprite.Get(), areaSprite.Get()})
        if (s)
            s->SetColor({0, 0, 0, 0});
}

void RoadGrid::setRegionColor(engine::Color color, int id) {
    Paint(regionSprite.Get(), color, 0.8f);
    Number(regionId.Get(), id);
}

void RoadGrid::setAreaColor(engine::Color color, int id) {
    Paint(areaSprite.Get(), color, 0.7f);
    Number(areaId.Get(), id);
}

void RoadGrid::setLandColor(engine::Color color) {
    Paint(landSprite.Get(), color, 0.5f);
}

// Unlike the other setters, this one keeps the colour's own alpha.
void RoadGrid::setFixedPointColor(engine::Color color) {
    if (fixedPointSprite)
        fixedPointSprite->SetColor(color);
}

void RoadGrid::showInfo(const std::vector<int>& showIdArr) {
    engine::UISprite* layers[] = {landSprite.Get(), regionSprite.Get(), fixedPointSprite.Get(),
                                  areaSprite.Get()};
    // Same order as layers; the values for terrain, region and area must match those in their
    // setters.
    const float shownAlpha[] = {0.5f, 0.8f, 1.0f, 0.7f};
    for (size_t i = 0; i < 4 && i < showIdArr.size(); ++i) {
        engine::UISprite* s = layers[i];
        if (!s || s->GetColor().a == 0)
            continue;
        engine::Color c = s->GetColor();
        // Dimming stops at 0.01 because 0 would read as an empty layer, and a later call could not
        // bring it back.
        c.a = showIdArr[i] == 1 ? shownAlpha[i] : 0.01f;
        s->SetColor(c);
    }
}

} // namespace Map
