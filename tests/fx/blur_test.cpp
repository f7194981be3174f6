/*
 * Checks the blurring and block effects against slow references that follow each rule pixel by
 * pixel, and against values worked out by hand. The effects change a picture in place through a
 * view, so a test keeps a copy of the original wherever it compares with it. Split blur reads
 * pixels it has already rewritten, which makes its scan order part of the result; the mean filter
 * must instead give what the untouched picture would. The mean filter is also run on several
 * thread counts and at each SIMD level the machine can run, and the paths must agree exactly.
 */
#include "fx/effect_table.h"
#include "fx/effects/blur.h"
#include "fx/effects/mosaic.h"
#include "fx/effects/seamless.h"
#include "fx/effects/smooth.h"
#include "fx/effects/smooth_kernels.h"
#include "tests/fx/pictures.h"
#include "tests/fx/row_threads_fixture.h"
#include "tests/imaging/simd_levels.h"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using fxtest::Bgr;

namespace {

// Split blur pixel by pixel as the rule reads, with the far edge kept inside the picture.
QImage referenceSplitBlur(QImage picture, int a)
{
    const int w = picture.width();
    const int h = picture.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are rewritten from the top and pixels from the left, so samples above or to the
            // left are already blurred while those below or to the right are mostly still
            // original. Reading from a separate copy would give other results.
            const int u = y - a >= 0 ? y - a : y;
            // Past the bottom the sample comes from row h - y near the top instead of the last
            // row: with h = 100, a = 5 and y = 97 it is row 3. For y = 0 that would be row h, one
            // too far, hence the limit of h - 1.
            const int l = y + a < h ? y + a : std::min(h - y, h - 1);
            const int p = x - a >= 0 ? x - a : x;
            const int q = x + a < w ? x + a : std::min(w - x, w - 1);
            Bgr out;
            for (int c = 0; c < 3; ++c)
                out[c] = (fxtest::at(picture, p, u)[c] + fxtest::at(picture, p, l)[c]
                          + fxtest::at(picture, q, u)[c] + fxtest::at(picture, q, l)[c])
                    / 4;
            // Stored at once rather than after the scan, because later pixels have to read it.
            fxtest::set(picture, x, y, out);
        }
    return picture;
}

TEST(SplitBlur, MatchesThePixelByPixelRuleForEveryShapeAndDistance)
{
    // The distances reach well past most of these sizes, so the near edge, where a sample stays on
    // the pixel's own row or column, and the far edge are both met, often together.
    for (const QSize size :
         {QSize(1, 1), QSize(1, 7), QSize(7, 1), QSize(2, 3), QSize(9, 6), QSize(31, 17)})
        for (int a : {1, 2, 3, 5, 8, 30}) {
            QImage picture = fxtest::patterned(size.width(), size.height(), a);
            const QImage expected = referenceSplitBlur(picture, a);
            fx::splitBlur(fxtest::view(picture), a);
            EXPECT_EQ(picture, expected) << size.width() << "x" << size.height() << " a=" << a;
        }
}

TEST(SplitBlur, OneColourStaysForDistancesInsideThePicture)
{
    // Four equal samples add up to a multiple of 4, so the division loses nothing. At distance 0
    // each of the four is the pixel itself.
    for (int a : {0, 1, 4, 9}) {
        QImage picture = fxtest::filled(10, 12, {17, 130, 240});
        fx::splitBlur(fxtest::view(picture), a);
        EXPECT_EQ(picture, fxtest::filled(10, 12, {17, 130, 240})) << a;
    }
}

TEST(SplitBlur, BottomRowsTakeTheirLowerSamplesFromTheTop)
{
    // The columns are all alike, so only the upper and lower samples matter and each result is
    // their average, rounded down.
    QImage picture = fxtest::filled(20, 100, {255, 255, 255});
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 20; ++x)
            fxtest::set(picture, x, y, {0, 0, 0});
    fx::splitBlur(fxtest::view(picture), 5);
    for (int x : {0, 7, 19}) {
        // Rows 95 to 99 take their lower samples from black rows 5 to 1, and their upper ones from
        // rows 90 to 94, already blurred to 254: (254 + 0) / 2 = 127.
        for (int y = 95; y < 100; ++y)
            EXPECT_EQ(fxtest::at(picture, x, y), (Bgr {127, 127, 127})) << x << "," << y;
        // Rounding down leaves 254: each band of five rows averages the band above with 255, going
        // 127, 191, 223, 239, 247, 251, 253, 254, and (254 + 255) / 2 stays at 254.
        EXPECT_EQ(fxtest::at(picture, x, 94), (Bgr {254, 254, 254})) << x;
        // Row 44 reaches down to row 49, the last black one, so it stays black.
        EXPECT_EQ(fxtest::at(picture, x, 44), (Bgr {0, 0, 0})) << x;
    }
}

TEST(GaussianBlur, SliderOneIsTwoSplitBlursOfThree)
{
    QImage working = fxtest::patterned(13, 11);
    QImage expected = working;
    fx::splitBlur(fxtest::view(expected), 3);
    fx::splitBlur(fxtest::view(expected), 3);
    QImage other = fxtest::filled(13, 11, {0, 0, 0});
    // The routine gets four views and must change the third. The others share one black picture,
    // so taking pixels from a wrong view would show in the result.
    fx::effectTable[fx::findEffect("gaussian blur")].routine(
        {fxtest::view(other), fxtest::view(other), fxtest::view(working), fxtest::view(other)}, 1,
        0);
    EXPECT_EQ(working, expected);
}

TEST(Seamless, HundredByHundredReplacesTheTopAndRightBands)
{
    const QImage before = fxtest::patterned(100, 100);
    QImage picture = before;
    fx::seamless(fxtest::view(picture), 5);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // With 5 as the divisor each band is a fifth of the side, 20 rows at the top and 20
            // columns at the right.
            const bool replaced = y < 20 || x >= 80;
            if (!replaced) {
                ASSERT_EQ(fxtest::at(picture, x, y), fxtest::at(before, x, y)) << x << "," << y;
            }
        }
    // Compared with the result's own column 0, not the original's, because the top band has
    // changed that column in rows 0 to 19.
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ(fxtest::at(picture, 99, y), fxtest::at(picture, 0, y)) << y;
    // Stops before column 80, where the right band also has a say in the colour.
    for (int x = 0; x < 80; ++x) {
        EXPECT_EQ(fxtest::at(picture, x, 0), fxtest::at(before, x, 99)) << x;
        EXPECT_EQ(fxtest::at(picture, x, 20), fxtest::at(before, x, 20)) << x;
    }
    // Column 79 is the last left alone; column 80 is written with weight 19/20.
    EXPECT_EQ(fxtest::at(picture, 79, 50), fxtest::at(before, 79, 50));
}

TEST(Seamless, FadesLinearlyWithHalvesToEven)
{
    // Bottom row 0 and row 20 at 1 in blue, 200 in green: row 10 lies half way.
    QImage picture = fxtest::filled(100, 100, {1, 200, 7});
    // The bottom row becomes the source of the fade. Red is 7 at both ends, so it must come out as
    // 7 at any weight.
    for (int x = 0; x < 100; ++x)
        fxtest::set(picture, x, 99, {0, 0, 7});
    fx::seamless(fxtest::view(picture), 5);
    // Column 40 lies outside the right band, so only the vertical fade acts on it. Row y has
    // weight y / 20 for its own colour: row 5 gives green 200 * 5 / 20 = 50.
    EXPECT_EQ(fxtest::at(picture, 40, 10), (Bgr {0, 100, 7})); // 0.5 rounds to 0
    EXPECT_EQ(fxtest::at(picture, 40, 5), (Bgr {0, 50, 7})); // 0.25
    EXPECT_EQ(fxtest::at(picture, 40, 15), (Bgr {1, 150, 7})); // 0.75
    EXPECT_EQ(fxtest::at(picture, 40, 30), (Bgr {1, 200, 7}));

    // Right band on a row of 0 at the left and 3 elsewhere: column 99 - i gets 3i/20.
    QImage row = fxtest::filled(100, 1, {3, 3, 3});
    fxtest::set(row, 0, 0, {0, 0, 0});
    fx::seamless(fxtest::view(row), 5);
    EXPECT_EQ(fxtest::at(row, 99, 0)[0], 0);
    // The one exact half is i = 10, where 1.5 becomes 2.
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(fxtest::at(row, 99 - i, 0)[0], std::lrint(3.0 / 20 * i)) << i;
}

TEST(Seamless, SmallPicturesOnlyCopyTheEdges)
{
    // A fifth of 4 or of 2 is less than one pixel, so there is nothing to fade, yet the edge row
    // and column are still replaced. Both right-hand corners end up with the original bottom left
    // colour.
    QImage picture = fxtest::patterned(4, 2);
    const QImage before = picture;
    fx::seamless(fxtest::view(picture), 5);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(fxtest::at(picture, x, 0), fxtest::at(before, x, 1));
    EXPECT_EQ(fxtest::at(picture, 3, 0), fxtest::at(before, 0, 1));
    EXPECT_EQ(fxtest::at(picture, 3, 1), fxtest::at(before, 0, 1));
    EXPECT_EQ(fxtest::at(picture, 2, 1), fxtest::at(before, 2, 1));
}

TEST(Mosaic, EveryBlockTakesItsTopLeftColour)
{
    // 40 is no multiple of 15 or 30, so the last blocks are cut off, and at 40 one block covers
    // the picture. With b = 15, column 37 takes its colour from 37 / 15 * 15 = 30.
    for (int b : {15, 2, 30, 40}) {
        const QImage before = fxtest::patterned(40, 40, b);
        QImage picture = before;
        fx::mosaic(fxtest::view(picture), b);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(fxtest::at(picture, x, y), fxtest::at(before, x / b * b, y / b * b))
                    << "b=" << b << " " << x << "," << y;
    }
}

// Mean of the square around (x, y) cut at the edges, halves to even.
Bgr referenceMean(const QImage &picture, int x, int y, int r)
{
    Bgr out;
    for (int c = 0; c < 3; ++c) {
        int sum = 0;
        int count = 0;
        // The window is cut, not padded, and the sum is divided by the pixels really inside it: at
        // radius 1 a corner averages 4 and an inner pixel 9.
        for (int v = std::max(0, y - r); v <= std::min(picture.height() - 1, y + r); ++v)
            for (int u = std::max(0, x - r); u <= std::min(picture.width() - 1, x + r); ++u) {
                sum += fxtest::at(picture, u, v)[c];
                ++count;
            }
        out[c] = static_cast<int>(std::lrint(static_cast<double>(sum) / count));
    }
    return out;
}

// Every way of smoothing against the rule, on one thread, two and five (rows in chunks, each
// reading rows its neighbours rewrite): single pixels, single rows and columns, windows wider
// than the picture, widths that end at every point of the wide path's steps, and pictures
// wide enough for its whole-load middle.
class SmoothPaths : public fxtest::OnRowThreads
{
};

TEST_P(SmoothPaths, EveryPixelIsTheMeanOfItsSquare)
{
    // Path 0 in a failure message is fx::smooth itself; the paths after it follow the order of
    // runnableLevels.
    std::vector<std::function<void(const imaging::RowView &, int)>> paths {fx::smooth};
    for (const imaging::SimdLevel level : simdtest::runnableLevels())
        paths.push_back(
            [kernels = fx::smoothKernelsFor(level)](const imaging::RowView &view, int r) {
                fx::detail::smoothWith(kernels, view, r);
            });
    const QSize sizes[]
        = {{1, 1}, {1, 6}, {6, 1}, {11, 9}, {70, 13}, {21, 3}, {22, 45}, {43, 20}, {150, 50}};
    for (const QSize size : sizes)
        for (int r : {1, 2, 5, 20}) {
            const QImage before = fxtest::patterned(size.width(), size.height(), r);
            // Worked out once per size and radius, as the reference visits the whole window for
            // each pixel, and always read from before, so no smoothed value enters a mean.
            QImage expected = before;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    fxtest::set(expected, x, y, referenceMean(before, x, y, r));
            for (std::size_t path = 0; path < paths.size(); ++path) {
                // Each path starts from the unsmoothed picture again, otherwise the second would
                // smooth the first one's output.
                QImage picture = before;
                paths[path](fxtest::view(picture), r);
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x)
                        ASSERT_EQ(fxtest::at(picture, x, y), fxtest::at(expected, x, y))
                            << "path " << path << " " << size.width() << "x" << size.height()
                            << " r=" << r << " " << x << "," << y;
            }
        }
}

// All 255 (the largest sums every path must carry without overflow, in 16 bits up to radius
// 5 and in 32 above) and all 0 stay as they are.
TEST_P(SmoothPaths, FlatPicturesStayFlat)
{
    // At radius 5 the sum is 121 * 255 = 30855, which fits 16 bits; at radius 20 it is 1681 * 255
    // = 428655, which does not. Radii 5 and 6 stand on either side of the change of width.
    for (const int value : {0, 255})
        for (int r : {1, 5, 6, 20}) {
            QImage picture = fxtest::filled(97, 31, {value, value, value});
            fx::smooth(fxtest::view(picture), r);
            for (int y = 0; y < 31; ++y)
                for (int x = 0; x < 97; ++x)
                    ASSERT_EQ(fxtest::at(picture, x, y), (Bgr {value, value, value}))
                        << value << " r=" << r << " " << x << "," << y;
        }
}

// The values are thread counts. Both TEST_P bodies run once for each, and only through this line.
INSTANTIATE_TEST_SUITE_P(Smooth, SmoothPaths, testing::Values(1, 2, 5));

// The 16-bit reciprocals of the narrow path against whole-number rounding, for every odd
// count they serve and every sum a window of bytes can reach.
TEST(Smooth, NarrowReciprocalsRoundAsWholeNumbers)
{
    for (int count = 3; count <= fx::kLargestNarrowCount; count += 2) {
        const auto [magic, shift] = fx::narrowReciprocalOf(count);
        for (std::uint32_t sum = 0; sum <= 255u * count; ++sum) {
            // An odd count never gives an exact half, since 2 * sum is even and an odd multiple of
            // count is odd, so the rule for halves plays no part.
            const std::uint32_t expected = (2 * sum + count) / (2 * count); // no halves
            // Adding (count - 1) / 2 first turns the rounding down into rounding to the nearest:
            // 255 over 9 becomes 259 / 9, which is 28. The multiplication and the two shifts stand
            // in for that division.
            const std::uint32_t mean = ((sum + (count - 1) / 2) * magic >> 16) >> shift;
            ASSERT_EQ(mean, expected) << sum << " / " << count;
        }
    }
}

TEST(Smooth, SpreadsOneBrightPixel)
{
    // The bright pixel lies in the window of all nine pixels, so the results differ only by how
    // many pixels the edges leave in each window.
    QImage picture = fxtest::filled(3, 3, {0, 0, 0});
    fxtest::set(picture, 1, 1, {255, 255, 255});
    fx::smooth(fxtest::view(picture), 1);
    EXPECT_EQ(fxtest::at(picture, 1, 1)[0], 28); // 255 / 9
    EXPECT_EQ(fxtest::at(picture, 0, 0)[0], 64); // 255 / 4 = 63.75
    EXPECT_EQ(fxtest::at(picture, 1, 0)[0], 42); // 255 / 6 = 42.5, half to even
}

} // namespace
