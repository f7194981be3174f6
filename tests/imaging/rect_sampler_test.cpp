#include "imaging/rect_sampler.h"
#include "tests/support/test_pictures.h"

#include "imaging/error.h"
#include "imaging/rect_sampler_kernels.h"

#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

// A soft bright upright line (sigma 6 pixels) on black, its centre at column cx. Every row
// alike, so that the rows' rounding does not add up to a jitter of its own.
QImage linePicture(int width, int height, double cx)
{
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double d2 = std::pow(x + 0.5 - cx, 2);
            const auto value = std::uint8_t(std::lrint(250 * std::exp(-d2 / 72)));
            std::fill_n(picture.scanLine(y) + 3 * x, 3, value);
        }
    return picture;
}

// The brightness-weighted centre of the green channel.
QPointF centroid(const QImage &picture)
{
    double total = 0, sx = 0, sy = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const double v = picture.constScanLine(y)[3 * x + 1];
            total += v;
            sx += v * (x + 0.5);
            sy += v * (y + 0.5);
        }
    return {sx / total, sy / total};
}

QImage frameOf(int width, int height)
{
    return QImage(width, height, QImage::Format_BGR888);
}

bool sameBytes(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 3) != 0)
            return false;
    return true;
}

} // namespace

TEST(RectSampler, WholePixelAreasOfTheTargetSizeCopyPixelsExactly)
{
    const QImage source = noisePicture(40, 30);
    QImage target = frameOf(30, 20);
    imaging::sampleRectangle(source, QRectF(7, 5, 30, 20), target, {});
    EXPECT_TRUE(sameBytes(target, source.copy(7, 5, 30, 20)));
}

TEST(RectSampler, OutsideThePictureIsTheFillColour)
{
    const QImage source = noisePicture(20, 20);
    QImage target = frameOf(20, 20);
    imaging::sampleRectangle(source, QRectF(-10, 0, 20, 20), target, {10, 20, 30});
    // Columns 0..7 are beyond the reach of the cubic from the picture's edge.
    for (int x = 0; x < 8; ++x) {
        const std::uint8_t *pixel = target.constScanLine(9) + 3 * x;
        EXPECT_EQ(pixel[0], 10);
        EXPECT_EQ(pixel[1], 20);
        EXPECT_EQ(pixel[2], 30);
    }
    EXPECT_EQ(std::memcmp(target.constScanLine(9) + 30, source.constScanLine(9), 30), 0);
}

TEST(RectSampler, RowRangesDrawTheSameFrameAsOnePass)
{
    const QImage source = noisePicture(90, 70);
    const QRectF area(3.3, 2.7, 61.5, 44.25);
    QImage whole = frameOf(40, 30);
    imaging::sampleRectangle(source, area, whole, {});
    QImage parts = frameOf(40, 30);
    imaging::sampleRectangle(source, area, parts, {}, 0, 13);
    imaging::sampleRectangle(source, area, parts, {}, 13, 30);
    EXPECT_TRUE(sameBytes(whole, parts));
}

// A pan and a zoom by fractions of a pixel a frame: the line moves by that fraction every
// frame, never twice the same place, never stepping (beyond what 8-bit rounding gives).
TEST(RectSampler, SlowPansAndZoomsMoveTheLineSmoothly)
{
    const QImage source = linePicture(400, 200, 210.0);
    struct Case
    {
        const char *name;
        double shrink; // source pixels per target pixel
        double stepX; // per frame, in source pixels
        double zoom; // per frame
    } cases[] = {
        {"pan 1:1", 1.0, 0.3, 1.0},
        {"pan shrinking 2.1x", 2.1, 0.63, 1.0},
        {"pan enlarging 0.5x", 0.5, 0.15, 1.0},
        {"zoom", 2.0, 0.0, 0.998},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The frame holds the line's profile whole: 80 source pixels high at least.
        const int height = int(std::ceil(80 / c.shrink));
        QImage target = frameOf(2 * height, height);
        std::vector<double> positions;
        double width = 2 * height * c.shrink;
        for (int frame = 0; frame < 30; ++frame) {
            // The zoom's centre sits off the line, so the line drifts as the view narrows.
            const QRectF area(200 + frame * c.stepX - width / 2, 100 - width / 4, width, width / 2);
            imaging::sampleRectangle(source, area, target, {});
            const double expectedX = (210.0 - area.left()) / (width / target.width());
            positions.push_back(centroid(target).x());
            EXPECT_NEAR(centroid(target).x(), expectedX, 0.02) << "frame " << frame;
            width *= c.zoom;
        }
        for (std::size_t i = 2; i < positions.size(); ++i) {
            const double step = positions[i] - positions[i - 1];
            const double before = positions[i - 1] - positions[i - 2];
            EXPECT_NE(step, 0.0) << "frame " << i;
            EXPECT_LT(std::abs(step - before), 0.03) << "frame " << i;
        }
    }
}

// One-pixel lines shrunk to 0.6x and panned slowly: a fixed window's mean stays put.
TEST(RectSampler, FineLinesShrunkAndPannedDoNotShimmer)
{
    QImage source(600, 200, QImage::Format_BGR888);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            std::fill_n(source.scanLine(y) + 3 * x, 3, x % 2 ? 255 : 0);
    QImage target = frameOf(180, 100);
    std::vector<double> means;
    for (int frame = 0; frame < 40; ++frame) {
        imaging::sampleRectangle(source, QRectF(50 + frame * 0.37, 10, 300, 166.6667), target, {});
        double sum = 0;
        for (int y = 20; y < 84; ++y)
            for (int x = 60; x < 124; ++x)
                sum += target.constScanLine(y)[3 * x + 1];
        means.push_back(sum / (64 * 64));
    }
    const double mean = std::accumulate(means.begin(), means.end(), 0.0) / double(means.size());
    double variance = 0;
    for (const double m : means)
        variance += (m - mean) * (m - mean);
    EXPECT_LT(std::sqrt(variance / double(means.size())), 0.1);
    EXPECT_NEAR(mean, 127.5, 1.0);
}

TEST(RectSampler, AreasWithoutSizeOrFarAwayAreRefused)
{
    const QImage source = noisePicture(10, 10);
    QImage target = frameOf(4, 4);
    for (const QRectF &area : {QRectF(0, 0, 0, 5), QRectF(0, 0, 5, -1), QRectF(1e12, 0, 5, 5)})
        EXPECT_THROW(imaging::sampleRectangle(source, area, target, {}), pictoreel::Error);
}

// Every level's kernels give the plain kernels' bytes, over widths that end vectors anywhere.
TEST(RectSampler, WideKernelsMatchThePlainOnes)
{
    const auto plain = imaging::detail::samplerKernels(imaging::SimdLevel::Plain);
    const auto wide = imaging::detail::samplerKernels(imaging::machineSimdLevel());
    if (wide.weighRows == plain.weighRows && wide.sampleColumns == plain.sampleColumns)
        GTEST_SKIP() << "no wider kernels on this processor";
    QRandomGenerator random(11);
    for (int width = 1; width < 70; ++width) {
        SCOPED_TRACE(width);
        const int taps = 1 + width % 9;
        const std::size_t count = std::size_t(3 * width + 40);
        std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(taps));
        std::vector<const std::uint8_t *> rowStarts;
        for (auto &row : rows) {
            row.resize(count);
            for (std::uint8_t &byte : row)
                byte = std::uint8_t(random.bounded(256));
            rowStarts.push_back(row.data());
        }
        std::vector<float> rowWeights(static_cast<std::size_t>(taps));
        for (float &weight : rowWeights)
            weight = float(random.bounded(1.0)) - 0.2f;
        std::vector<float> sumsPlain(count), sumsWide(count);
        plain.weighRows(sumsPlain.data(), rowStarts.data(), rowWeights.data(), taps, count);
        wide.weighRows(sumsWide.data(), rowStarts.data(), rowWeights.data(), taps, count);
        EXPECT_EQ(sumsPlain, sumsWide);

        // Sums beyond the byte range on both sides, so that the clamping is compared too.
        std::vector<float> columns(std::size_t(3 * (width + taps + 4) + 1));
        for (float &value : columns)
            value = float(random.bounded(300.0)) - 20.0f;
        std::vector<int> first(static_cast<std::size_t>(width));
        std::vector<float> weights(std::size_t(width * taps));
        for (int x = 0; x < width; ++x)
            first[std::size_t(x)] = int(random.bounded(5));
        for (float &weight : weights)
            weight = float(random.bounded(1.0)) - 0.2f;
        std::vector<std::uint8_t> outPlain(std::size_t(3 * width)), outWide(outPlain.size());
        plain.sampleColumns(columns.data(), first.data(), weights.data(), taps, width,
                            outPlain.data());
        wide.sampleColumns(columns.data(), first.data(), weights.data(), taps, width,
                           outWide.data());
        EXPECT_EQ(outPlain, outWide);
    }
}
