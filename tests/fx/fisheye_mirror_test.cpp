#include "distort_render.h"

#include "fx/effects/fisheye.h"
#include "fx/effects/fisheye_kernels.h"
#include "fx/effects/row_bands.h"
#include "fx/effects/warp.h"
#include "imaging/row_view.h"
#include "tests/fx/row_threads_fixture.h"
#include "tests/imaging/simd_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

// fisheye works out one lens offset for four mirror pixels, 16 columns at a time where the
// processor allows; the reference here is the lens formula applied to each pixel on its own,
// on pictures of even and odd sides, down to one pixel, at lens sizes that put pixels past,
// inside and exactly on the rim.
namespace {

struct Axis
{
    int first;
    int second;
    float firstWeight;
    float secondWeight;
};

// The rule read straight: the whole part is the position truncated toward zero, and the
// distance d from it (exact in floats) weighs the line away from zero: 1 - d and d at or
// past 0, d and 1 - d below. A whole part below 0 counts back from the last line by its
// size modulo the size; past the last line it wraps to its remainder. The second line is
// the next one, the first line after the last.
Axis axis(float position, int size)
{
    const float whole = std::trunc(position);
    const float distance = std::fabs(position - whole);
    const auto line = static_cast<long long>(whole);
    Axis result;
    result.firstWeight = position >= 0 ? 1 - distance : distance;
    result.secondWeight = position >= 0 ? distance : 1 - distance;
    result.first = static_cast<int>(line < 0 ? size - 1 - std::llabs(line) % size : line % size);
    result.second = (result.first + 1) % size;
    return result;
}

void referencePixel(const imaging::RowView &source, float factor, int x, int y, std::uint8_t *out)
{
    const float centreX = static_cast<float>(source.width) / 2;
    const float centreY = static_cast<float>(source.height) / 2;
    const float radius = static_cast<float>(source.width) * factor;
    const float dx = static_cast<float>(x) - centreX;
    const float dy = static_cast<float>(y) - centreY;
    const float distance = std::sqrt(dx * dx + dy * dy);
    float sampleX = centreX;
    float sampleY = centreY;
    if (distance != 0) {
        const float toEdge = 1 - distance / radius;
        if (toEdge == 0) {
            const std::uint8_t *own = source.pixel(x, y);
            out[0] = own[0];
            out[1] = own[1];
            out[2] = own[2];
            return;
        }
        const float newDistance = (1 / toEdge - 1) * (radius / 2);
        sampleX = centreX + dx * newDistance / distance;
        sampleY = centreY + dy * newDistance / distance;
    }
    const Axis across = axis(sampleX, source.width);
    const Axis down = axis(sampleY, source.height);
    const std::uint8_t *top = source.row(down.first);
    const std::uint8_t *bottom = source.row(down.second);
    for (int c = 0; c < 3; ++c) {
        float sum = top[3 * across.first + c] * across.firstWeight * down.firstWeight;
        sum += top[3 * across.second + c] * across.secondWeight * down.firstWeight;
        sum += bottom[3 * across.first + c] * across.firstWeight * down.secondWeight;
        sum += bottom[3 * across.second + c] * across.secondWeight * down.secondWeight;
        out[c] = static_cast<std::uint8_t>(std::lrint(sum));
    }
}

// How many pixels of result differ from the formula.
int pixelsOffTheFormula(const imaging::RowView &source, const QImage &result, float factor)
{
    int wrong = 0;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            std::uint8_t expected[3];
            referencePixel(source, factor, x, y, expected);
            const std::uint8_t *actual = result.constScanLine(y) + 3 * x;
            if (actual[0] != expected[0] || actual[1] != expected[1] || actual[2] != expected[2])
                ++wrong;
        }
    return wrong;
}

using FisheyeWay = std::function<void(const imaging::RowView &, const imaging::RowView &, float)>;

QImage throughFisheye(FisheyeWay way, const QImage &original, float factor)
{
    QImage copy = original;
    QImage result(original.width(), original.height(), QImage::Format_BGR888);
    result.fill(Qt::white);
    way(imaging::rowView(copy), imaging::rowView(result), factor);
    return result;
}

class FisheyeAgainstTheFormula : public fxtest::OnRowThreads
{
};

TEST_P(FisheyeAgainstTheFormula, EveryPixelOfEvenAndOddPictures)
{
    const std::tuple<int, int> sizes[] = {{1, 1},   {2, 1},   {1, 2},   {2, 2},  {3, 2},
                                          {10, 30}, {40, 30}, {41, 31}, {64, 7}, {400, 300}};
    for (const auto &[width, height] : sizes) {
        QImage original = distort_test::patterned(width, height);
        for (float factor : {0.5F, 0.55F, 0.6F, 0.83F, 1.0F}) {
            const QImage result = throughFisheye(fx::fisheye, original, factor);
            EXPECT_EQ(pixelsOffTheFormula(imaging::rowView(original), result, factor), 0)
                << width << "x" << height << " factor " << factor;
        }
    }
}

// fisheye at every level this processor runs, each against the formula.
std::vector<std::pair<const char *, FisheyeWay>> fisheyeWays()
{
    std::vector<std::pair<const char *, FisheyeWay>> ways;
    for (const imaging::SimdLevel level : simdtest::runnableLevels())
        ways.emplace_back(imaging::simdLevelName(level),
                          [kernels = fx::fisheyeKernelsFor(level)](const imaging::RowView &source,
                                                                   const imaging::RowView &working,
                                                                   float factor) {
                              fx::detail::fisheyeWith(kernels, source, working, factor);
                          });
    return ways;
}

TEST(FisheyeWays, EveryPixelOfWidthsAroundSixteenColumns)
{
    // The wide way draws columns 1 .. (width - 1) / 2 sixteen at a time from width 32 on,
    // with the rest of a 16 and the columns without a mirror column left over.
    const std::tuple<int, int> sizes[] = {{1, 1},  {3, 2},   {31, 5},  {32, 1},  {33, 2},
                                          {47, 3}, {64, 31}, {65, 30}, {97, 61}, {130, 17}};
    for (const auto &[name, way] : fisheyeWays())
        for (const auto &[width, height] : sizes) {
            QImage original = distort_test::patterned(width, height, 3);
            for (float factor : {0.5F, 0.55F, 0.6F, 0.83F, 1.0F}) {
                const QImage result = throughFisheye(way, original, factor);
                EXPECT_EQ(pixelsOffTheFormula(imaging::rowView(original), result, factor), 0)
                    << name << " " << width << "x" << height << " factor " << factor;
            }
        }
}

TEST(FisheyeWays, SamplesBeyondTheRangeOfInt)
{
    // Column 1 of the middle row lies 499.5 from the centre. A lens a few steps of float
    // wider leaves it a hair inside the rim, and sends it to a sample beyond 2^31.
    const int width = 1001;
    const int height = 4;
    float factor = 499.5F / width;
    float farthest = 0;
    for (float candidate = factor, step = 0; step < 64;
         ++step, candidate = std::nextafter(candidate, 1.0F)) {
        const float radius = static_cast<float>(width) * candidate;
        const float toEdge = 1 - 499.5F / radius;
        if (toEdge == 0)
            continue;
        const float sample = std::abs(499.5F - (1 / toEdge - 1) * (radius / 2));
        if (sample > farthest) {
            farthest = sample;
            factor = candidate;
        }
    }
    ASSERT_GT(farthest, 0x1p31F);
    QImage original = distort_test::patterned(width, height, 7);
    for (const auto &[name, way] : fisheyeWays())
        EXPECT_EQ(pixelsOffTheFormula(imaging::rowView(original),
                                      throughFisheye(way, original, factor), factor),
                  0)
            << name;
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoCores, FisheyeAgainstTheFormula, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "_threads";
                         });

// The wrap of a sample's first line, worked out by hand from the rule: below 0 it is
// (size - 1) - (-whole mod size), past the last line whole mod size. The formula above uses
// the same rule, so these values hold both to it.
TEST(FisheyeWrap, HandWorkedFirstLines)
{
    const struct
    {
        float position;
        int size;
        int first;
    } cases[] = {
        {0.0F, 5, 0},     {4.99F, 5, 4}, {5.0F, 5, 0},      {7.5F, 5, 2},       {10.0F, 5, 0},
        {14.25F, 5, 4},   {-0.5F, 5, 0}, {-1.0F, 5, 3},     {-1.75F, 5, 3},     {-4.0F, 5, 0},
        {-5.0F, 5, 4},    {-6.5F, 5, 3}, {0x1.8p31F, 5, 2}, {-0x1.8p31F, 5, 2}, {0x1p40F, 7, 2},
        {-0x1p40F, 7, 4}, {3.5F, 1, 0},  {-3.5F, 1, 0},     {1.0F, 2, 1},       {-2.0F, 2, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fx::fisheyeFirstLine(c.position, c.size), c.first)
            << c.position << " in " << c.size;
        EXPECT_EQ(axis(c.position, c.size).first, c.first) << c.position << " in " << c.size;
    }
}

// A picture of even sides shows the source pixel (W / 2, H / 2) at its centre: distance 0
// samples the centre itself, with weights 1 and 0.
TEST(FisheyeWays, TheCentreOfAnEvenPictureIsTheSourcePixelThere)
{
    for (const auto &[name, way] : fisheyeWays())
        for (const auto &[width, height] :
             {std::pair {2, 2}, std::pair {40, 30}, std::pair {64, 8}}) {
            QImage original = distort_test::patterned(width, height, 5);
            const QImage result = throughFisheye(way, original, 0.6F);
            const std::uint8_t *expected = original.constScanLine(height / 2) + 3 * (width / 2);
            const std::uint8_t *actual = result.constScanLine(height / 2) + 3 * (width / 2);
            EXPECT_TRUE(std::equal(expected, expected + 3, actual))
                << name << " " << width << "x" << height;
        }
}

} // namespace
