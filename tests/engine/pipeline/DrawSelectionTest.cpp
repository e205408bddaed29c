/*
 * Checks which draw items SelectDrawItems produces and in what order, without a graphics device.
 * Drawn writes each item as text, so "0:1/1" is candidate 0 with material 1 and pass 1, and one
 * comparison covers both selection and order. The fixture is rebuilt for each test, so changes to
 * the scene do not carry over.
 */
#include "engine/pipeline/DrawSelection.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The pointer is only a number and must never be dereferenced. Mat(3) is 0x3000, which Drawn
// divides by 0x1000 to get 3 back.
Material* Mat(int n) {
    return reinterpret_cast<Material*>(static_cast<uintptr_t>(0x1000 * n));
}

// Selected renderers as "<renderer index>:<material>/<pass>".
std::vector<std::string> Drawn(const std::vector<DrawCandidate>& candidates, const DrawingSettings& d,
                               const FilteringSettings& f) {
    std::vector<std::string> out;
    for (const DrawItem& item : SelectDrawItems(candidates, d, f))
        out.push_back(std::to_string(item.candidate) + ":" +
                      std::to_string(reinterpret_cast<uintptr_t>(item.material) / 0x1000) + "/" +
                      std::to_string(item.pass));
    return out;
}

class DrawSelectionTest : public ::testing::Test {
protected:
    const int forward = NameId::Of("UniversalForward");
    const int cloud = NameId::Of("MapCloud");
    const int alpha = NameId::Of("AlphaBuffer");
    std::vector<DrawCandidate> scene{
        // 0: opaque, near, layer 0, passes [UniversalForward, MapCloud]
        {2000, 0, 1, 0, 0, 1.0f, Mat(1), {forward, cloud}},
        // 1: opaque, far, layer 3, passes [UniversalForward]
        {2000, 3, 1, 0, 0, 9.0f, Mat(2), {forward}},
        // 2: transparent, middle, layer 3, passes [UniversalForward, AlphaBuffer]
        {3000, 3, 1, 0, 0, 5.0f, Mat(3), {forward, alpha}},
        // 3: transparent, near, layer 4, rendering layer 2 only, passes [MapCloud]
        {3000, 4, 2, 0, 0, 2.0f, Mat(4), {cloud}},
    };
};

TEST_F(DrawSelectionTest, FiltersByQueueLayerAndRenderingLayer) {
    DrawingSettings d{{forward, cloud, alpha}, SortingCriteria::CommonOpaque};
    FilteringSettings f;
    f.renderQueueRange = RenderQueueRange::opaque();
    EXPECT_EQ(Drawn(scene, d, f), (std::vector<std::string>{"0:1/0", "0:1/1", "1:2/0"}));
    f.renderQueueRange = RenderQueueRange::all();
    f.layerMask = 1u << 3;
    EXPECT_EQ(Drawn(scene, d, f), (std::vector<std::string>{"1:2/0", "2:3/0", "2:3/1"}));
    f.layerMask = ~0u;
    f.renderingLayerMask = 1;
    // Candidates 0, 1 and 2 give 2, 1 and 2 items. Candidate 3 drops out because its rendering
    // layer 2 shares no bit with mask 1.
    EXPECT_EQ(Drawn(scene, d, f).size(), 5u);
    f.layerMask = 0;
    EXPECT_TRUE(Drawn(scene, d, f).empty());
}

TEST_F(DrawSelectionTest, SortsNearFirstForOpaqueAndFarFirstForTransparent) {
    DrawingSettings d{{forward}, SortingCriteria::CommonOpaque};
    FilteringSettings f;
    // Candidate 2 is nearer than candidate 1, 5 against 9, yet comes last because queue 3000 ranks
    // after 2000.
    EXPECT_EQ(Drawn(scene, d, f), (std::vector<std::string>{"0:1/0", "1:2/0", "2:3/0"}));
    // With all three candidates drawn in the same queue, distance decides: 9, 5, 1.
    scene[2].renderQueue = 2000;
    d.sorting = SortingCriteria::CommonTransparent;
    EXPECT_EQ(Drawn(scene, d, f), (std::vector<std::string>{"1:2/0", "2:3/0", "0:1/0"}));
    // Sorting order outranks distance.
    scene[0].sortingOrder = -1;
    EXPECT_EQ(Drawn(scene, d, f), (std::vector<std::string>{"0:1/0", "1:2/0", "2:3/0"}));
}

TEST_F(DrawSelectionTest, OverrideMaterialReplacesOnlyPassesWithTheTag) {
    // The last argument is the override's pass index. Candidate 0 has the tag on its pass 1, but
    // is drawn as "0:9/0".
    DrawingSettings d{{cloud}, SortingCriteria::CommonTransparent, Mat(9), 0};
    FilteringSettings f{RenderQueueRange::all()};
    EXPECT_EQ(Drawn(scene, d, f), (std::vector<std::string>{"0:9/0", "3:9/0"}));
}

} // namespace
