#include "distort_render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using distort_test::checksum;
using distort_test::filled;
using distort_test::kWhite;
using distort_test::patterned;
using distort_test::render;

namespace {

const char *const kRowWise[] = {"squeezetop",   "squeezebottom", "squeezediamond", "squeezewaste",
                                "squeezeround", "squeezeround2", "splitround",     "splitwaste"};

bool rowIsWhite(const QImage &picture, int y, int from, int to)
{
    for (int x = from; x < to; ++x)
        if (picture.pixel(x, y) != kWhite)
            return false;
    return true;
}

} // namespace

// Golden checksums below were recorded from the routines; the checks beside them say what
// the picture must look like whatever its exact pixels.

TEST(SqueezeHor, NarrowPictureOnlyMovesDownOneRow)
{
    const QImage picture = patterned(179, 20);
    const QImage result = render(picture, "squeezehor", 1);
    EXPECT_TRUE(rowIsWhite(result, 0, 0, 179));
    EXPECT_EQ(checksum(result), 687427510u);
    for (int s : {90, 270})
        EXPECT_EQ(render(picture, "squeezehor", s), result) << s;
}

TEST(SqueezeHor, EdgesMeetAt90AndTurnOverAt91)
{
    const QImage picture = patterned(360, 12);
    EXPECT_EQ(render(picture, "squeezehor", 90), filled(360, 12, kWhite));

    const QImage at91 = render(picture, "squeezehor", 91);
    EXPECT_TRUE(rowIsWhite(at91, 0, 0, 360));
    for (int y = 1; y < 12; ++y) {
        EXPECT_TRUE(rowIsWhite(at91, y, 0, 178)) << y;
        EXPECT_TRUE(rowIsWhite(at91, y, 182, 360)) << y;
        for (int x = 178; x < 182; ++x)
            ASSERT_NE(at91.pixel(x, y), kWhite) << x << "," << y;
    }
    // Mirrored: the leftmost of the four columns comes from the right of the picture.
    EXPECT_EQ(at91.pixel(178, 11), picture.pixel(314, 11));
    EXPECT_EQ(checksum(at91), 1367482249u);
}

TEST(Squeeze, WholePictureSqueezesKeepTheirWhiteEdge)
{
    const QImage picture = patterned(400, 350);
    for (int s : {1, 45, 135, 270}) {
        const QImage result = render(picture, "squeezehor", s);
        EXPECT_TRUE(rowIsWhite(result, 0, 0, 400)) << s;
    }
    // The picture shrinks by 350 / 170 = 2 rows per step at the top and at the bottom, and
    // turns over once the two edges have passed each other.
    const struct
    {
        int s;
        std::uint32_t checksum;
    } vertical[] = {{1, 3368917822u},
                    {50, 3867175718u},
                    {85, 1824056916u},
                    {86, 880863058u},
                    {190, 2225086296u}};
    for (const auto &c : vertical) {
        const QImage result = render(picture, "squeezeVert", c.s);
        for (int y = 0; y < 350; ++y)
            ASSERT_EQ(result.pixel(0, y), kWhite) << c.s << " row " << y;
        const int inset = 2 * c.s;
        for (int y = 0; inset <= 175 && y < inset; ++y) {
            ASSERT_TRUE(rowIsWhite(result, y, 0, 400)) << c.s << " row " << y;
            ASSERT_TRUE(rowIsWhite(result, 349 - y, 0, 400)) << c.s << " row " << 349 - y;
        }
        EXPECT_EQ(checksum(result), c.checksum) << c.s;
    }
}

TEST(SqueezeRows, TopAtOneCutsOnePixelOffTheUpperRows)
{
    // (H - 1 - y) / H exceeds 0.5 in rows 0 to 3 of 10; row 4 gives exactly 0.5, which
    // rounds to 0.
    const QImage picture = patterned(7, 10);
    const QImage result = render(picture, "squeezetop", 1);
    for (int y = 0; y < 10; ++y) {
        if (y <= 3) {
            EXPECT_EQ(result.pixel(0, y), kWhite) << y;
            EXPECT_EQ(result.pixel(6, y), kWhite) << y;
        } else {
            EXPECT_EQ(result.copy(0, y, 7, 1), picture.copy(0, y, 7, 1)) << y;
        }
    }
    EXPECT_EQ(checksum(result), 1394260758u);
}

TEST(SqueezeRows, RoundAtOneIsATwoPixelSliver)
{
    // Rows 2 to 6 of 9 have |sin(pi y / 8)| >= 0.5 and so m = 1.
    const QImage picture = patterned(10, 9);
    const QImage result = render(picture, "squeezeround", 1);
    for (int y = 0; y < 9; ++y) {
        const bool sliver = y >= 2 && y <= 6;
        EXPECT_TRUE(rowIsWhite(result, y, 0, 4)) << y;
        EXPECT_TRUE(rowIsWhite(result, y, 6, 10)) << y;
        EXPECT_EQ(result.pixel(4, y) != kWhite, sliver) << y;
        EXPECT_EQ(result.pixel(5, y) != kWhite, sliver) << y;
    }
}

TEST(Split, LastColumnIsAlwaysWhite)
{
    for (const char *effect : {"splitround", "splitwaste"})
        for (int width : {9, 10})
            for (int s : {1, 3, 255}) {
                const QImage result = render(patterned(width, 11), effect, s);
                for (int y = 0; y < 11; ++y)
                    ASSERT_EQ(result.pixel(width - 1, y), kWhite) << effect << " " << s;
            }
}

TEST(Split, RoundAtHalfTheWidthShowsTheMiddleRowOneColumnLeft)
{
    const QImage picture = patterned(20, 9);
    const QImage result = render(picture, "splitround", 10);
    EXPECT_TRUE(rowIsWhite(result, 0, 0, 20));
    EXPECT_TRUE(rowIsWhite(result, 8, 0, 20));
    // The right half, drawn second, covers the last column of the left one.
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(result.pixel(x, 4), picture.pixel(x, 4)) << x;
    for (int x = 10; x < 20; ++x)
        EXPECT_EQ(result.pixel(x - 1, 4), picture.pixel(x, 4)) << x;

    const QImage waste = render(picture, "splitwaste", 10);
    EXPECT_TRUE(rowIsWhite(waste, 4, 0, 20));
    EXPECT_EQ(waste.copy(0, 0, 9, 1), picture.copy(0, 0, 9, 1));
}

TEST(SqueezeRows, SliderAboveHalfTheWidthEqualsHalfTheWidth)
{
    const QImage picture = patterned(21, 13);
    for (const char *effect : kRowWise) {
        const QImage atHalf = render(picture, effect, 10);
        EXPECT_EQ(render(picture, effect, 11), atHalf) << effect;
        EXPECT_EQ(render(picture, effect, 255), atHalf) << effect;
        EXPECT_NE(render(picture, effect, 9), atHalf) << effect;
    }
}

TEST(SqueezeRows, OnePixelHighPictureCountsItsRowAsTheTop)
{
    // With one row there is no angle to take: the row is treated as the top row.
    const QImage picture = patterned(12, 1);
    const QImage white = filled(12, 1, kWhite);
    EXPECT_EQ(render(picture, "squeezewaste", 3), picture);
    const QImage diamond = render(picture, "squeezediamond", 3);
    EXPECT_TRUE(rowIsWhite(diamond, 0, 0, 3));
    EXPECT_TRUE(rowIsWhite(diamond, 0, 9, 12));
    EXPECT_EQ(checksum(diamond), 3557333995u);
    EXPECT_EQ(render(picture, "squeezeround", 3), white);
    EXPECT_EQ(render(picture, "squeezeround2", 3), white);
    EXPECT_EQ(render(picture, "splitround", 3), white);
    // Both halves at full width: the right one ends a column short and covers column 5.
    const QImage split = render(picture, "splitwaste", 6);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(split.pixel(x, 0), picture.pixel(x, 0)) << x;
    for (int x = 5; x < 11; ++x)
        EXPECT_EQ(split.pixel(x, 0), picture.pixel(x + 1, 0)) << x;
    EXPECT_EQ(split.pixel(11, 0), kWhite);
}
