#include "distort_render.h"

#include "fx/effects/picture_buffer.h"
#include "fx/effects/random_jump.h"
#include "fx/effects/row_bands.h"
#include "fx/effects/warp.h"
#include "imaging/random.h"
#include "imaging/row_view.h"
#include "imaging/whole_pixel.h"
#include "tests/fx/row_threads_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

// wave, ripple tooth, ripple random and brightness map move pixels within their column in
// place, on bands of columns. On a picture wide enough for several bands and large enough for two
// threads, each is checked against the plain rule applied to a copy of the picture.
namespace {

using imaging::copyWholePixel;

constexpr int kWidth = 700;
constexpr int kHeight = 100;

std::uint8_t *at(QImage &picture, int x, int y)
{
    return picture.scanLine(y) + 3 * x;
}

QImage referenceWave(QImage picture, int amplitude, fx::WaveMode mode, int multiplier)
{
    const int lowest = picture.height() - 1 - 2 * amplitude;
    if (lowest < amplitude)
        return picture;
    const double frequency = (std::numbers::pi / 2) / amplitude;
    const QImage copy = picture.copy();
    long previous = 0;
    for (int x = 0; x < picture.width(); ++x) {
        const int drop = amplitude + static_cast<int>(previous);
        for (int y = amplitude; y <= lowest; ++y)
            copyWholePixel(copy.constScanLine(y) + 3 * x, at(picture, x, y + drop));
        const double sine = amplitude * std::sin(frequency * x);
        if (mode == fx::WaveMode::Sine)
            previous = std::lrint(sine);
        else if (mode == fx::WaveMode::SineCosine)
            previous = std::lrint(sine * std::cos(frequency * x));
        else
            previous = std::lrint(sine * std::sin(multiplier * frequency * x));
    }
    return picture;
}

QImage referenceRippleTooth(QImage picture, int amount)
{
    const int depth = std::min(picture.height() / 2, amount);
    const QImage copy = picture.copy();
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y + depth < picture.height(); ++y)
            copyWholePixel(copy.constScanLine(y) + 3 * x, at(picture, x, y + x % (depth + 1)));
    return picture;
}

QImage referenceBrightnessMap(QImage picture, int amount)
{
    const QImage copy = picture.copy();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint8_t *pixel = copy.constScanLine(y) + 3 * x;
            const int sum = pixel[0] + pixel[1] + pixel[2];
            const int row = y - static_cast<int>(std::lrint(sum / 3.0 / 255.0 * amount));
            if (row >= 0)
                copyWholePixel(pixel, at(picture, x, row));
        }
    return picture;
}

// Ripple random drawn from one generator in pixel order, rows from the bottom up: pixel x >= 1
// drops by the draw made after pixel x - 1.
QImage referenceRippleRandom(QImage picture, int amount, std::uint32_t seed)
{
    const int depth = std::min(picture.height() / 2, amount);
    imaging::RandomGenerator random;
    random.setSeed(seed);
    for (int y = picture.height() - 1 - depth; y >= 0; --y) {
        int drop = 0;
        for (int x = 0; x < picture.width(); ++x) {
            copyWholePixel(at(picture, x, y), at(picture, x, y + drop));
            drop = random.next(depth);
        }
    }
    return picture;
}

// The seed `steps` steps of the generator before `end`: ripple random reseeds from the clock,
// and the seed it leaves, W (H - depth) draws on, tells where it started.
std::uint32_t seedBefore(std::uint32_t end, std::uint64_t steps)
{
    const fx::RandomJump jump = fx::RandomJump::steps(steps);
    // The inverse of an odd number modulo 2^32 by Newton's iteration.
    std::uint32_t inverse = jump.multiplier;
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - jump.multiplier * inverse;
    return (end - jump.increment) * inverse;
}

// Runs ripple random and checks it against the serial draws from the seed it started from.
void expectSerialRippleRandom(const QImage &picture, int amount)
{
    QImage result = picture.copy();
    imaging::RandomGenerator random;
    fx::rippleRandom(imaging::rowView(result), amount, random);
    const int depth = std::min(picture.height() / 2, amount);
    const std::uint64_t draws
        = static_cast<std::uint64_t>(picture.width()) * (picture.height() - depth);
    const std::uint32_t start = seedBefore(random.seed(), draws);
    EXPECT_EQ(result, referenceRippleRandom(picture, amount, start)) << amount;
    EXPECT_NE(result, picture) << amount;
}

class ColumnMoves : public fxtest::OnRowThreads
{
protected:
    // The routine run on a copy of the wide picture.
    template <typename Routine> QImage run(Routine routine)
    {
        QImage result = picture.copy();
        routine(imaging::rowView(result));
        return result;
    }

    const QImage picture = distort_test::patterned(kWidth, kHeight, 3);
};

TEST_P(ColumnMoves, WaveInEveryModeMatchesThePlainRule)
{
    struct Case
    {
        int amplitude;
        fx::WaveMode mode;
        int multiplier;
    };
    for (const Case &c :
         {Case {15, fx::WaveMode::Sine, 0}, Case {33, fx::WaveMode::Sine, 0},
          Case {15, fx::WaveMode::SineCosine, 0}, Case {20, fx::WaveMode::Inference, 7}}) {
        const QImage result = run([&](const imaging::RowView &view) {
            fx::wave(view, c.amplitude, c.mode, c.multiplier);
        });
        EXPECT_EQ(result, referenceWave(picture, c.amplitude, c.mode, c.multiplier))
            << "amplitude " << c.amplitude << " mode " << static_cast<int>(c.mode);
    }
}

TEST_P(ColumnMoves, RippleToothMatchesThePlainRule)
{
    for (int amount : {3, 40, 100}) {
        const QImage result
            = run([&](const imaging::RowView &view) { fx::rippleTooth(view, amount); });
        EXPECT_EQ(result, referenceRippleTooth(picture, amount)) << amount;
    }
}

TEST_P(ColumnMoves, BrightnessMapMatchesThePlainRule)
{
    for (int amount : {1, 37, 100}) {
        const QImage result
            = run([&](const imaging::RowView &view) { fx::brightnessMap(view, amount); });
        EXPECT_EQ(result, referenceBrightnessMap(picture, amount)) << amount;
    }
}

TEST_P(ColumnMoves, RippleRandomMatchesTheSerialDraws)
{
    for (int amount : {3, 100})
        expectSerialRippleRandom(picture, amount);
}

// Strips of columns start their draws and their ring anew: widths around a strip, one pixel
// beside column 0, pictures barely taller than the reach.
TEST_P(ColumnMoves, RippleRandomAndMapFollowTheirRulesOnAwkwardSizes)
{
    struct Size
    {
        int width, height;
    };
    for (const Size size : {Size {2, 9}, Size {129, 40}, Size {130, 7}, Size {257, 201}}) {
        const QImage picture = distort_test::patterned(size.width, size.height, 4);
        expectSerialRippleRandom(picture, 100);
        QImage mapped = picture.copy();
        fx::brightnessMap(imaging::rowView(mapped), 100);
        EXPECT_EQ(mapped, referenceBrightnessMap(picture, 100)) << size.width << "x" << size.height;
    }
}

// Drops deeper than 16 bits: the draws stay whole numbers.
TEST_P(ColumnMoves, RippleRandomDrawsDeepDropsToo)
{
    expectSerialRippleRandom(distort_test::patterned(3, 80011, 2), 40000);
}

// The sliders stop at 1 or 3, but a caller may pass less: nothing moves, nothing is written
// outside the picture.
TEST(ColumnMovesBadInput, NegativeAmountsMoveNothing)
{
    const QImage picture = distort_test::patterned(kWidth, kHeight, 6);
    imaging::RandomGenerator random;
    const std::function<void(const imaging::RowView &, int)> routines[] = {
        [](const imaging::RowView &view, int amount) { fx::rippleTooth(view, amount); },
        [&random](const imaging::RowView &view, int amount) {
            fx::rippleRandom(view, amount, random);
        },
        [](const imaging::RowView &view, int amount) { fx::brightnessMap(view, amount); },
    };
    for (const auto &routine : routines)
        for (int amount : {0, -1, -50}) {
            QImage result = picture.copy();
            routine(imaging::rowView(result), amount);
            EXPECT_EQ(result, picture) << amount;
        }
}

TEST(RippleRandomCancel, LeavesThePictureAndTheGeneratorAsTheyWere)
{
    const QImage picture = distort_test::patterned(kWidth, kHeight, 5);
    QImage result = picture.copy();
    imaging::RandomGenerator random;
    random.setSeed(1234);
    const std::atomic<bool> cancelled {true};
    const fx::CancelScope scope(cancelled);
    EXPECT_THROW(fx::rippleRandom(imaging::rowView(result), 50, random), fx::RenderCancelled);
    EXPECT_EQ(random.seed(), 1234u);
    EXPECT_EQ(result, picture);
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoCores, ColumnMoves, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "_threads";
                         });

} // namespace
