#include "fx/effect_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(EffectTable, EveryRowIsUsable)
{
    std::set<std::string> texts;
    for (const auto &row : fx::effectTable) {
        EXPECT_TRUE(texts.insert(row.text).second) << row.text;
        EXPECT_LE(row.sliderMin, row.sliderStart) << row.text;
        EXPECT_LE(row.sliderStart, row.sliderMax) << row.text;
        EXPECT_EQ(row.extraMax, 300) << row.text;
        EXPECT_EQ(row.extraMin, std::string(row.text) == "plasma" ? 10 : 0) << row.text;
        EXPECT_NE(row.routine, nullptr) << row.text;
    }
}

TEST(EffectTable, FindsEntriesByListText)
{
    EXPECT_EQ(fx::findEffect("contrast"), 0);
    EXPECT_EQ(fx::findEffect("gaussian blur"), 3);
    EXPECT_EQ(fx::findEffect("filter xblue"), 29);
    EXPECT_EQ(fx::findEffect("squeezeVert"), 52);
    EXPECT_EQ(fx::findEffect("Contrast"), -1);
}
