// DrawSelection: which renderers a DrawRenderers command draws, in which order and with
// which material pass. Kept free of GL so the rules can be tested on plain records;
// the executor fills the candidates from the scene's renderers.
//
// Rules: a renderer is drawn when its material's queue is in the filter's range, its
// layer is in the layer mask and its rendering layers meet the rendering-layer mask.
// Order: sorting layer, then sorting order, then queue, then distance to the camera —
// near first for opaque sorting, far first for transparent sorting. Per renderer, each
// shader tag of the settings (in order) selects the first pass of its shader with that
// tag; an override material then draws its given pass in place of that pass.
#pragma once

#include "engine/pipeline/RenderTypes.h"

#include <cstdint>
#include <vector>

namespace engine {

struct DrawCandidate {
    int renderQueue = 2000;
    int layer = 0;
    uint32_t renderingLayerMask = 1;
    int sortingLayer = 0;
    int sortingOrder = 0;
    float distance = 0;
    Material* material = nullptr;
    // The tag id of each pass of the material's shader.
    std::vector<int> passTags;
    // The caller's own reference to the renderer.
    const void* renderer = nullptr;
};

struct DrawItem {
    size_t candidate;
    Material* material;
    int pass;
};

std::vector<DrawItem> SelectDrawItems(const std::vector<DrawCandidate>& candidates,
                                      const DrawingSettings& drawing, const FilteringSettings& filtering);

} // namespace engine
