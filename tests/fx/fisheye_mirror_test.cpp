#include "distort_render.h"

#include "fx/effects/row_bands.h"
#include "fx/effects/warp.h"
#include "imaging/row_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <tuple>

// fisheye works out one lens offset for four mirror pixels and gathers before it blends; the
// reference here is the lens formula applied to each pixel on its own, on pictures of even
// and odd sides, down to one pixel, at lens sizes that put pixels past, inside and exactly
// on the rim.
namespace {

long long wrapped(long long whole, int size)
{
    if (whole < 0)
        return (size - 1) - (-whole) % size;
    return whole % size;
}

struct Axis
{
    int first;
    int second;
    float firstWeight;
    float secondWeight;
};

Axis axis(float position, int size)
{
    const long long whole = static_cast<long long>(position);
    Axis result;
    if (position >= 0) {
        const float fraction = position - static_cast<float>(whole);
        result.firstWeight = 1 - fraction;
        result.secondWeight = fraction;
    } else {
        const float gap = static_cast<float>(whole) - position;
        result.firstWeight = gap;
        result.secondWeight = 1 - gap;
    }
    result.first = static_cast<int>(wrapped(whole, size));
    result.second = result.first + 1 > size - 1 ? 0 : result.first + 1;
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

class FisheyeAgainstTheFormula : public testing::TestWithParam<int>
{
protected:
    void SetUp() override { fx::setRowThreads(GetParam()); }
    void TearDown() override { fx::setRowThreads(0); }
};

TEST_P(FisheyeAgainstTheFormula, EveryPixelOfEvenAndOddPictures)
{
    const std::tuple<int, int> sizes[] = {{1, 1},   {2, 1},   {1, 2},   {2, 2},  {3, 2},
                                          {10, 30}, {40, 30}, {41, 31}, {64, 7}, {400, 300}};
    for (const auto &[width, height] : sizes) {
        QImage original = distort_test::patterned(width, height);
        const imaging::RowView source = imaging::rowView(original);
        for (float factor : {0.5F, 0.55F, 0.6F, 0.83F, 1.0F}) {
            QImage result(width, height, QImage::Format_BGR888);
            result.fill(Qt::white);
            fx::fisheye(source, imaging::rowView(result), factor);
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    std::uint8_t expected[3];
                    referencePixel(source, factor, x, y, expected);
                    const std::uint8_t *actual = result.constScanLine(y) + 3 * x;
                    if (actual[0] != expected[0] || actual[1] != expected[1]
                        || actual[2] != expected[2])
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0) << width << "x" << height << " factor " << factor;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoCores, FisheyeAgainstTheFormula, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "_threads";
                         });

} // namespace
