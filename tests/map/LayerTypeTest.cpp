/*
 * Checks the table of map layers that the drawing code looks up by type number. The first test
 * fixes each layer's pool, item size, colour and label rule, and the second feeds one cell through
 * the layers to see that each picks its own field and palette.
 */
#include "map/LayerType.h"

#include "map/MapDataManager.h"

#include <gtest/gtest.h>

using engine::Color;
using Map::GridData;
using Map::LayerType;

namespace {

TEST(LayerTypeTest, TableOfTheFiveLayers) {
    const struct {
        int type;
        const char* poolKey;
        int poolSize;
        int width60, height30; // item size for 60 × 30 cells
        int width61, height31; // and for 61 × 31, where the fractions truncate
        float alpha;
        bool label;
    } expected[] = {
        {1, "land", 4000, 54, 27, 54, 27, 0.5f, false},   {2, "region", 500, 60, 30, 61, 31, 0.8f, true},
        {3, "fix", 100, 30, 30, 30, 31, 1, false},        {4, "area", 500, 15, 25, 15, 25, 0.7f, true},
        {5, "treasure", 200, 25, 15, 25, 15, 0.7f, true},
    };
    ASSERT_EQ(LayerType::All().size(), 5u);
    for (const auto& e : expected) {
        const LayerType* layer = LayerType::Find(e.type);
        // Fatal, because the lines below dereference the pointer.
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->Type, e.type);
        EXPECT_EQ(layer->PoolKey, e.poolKey);
        EXPECT_EQ(layer->PoolSize, e.poolSize);
        EXPECT_EQ(layer->ItemWidth(60), e.width60) << e.poolKey;
        EXPECT_EQ(layer->ItemHeight(30), e.height30) << e.poolKey;
        // Sizes are cut off, not rounded: 54 of 60 is nine tenths, and nine tenths of 61 is 54.9,
        // for which 54 is expected.
        EXPECT_EQ(layer->ItemWidth(61), e.width61) << e.poolKey;
        EXPECT_EQ(layer->ItemHeight(31), e.height31) << e.poolKey;
        EXPECT_EQ(layer->ItemColor(1), Color(1, 0, 0, e.alpha)) << e.poolKey;
        // Zero means the cell has nothing on this layer, so its item is fully transparent and has
        // no label.
        EXPECT_EQ(layer->ItemColor(0), Color(1, 1, 1, 0)) << e.poolKey;
        EXPECT_EQ(layer->ItemLabel(12), e.label ? "12" : "") << e.poolKey;
        EXPECT_EQ(layer->ItemLabel(0), "") << e.poolKey;
    }
    // These type numbers have no layer behind them, so callers of Find must be ready for null.
    EXPECT_EQ(LayerType::Find(LayerType::WalkingPreview), nullptr);
    EXPECT_EQ(LayerType::Find(LayerType::NoTool), nullptr);
    EXPECT_EQ(LayerType::Find(6), nullptr);
}

TEST(LayerTypeTest, EachLayerShowsItsFieldInItsColours) {
    // Reads as area 4, region 2, treasure 5, Land 3 and Touch 6. The five values differ, so a
    // layer reading the wrong field is noticed.
    GridData cell("a4|2|t5_3_6__0_0");
    const struct {
        int type;
        int value;
        Color color;
    } expected[] = {
        {LayerType::Land, 3, Map::MapDataManager::GetColorByLand(3)},
        {LayerType::Region, 2, Map::MapDataManager::GetColorByRegion(2)},
        {LayerType::FixedPoint, 6, Map::MapDataManager::GetColorByFixedPoint(6)},
        {LayerType::Area, 4, Map::MapDataManager::GetColorByRegion(4)},
        {LayerType::Treasure, 5, Map::MapDataManager::GetColorByRegion(5)},
    };
    for (const auto& e : expected) {
        const LayerType& layer = *LayerType::Find(e.type);
        EXPECT_EQ(layer.ValueOf(cell), e.value) << e.type;
        const Color c = layer.ItemColor(e.value);
        // Alpha is set to 1 for the comparison, because each layer applies its own while the
        // palette colours are opaque.
        EXPECT_EQ(Color(c.r, c.g, c.b, 1), e.color) << e.type;
    }
}

} // namespace
