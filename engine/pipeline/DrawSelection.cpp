/*
 * Works on indices in three steps: filter the candidates, sort the survivors, then expand each
 * into one item per matching shader tag. The items refer back to the caller's vector by index, so
 * it must not be reordered while they are in use.
 */
#include "engine/pipeline/DrawSelection.h"

#include <algorithm>
#include <numeric>

namespace engine {

std::vector<DrawItem> SelectDrawItems(const std::vector<DrawCandidate>& candidates,
                                      const DrawingSettings& drawing, const FilteringSettings& filtering) {
    std::vector<size_t> order;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const DrawCandidate& c = candidates[i];
        if (!c.material || !filtering.renderQueueRange.Contains(c.renderQueue))
            continue;
        // The range test comes first because shifting a 32-bit value by a negative count or by 32
        // or more is undefined.
        if (c.layer < 0 || c.layer > 31 || (filtering.layerMask & (1u << c.layer)) == 0)
            continue;
        if ((c.renderingLayerMask & filtering.renderingLayerMask) == 0)
            continue;
        order.push_back(i);
    }
    const bool farFirst = drawing.sorting == SortingCriteria::CommonTransparent;
    // Full ties keep the candidates' order, and None keeps it for all.
    if (drawing.sorting != SortingCriteria::None)
        std::stable_sort(order.begin(), order.end(), [&](size_t ia, size_t ib) {
            const DrawCandidate& a = candidates[ia];
            const DrawCandidate& b = candidates[ib];
            if (a.sortingLayer != b.sortingLayer)
                return a.sortingLayer < b.sortingLayer;
            if (a.sortingOrder != b.sortingOrder)
                return a.sortingOrder < b.sortingOrder;
            if (a.renderQueue != b.renderQueue)
                return a.renderQueue < b.renderQueue;
            return farFirst ? a.distance > b.distance : a.distance < b.distance;
        });

    std::vector<DrawItem> items;
    for (size_t i : order) {
        const DrawCandidate& c = candidates[i];
        for (int tag : drawing.shaderTagIds) {
            // With passTags {7, 9}, tags {9, 7} yield pass 1, then pass 0. A tag without a match
            // adds nothing, even with an override material.
            const auto it = std::find(c.passTags.begin(), c.passTags.end(), tag);
            if (it == c.passTags.end())
                continue;
            if (drawing.overrideMaterial)
                items.push_back({i, drawing.overrideMaterial, drawing.overrideMaterialPassIndex});
            else
                items.push_back({i, c.material, static_cast<int>(it - c.passTags.begin())});
        }
    }
    return items;
}

} // namespace engine
