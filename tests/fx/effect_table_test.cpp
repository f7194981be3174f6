/*
 * Guards the effect table against accidental edits. One test checks rules that hold across the
 * rows, one compares texts and slider ranges with a written-out list in order, and one checks
 * lookup by text. Adding, moving or renaming an effect therefore means changing the expected list,
 * and perhaps the fixed indices in the lookup test.
 */
#include "fx/effect_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(EffectTable, EveryRowIsUsable)
{
    std::set<std::string> texts;
    for (const auto &row : fx::effectTable) {
        // insert() reports false for a text already in the set, so a duplicate fails here; lookup
        // by text needs the texts to be distinct.
        EXPECT_TRUE(texts.insert(row.text).second) << row.text;
        EXPECT_LE(row.sliderMin, row.sliderStart) << row.text;
        EXPECT_LE(row.sliderStart, row.sliderMax) << row.text;
        EXPECT_EQ(row.extraMax, 300) << row.text;
        // Wrapping the text in std::string compares characters; two plain char pointers would
        // compare addresses.
        EXPECT_EQ(row.extraMin, std::string(row.text) == "plasma" ? 10 : 0) << row.text;
        EXPECT_NE(row.routine, nullptr) << row.text;
    }
}

// The list as the user sees it: text, slider minimum, maximum and start, in list order.
TEST(EffectTable, ListsTheEffectsInOrderWithTheirSliderRanges)
{
    // The array below has fx::kEffectCount elements: too many rows do not compile, and too few
    // leave a null text that fails the comparison.
    struct Row
    {
        const char *text;
        int min;
        int max;
        int start;
    };
    // clang-format off
    const Row expected[fx::kEffectCount] = {
        {"contrast", 1, 100, 1}, {"saturation", 1, 255, 1}, {"brightness", 1, 100, 1},
        {"gaussian blur", 1, 20, 1}, {"split blur", 1, 30, 1}, {"color noise", 1, 200, 1},
        {"mono noise", 1, 200, 1}, {"smooth", 1, 20, 1}, {"seamless", 3, 15, 5},
        {"mosaic", 2, 30, 15}, {"fisheye", 55, 100, 60}, {"wave", 1, 200, 15},
        {"wave extra", 1, 200, 15}, {"wave inference", 1, 10, 1}, {"split light", 1, 10, 1},
        {"wings", 1, 400, 1}, {"wings down", 1, 400, 1}, {"wings up", 1, 400, 1},
        {"wings fold", 1, 400, 1}, {"wings touche", 1, 400, 1}, {"wings flyer", 1, 400, 1},
        {"wings flipover", 1, 400, 1}, {"wings wavy", 1, 400, 1}, {"emboss", 1, 100, 1},
        {"filter red", 1, 255, 128}, {"filter green", 1, 255, 128}, {"filter blue", 1, 255, 128},
        {"filter Xred", 1, 255, 128}, {"filter Xgreen", 1, 255, 128},
        {"filter xblue", 1, 255, 128}, {"squeezehor", 1, 270, 1}, {"squeezetop", 1, 255, 1},
        {"squeezebottom", 1, 255, 1}, {"squeezediamond", 1, 255, 1}, {"squeezewaste", 1, 255, 1},
        {"squeezeround", 1, 255, 1}, {"squeezeround2", 1, 255, 1}, {"splitround", 1, 255, 1},
        {"splitwaste", 1, 255, 1}, {"shear", 1, 100, 1}, {"plasma", 1, 100, 1},
        {"mandelbrot", 1, 100, 1}, {"julia", 1, 100, 1}, {"triangles", 5, 127, 19},
        {"ripple tooth", 3, 100, 3}, {"ripple triangle", 3, 100, 3}, {"ripple random", 3, 100, 3},
        {"texturize tile", 3, 100, 3}, {"texturize overlap", 3, 100, 3}, {"map", 1, 100, 1},
        {"solarize", 1, 255, 1}, {"posterize", 1, 360, 1}, {"squeezeVert", 1, 190, 1},
    };
    // clang-format on
    for (int i = 0; i < fx::kEffectCount; ++i) {
        const fx::EffectEntry &row = fx::effectTable[i];
        // Failures here print the index, since the text itself may be what is wrong.
        EXPECT_STREQ(row.text, expected[i].text) << i;
        EXPECT_EQ(row.sliderMin, expected[i].min) << row.text;
        EXPECT_EQ(row.sliderMax, expected[i].max) << row.text;
        EXPECT_EQ(row.sliderStart, expected[i].start) << row.text;
    }
}

// Lookup returns the position in the list and respects case, so "Contrast" gives -1. The
// lower-case x in "filter xblue" matters too, as its neighbours use a capital X.
TEST(EffectTable, FindsEntriesByListText)
{
    EXPECT_EQ(fx::findEffect("contrast"), 0);
    EXPECT_EQ(fx::findEffect("gaussian blur"), 3);
    EXPECT_EQ(fx::findEffect("filter xblue"), 29);
    EXPECT_EQ(fx::findEffect("squeezeVert"), 52);
    EXPECT_EQ(fx::findEffect("Contrast"), -1);
}

} // namespace
