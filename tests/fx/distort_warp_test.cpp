/*
 * Pins down where the warping effects move pixels, with small pictures whose results can be worked
 * out by hand. Most tests follow one path: patterned() makes a picture, render() runs an effect by
 * its list text, and single pixels are compared with the source pixel they should have come from.
 * The wave tests share one parameterised fixture, and the map and fisheye tests also use flat
 * pictures with a few pixels set, where a chosen brightness or blend is needed.
 */
#include "distort_render.h"

#include "imaging/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>

using distort_test::filled;
using distort_test::kWhite;
using distort_test::patterned;
using distort_test::render;
using distort_test::Render;

// The centre of a 40 by 30 picture is exactly pixel (20, 15), at distance 0, so the sample is the
// pixel itself with no blending at any lens size.
TEST(Fisheye, CentreOfAnEvenPictureKeepsItsPixel)
{
    const QImage picture = patterned(40, 30);
    for (int s : {55, 60, 100})
        EXPECT_EQ(render(picture, "fisheye", s).pixel(20, 15), picture.pixel(20, 15)) << s;
}

TEST(Fisheye, PixelExactlyOnTheRimKeepsItsOwnColour)
{
    // At s = 100 the radius is the width: (5, 25) and (5, 5) lie 10 rows from the centre.
    const QImage picture = patterned(10, 30);
    // Here 1 - 10 / 10 is 0, and the lens formula would divide by it, so a rim pixel has to be
    // handled apart.
    const QImage result = render(picture, "fisheye", 100);
    EXPECT_EQ(result.pixel(5, 25), picture.pixel(5, 25));
    EXPECT_EQ(result.pixel(5, 5), picture.pixel(5, 5));
}

TEST(Fisheye, SamplePastTheLastColumnBlendsWithColumnZero)
{
    // Every column but the first and the last is grey; on the centre row of this picture
    // pixel 41 samples at x = 46.56 (in single precision), between the last column and
    // column 0 beyond it.
    const int width = 47;
    // With 40 rows the centre lies on row 20, so the sample has no vertical offset and the blend
    // is between two columns alone.
    QImage picture = filled(width, 40, qRgb(100, 100, 100));
    for (int y = 0; y < 40; ++y) {
        picture.setPixel(0, y, qRgb(0, 0, 0));
        picture.setPixel(width - 1, y, qRgb(200, 200, 200));
    }
    // Worked by hand: centre 23.5, radius 28.2, distance 17.5, so the sample lies at
    // 23.5 + (1 / (1 - 17.5 / 28.2) - 1) * 14.1 = 46.56..., past column 46 and 0.56... of
    // the way to column 0 (black): 200 * 0.44 rounds to 88.
    EXPECT_EQ(qBlue(render(picture, "fisheye", 60).pixel(41, 20)), 88);
}

TEST(Fisheye, ReadsTheSourceAndRewritesEveryPixel)
{
    Render r(patterned(31, 17));
    // Black in working would show up in the result if fisheye sampled it, or if fisheye returned
    // it with a pixel left unwritten.
    r.working.fill(Qt::black);
    const QImage result = r.run("fisheye", 60);
    EXPECT_EQ(result, render(patterned(31, 17), "fisheye", 60));
}

struct WaveCase
{
    const char *effect;
    int s;
    int e;
    // The expected A in pixels: it equals s for "wave" and "wave extra", but e for "wave
    // inference".
    int amplitude;
};

class WaveTest : public ::testing::TestWithParam<WaveCase>
{
};

// A height of 3A is one row short of the limit: with A = 15, 45 rows must come back unchanged.
TEST_P(WaveTest, PictureUnder3APlus1RowsStaysUnchanged)
{
    const WaveCase c = GetParam();
    const QImage low = patterned(50, 3 * c.amplitude);
    EXPECT_EQ(render(low, c.effect, c.s, c.e), low);
}

TEST_P(WaveTest, ColumnsZeroAndOneMoveDownByExactlyA)
{
    const WaveCase c = GetParam();
    const int height = 3 * c.amplitude + 20;
    const QImage picture = patterned(60, height);
    const QImage result = render(picture, c.effect, c.s, c.e);
    EXPECT_NE(result, picture);
    for (int x : {0, 1}) {
        // With A = 15 the picture has 65 rows; rows 15 to 34 are compared and must appear at rows
        // 30 to 49.
        for (int y = c.amplitude; y <= height - 1 - 2 * c.amplitude; ++y)
            ASSERT_EQ(result.pixel(x, y + c.amplitude), picture.pixel(x, y)) << x << "," << y;
        for (int y = 0; y < c.amplitude; ++y)
            ASSERT_EQ(result.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, WaveTest,
                         ::testing::Values(WaveCase {"wave", 1, 0, 1}, WaveCase {"wave", 15, 0, 15},
                                           WaveCase {"wave extra", 7, 0, 7},
                                           WaveCase {"wave inference", 3, 5, 5}),
                         [](const ::testing::TestParamInfo<WaveCase> &info) {
                             // Test names may not contain spaces, and the amplitude suffix keeps
                             // the two "wave" cases apart as wave_A1 and wave_A15.
                             std::string name = info.param.effect;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name + "_A" + std::to_string(info.param.amplitude);
                         });

TEST(Wave, ColumnXMovesByTheWaveValueOfColumnXMinusOne)
{
    // Amplitude 4: a quarter wave is 4 columns, and the drop is 4 plus 4 sin of the angle,
    // rounded: 0, 1.53, 2.83, 3.70 and 4 on the way up.
    const int amplitude = 4;
    // Sixteen columns make a full wave. On the way down 4 - 1.53 = 2.47 gives 2, and 4 - 3.70 =
    // 0.30 gives 0.
    const int drops[16] = {4, 6, 7, 8, 8, 8, 7, 6, 4, 2, 1, 0, 0, 0, 1, 2};
    const QImage picture = patterned(40, 40);
    const QImage result = render(picture, "wave", amplitude);
    // Starts at 1 because x - 1 indexes the table. Column 5 takes drops[4] = 8, so its pixel from
    // row 20 is expected at row 28; column 17 wraps round to drops[0].
    for (int x = 1; x < 40; ++x)
        EXPECT_EQ(result.pixel(x, 20 + drops[(x - 1) % 16]), picture.pixel(x, 20)) << x;
}

TEST(Wave, InferenceWithTheExtraBarAtZeroLeavesThePicture)
{
    const QImage picture = patterned(20, 30);
    for (int s : {1, 10})
        EXPECT_EQ(render(picture, "wave inference", s, 0), picture);
}

TEST(Shear, At100LeavesWhiteTrianglesAndNoGapsInsideARow)
{
    const int width = 40;
    const int height = 30;
    const QImage result = render(patterned(width, height), "shear", 100);
    for (int y = 0; y < height; ++y) {
        // -1 means that no written pixel has been met in this row; patterned() holds no white, so
        // any other colour was put there by the effect.
        int first = -1;
        int last = -1;
        for (int x = 0; x < width; ++x) {
            if (result.pixel(x, y) == kWhite)
                continue;
            if (first < 0)
                first = x;
            else
                ASSERT_EQ(last, x - 1) << "white gap in row " << y;
            last = x;
        }
        // Row y spans columns y to y + 39 of 70, squeezed into 40: y * 4 / 7 rounded.
        const std::map<int, std::pair<int, int>> spans
            = {{0, {0, 22}}, {7, {4, 26}}, {14, {8, 30}}, {29, {17, 39}}};
        // The gap check above covers all rows, while exact ends are compared for these four. Row
        // 29 ends at 68 * 4 / 7 = 38.86, so at column 39.
        if (const auto span = spans.find(y); span != spans.end()) {
            EXPECT_EQ(first, span->second.first) << y;
            EXPECT_EQ(last, span->second.second) << y;
        }
    }
    EXPECT_EQ(result.pixel(width - 1, 0), kWhite);
    EXPECT_EQ(result.pixel(0, height - 1), kWhite);
}

TEST(Shear, ColumnOnePastTheLastGoesToTheLastColumn)
{
    // Row 99, x = 9 lands on Round(108 x 10 / 110) = 10.
    const QImage picture = patterned(10, 100);
    // Columns 6 to 9 of row 99 all round to 10 and are expected to share column 9, where the pixel
    // of x = 9 must win.
    const QImage result = render(picture, "shear", 100);
    EXPECT_EQ(result.pixel(9, 99), picture.pixel(9, 99));
}

TEST(Triangles, EvenSliderValuesEqualTheNextOdd)
{
    const QImage picture = patterned(300, 60);
    EXPECT_EQ(render(picture, "triangles", 18), render(picture, "triangles", 19));
    EXPECT_EQ(render(picture, "triangles", 126), render(picture, "triangles", 127));
    EXPECT_NE(render(picture, "triangles", 19), render(picture, "triangles", 21));
}

TEST(Triangles, RunsStartAtMultiplesOfFAndOnePastMultiplesOfG)
{
    // s = 5, row 0: f = 5 and g = 4, so runs start at 0, 1, 5, 9 and 10.
    const QImage picture = patterned(11, 3);
    const QImage result = render(picture, "triangles", 5);
    // Each entry is the start of the run that x falls in: x = 8 lies in the run from 5 to 8, so it
    // shows column 5.
    const int takenFrom[11] = {0, 1, 1, 1, 1, 5, 5, 5, 5, 9, 10};
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(result.pixel(x, 0), picture.pixel(takenFrom[x], 0)) << x;
}

TEST(Ripple, TriangleEqualsToothAndMovesColumnXDownByXModBPlus1)
{
    const QImage picture = patterned(37, 23);
    for (int s : {3, 7, 100}) {
        const QImage tooth = render(picture, "ripple tooth", s);
        EXPECT_EQ(render(picture, "ripple triangle", s), tooth) << s;
        // Half of the 23 rows caps the depth at 11, so s = 100 gives drops of x % 12.
        const int depth = std::min(23 / 2, s);
        for (int x = 0; x < 37; ++x) {
            const int drop = x % (depth + 1);
            // Stopping at row 22 - depth keeps y + drop inside the picture even for the largest
            // drop.
            for (int y = 0; y <= 22 - depth; ++y)
                ASSERT_EQ(tooth.pixel(x, y + drop), picture.pixel(x, y))
                    << s << ":" << x << "," << y;
            for (int y = 0; y < drop; ++y)
                ASSERT_EQ(tooth.pixel(x, y), picture.pixel(x, y)) << s << ":" << x << "," << y;
        }
    }
}

TEST(Ripple, RandomReseedsFromTheClockOnEveryCall)
{
    const QImage picture = patterned(50, 40);
    imaging::processRandom().setSeed(0);
    const QImage first = render(picture, "ripple random", 10);
    // Both runs begin from seed 0 and would match if the effect kept it; the pause lets the clock
    // move on so that the two new seeds differ.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    imaging::processRandom().setSeed(0);
    const QImage second = render(picture, "ripple random", 10);
    EXPECT_NE(first, second);
    for (const QImage &result : {first, second}) {
        for (int y = 0; y < 40; ++y)
            ASSERT_EQ(result.pixel(0, y), picture.pixel(0, y)) << "column 0 moved at row " << y;
    }
}

TEST(Map, WhitePictureLooksUnchanged)
{
    // Pixels may still move here, but white landing on white cannot be seen.
    const QImage white = filled(20, 30, kWhite);
    for (int s : {1, 10, 100})
        EXPECT_EQ(render(white, "map", s), white) << s;
}

TEST(Map, BrightPixelsRiseByTheirBrightness)
{
    // Channel sums 383 and 382 lie just above and below a mean of 127.5.
    QImage picture = filled(4, 30, qRgb(0, 0, 0));
    // White rises by the full slider value, so at 10 it goes from row 20 to row 10. At 1 the mean
    // 127.67 of the next pixel is just over half of 255 and rises one row, while 127.33 stays put.
    picture.setPixel(0, 20, qRgb(255, 255, 255));
    picture.setPixel(1, 20, qRgb(128, 128, 127));
    picture.setPixel(2, 20, qRgb(127, 128, 127));
    const QImage at10 = render(picture, "map", 10);
    EXPECT_EQ(at10.pixel(0, 10), kWhite);
    EXPECT_EQ(at10.pixel(0, 20), kWhite) << "nothing lands on the pixel it left";
    EXPECT_EQ(at10.pixel(0, 11), qRgb(0, 0, 0));
    const QImage at1 = render(picture, "map", 1);
    EXPECT_EQ(at1.pixel(1, 19), qRgb(128, 128, 127));
    EXPECT_EQ(at1.pixel(2, 19), qRgb(0, 0, 0));
    EXPECT_EQ(render(filled(5, 5, qRgb(0, 0, 0)), "map", 100), filled(5, 5, qRgb(0, 0, 0)));
}
