// Rain: animates a cellNum x cellNum grid of rain-drop sprite cells for its material:
// each cell's sprite frame ("_TileArr") follows a sine of the running time offset by
// the cell's noise, and a drop restarts (visible or not, with a new lifetime) at most
// once a second when its frame comes round to 1; "_AlphaArr" says which cells show,
// "_CellNum" and "_BaseTile" how the shader lays out the grid and the frame strip.
#pragma once

#include "engine/core/Behaviour.h"
#include "render/components/SceneEffectWarning.h"

#include <memory>
#include <random>
#include <vector>

namespace engine {
class Material;
}

class Rain : public engine::Behaviour {
public:
    std::shared_ptr<engine::Material> mat;
    int baseTile = 16;
    int tile = 15;
    int cellNum = 10;
    float tileOffset = 0;
    float tilePosOffset = 0;
    int start = 0;
    float _timer = 0;
    std::vector<float> _noiseArr, _alphaArr, _intervalArr, _lifeArr;

    void Start() override;
    void Update() override;
    void Fields(engine::FieldArchive& archive) override;

    // One frame of dt seconds (Update with the frame time).
    void Step(float dt);
    // The frames written last ("_TileArr").
    const std::vector<float>& Frames() const { return m_frames; }
    // Random draws come from here; tests seed it.
    std::mt19937 random{std::random_device{}()};

private:
    int RandomBelow(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    std::vector<float> m_frames;
    SceneEffectWarning m_warning;
};
