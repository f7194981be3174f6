/*
 * Checks the two texturize effects by building the expected tile separately with
 * imaging::stretchDraw and comparing the result to it pixel by pixel. The tile repeats by taking
 * coordinates modulo the distance between tiles, which is the whole tile for one effect and about
 * two thirds of it for the other.
 */
#include "distort_render.h"

#include "imaging/stretch.h"

#include <gtest/gtest.h>

using distort_test::filled;
using distort_test::patterned;
using distort_test::render;

TEST(Texturize, FivePixelHighPictureUsesTwoByTwoTiles)
{
    const QImage picture = patterned(9, 5);
    const QImage tiled = render(picture, "texturize tile", 3);
    EXPECT_EQ(render(picture, "texturize tile", 100), tiled);

    QImage tile = filled(2, 2, qRgb(255, 255, 255));
    QImage source = picture;
    imaging::stretchDraw(imaging::rowView(source), imaging::rowView(tile), 0, 0, 2, 2);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(tiled.pixel(x, y), tile.pixel(x % 2, y % 2)) << x << "," << y;
}

TEST(Texturize, OverlapStepsTwoThirdsOfTheTile)
{
    struct Case
    {
        int size;
        int tile;
        int step;
    };
    // Two thirds of 100 is 66.67, rounded to 67. A later tile covers the last third of the one
    // before, so tile columns 67 to 99 do not show: x = 67 is expected to hold tile column 0.
    for (const Case c : {Case {12, 3, 2}, Case {200, 100, 67}}) {
        const QImage picture = patterned(c.size, c.size);
        const QImage result = render(picture, "texturize overlap", c.tile);
        QImage tile = filled(c.tile, c.tile, qRgb(255, 255, 255));
        QImage source = picture;
        imaging::stretchDraw(imaging::rowView(source), imaging::rowView(tile), 0, 0, c.tile,
                             c.tile);
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                ASSERT_EQ(result.pixel(x, y), tile.pixel(x % c.step, y % c.step))
                    << c.tile << ":" << x << "," << y;
    }
}

TEST(Texturize, PictureWithoutRoomForATileStaysAsItIs)
{
    // All three pictures have a side of one pixel.
    for (const QImage &picture : {patterned(1, 9), patterned(9, 1), patterned(1, 1)})
        for (const char *effect : {"texturize tile", "texturize overlap"})
            EXPECT_EQ(render(picture, effect, 3), picture) << effect;
}
