/*
 * Animates a square grid of cells, each with its own phase, frame and visibility, and sends the
 * results to the material as arrays. Start sizes all the arrays alike, which lets Step use one
 * index for them all. Step then advances the cells from a shared timer that moves only when a step
 * runs to its end.
 */
#include "render/components/Rain.h"

#include "engine/core/FieldArchive.h"
#include "engine/core/Time.h"
#include "engine/gfx/Material.h"

#include <cmath>

void Rain::Start() {
    _timer = 0;
    const size_t cells =
        static_cast<size_t>(std::max(cellNum, 0)) * static_cast<size_t>(std::max(cellNum, 0));
    _noiseArr.assign(cells, 0);
    _alphaArr.assign(cells, 0);
    // Starting at 1 lets a cell pass the "more than 1" test in its first step, as soon as any time
    // is added.
    _intervalArr.assign(cells, 1);
    _lifeArr.assign(cells, static_cast<float>(tile));
    m_frames.assign(cells, 0);
    for (float& n : _noiseArr)
        n = static_cast<float>(RandomBelow(100)) / 100.0f;
}

void Rain::Update() {
    Step(engine::Time::DeltaTime());
}

void Rain::Step(float dt) {
    // Also keeps the remainders below from dividing by zero.
    if (baseTile < 1)
        return;
    if (!mat) {
        m_warning.Once("Rain on " + Name() + ": no material, nothing is drawn");
        return;
    }
    for (size_t i = 0; i < _noiseArr.size(); ++i) {
        _intervalArr[i] += dt;
        const float a = _timer + _noiseArr[i] * tileOffset;
        const float s = std::sin(a);
        const int f = static_cast<int>(s * _lifeArr[i]);
        m_frames[i] = static_cast<float>(f);
        // With baseTile 16, a sine of 0.36 and a life of 48 give frame 17, whose remainder is 1.
        // The interval stops a frame held over several steps from drawing new random values each
        // time.
        if (f % baseTile == 1 && _intervalArr[i] > 1) {
            _intervalArr[i] = 0;
            _alphaArr[i] = static_cast<float>(RandomBelow(100)) / 100.0f > tilePosOffset ? 1.0f : 0.0f;
            // A draw of 700 gives 0.7 and a life of 2 * tile; 500 gives exactly 0.5 and so 3 *
            // tile. The new life counts from the next step, as f is already computed.
            _lifeArr[i] = static_cast<float>(
                static_cast<float>(RandomBelow(1000)) / 1000.0f > 0.5f ? 2 * tile : 3 * tile);
        }
        // Leaves a cell visible only while sine and cosine are both non-negative, the quarter turn
        // in which its frame number climbs.
        if (std::cos(a) < 0 || s < 0)
            _alphaArr[i] = 0;
        if (f % baseTile == baseTile - 1)
            _alphaArr[i] = 0;
    }
    SceneEffectProperties::FloatArray(*mat, "_TileArr", m_frames);
    SceneEffectProperties::FloatArray(*mat, "_AlphaArr", _alphaArr);
    // The shader lays out its grid and frame strip by these; without them it would
    // assume the default 10 x 10 cells of 16 frames whatever this component holds.
    mat->SetFloat("_CellNum", static_cast<float>(cellNum));
    mat->SetFloat("_BaseTile", static_cast<float>(baseTile));
    _timer += dt;
}

void Rain::Fields(engine::FieldArchive& a) {
    Behaviour::Fields(a);
    a.Field("baseTile", baseTile);
    a.Field("tile", tile);
    a.Field("cellNum", cellNum);
    a.Field("tileOffset", tileOffset);
    a.Field("tilePosOffset", tilePosOffset);
    a.Field("start", start);
}
