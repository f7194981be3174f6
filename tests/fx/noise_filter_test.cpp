/*
 * Tests the noise, channel filter and emboss routines on tiny pictures whose results can be worked
 * out per pixel. Several noise tests seed the shared process generator, run a routine on it and
 * replay the draws on a separate generator from the same seed, which fixes both the values and
 * their order. The filter cases pair one colour in with one colour out, and the emboss tests
 * compare with a picture kept from before the call.
 */
#include "fx/effects/emboss.h"
#include "fx/effects/filters.h"
#include "fx/effects/noise.h"
#include "imaging/random.h"
#include "tests/fx/pictures.h"

#include <gtest/gtest.h>

using fx::Channel;
using fx::OtherChannels;
using fxtest::Bgr;

namespace {

// Runs a noise routine from a known generator state.
template <typename Routine>
QImage withNoise(Routine routine, QImage picture, int spread, std::uint32_t seed)
{
    // The QImage parameter shares its pixels with the caller's until written, so the view has to
    // detach it for the caller's picture to stay as it was. The process generator is left where
    // the routine stopped, and tests read its seed afterwards.
    imaging::processRandom().setSeed(seed);
    routine(fxtest::view(picture), spread, imaging::processRandom());
    return picture;
}

TEST(Noise, SpreadOneLeavesThePictureButStillDraws)
{
    const QImage picture = fxtest::patterned(5, 3);
    EXPECT_EQ(withNoise(fx::colorNoise, picture, 1, 7), picture);
    // Has to come before the monoNoise call, which seeds the generator again. Colour noise takes
    // one draw per channel, so 45 draws for 5 x 3 pixels.
    EXPECT_EQ(imaging::processRandom().seed(), [] {
        imaging::RandomGenerator g;
        g.setSeed(7);
        for (int i = 0; i < 3 * 5 * 3; ++i)
            g.next(1);
        return g.seed();
    }());
    EXPECT_EQ(withNoise(fx::monoNoise, picture, 1, 7), picture);
}

TEST(Noise, SpreadTwoMovesEveryChannelByMinusOneOrZero)
{
    const QImage picture = fxtest::patterned(8, 8);
    for (auto routine : {fx::colorNoise, fx::monoNoise}) {
        const QImage noisy = withNoise(routine, picture, 2, 99);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int before = fxtest::at(picture, x, y)[c];
                    const int change = fxtest::at(noisy, x, y)[c] - before;
                    // A draw of 0 or 1 less 2 / 2 gives -1 or 0; a byte already at 0 cannot drop
                    // and counts as unchanged.
                    EXPECT_TRUE(change == 0 || change == -1) << change;
                }
    }
}

TEST(Noise, ColorNoiseDrawsBlueGreenRedInPixelOrder)
{
    // Starting at 128 keeps 25 down and 24 up inside a byte, so no clamping hides a draw.
    const QImage picture = fxtest::filled(3, 2, {128, 128, 128});
    const QImage noisy = withNoise(fx::colorNoise, picture, 50, 12345);
    imaging::RandomGenerator expected;
    expected.setSeed(12345);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(fxtest::at(noisy, x, y)[c], 128 + expected.next(50) - 25);
    EXPECT_EQ(imaging::processRandom().seed(), expected.seed());
}

TEST(Noise, MonoNoiseSharesOneDrawPerPixelAndClamps)
{
    QImage picture = fxtest::filled(4, 1, {0, 128, 255});
    const QImage noisy = withNoise(fx::monoNoise, picture, 200, 5);
    imaging::RandomGenerator expected;
    expected.setSeed(5);
    for (int x = 0; x < 4; ++x) {
        // One shift serves all three channels: 40 gives {40, 168, 255} and -40 gives {0, 88, 215}.
        const int shift = expected.next(200) - 100;
        EXPECT_EQ(fxtest::at(noisy, x, 0),
                  (Bgr {std::max(0, shift), 128 + shift, std::min(255, 255 + shift)}));
    }
}

TEST(Noise, SameGeneratorStateGivesTheSamePicture)
{
    const QImage picture = fxtest::patterned(6, 4);
    EXPECT_EQ(withNoise(fx::colorNoise, picture, 120, 3),
              withNoise(fx::colorNoise, picture, 120, 3));
    EXPECT_NE(withNoise(fx::colorNoise, picture, 120, 3),
              withNoise(fx::colorNoise, picture, 120, 4));
}

// The colours are in blue, green, red order, so a Red case looks at the third number. Both bounds
// are exclusive: with 1 and 128, the values 2 and 127 become 255 while 1 and 128 become 0.
struct FilterCase
{
    Channel tested;
    OtherChannels others;
    int lower;
    int upper;
    Bgr in;
    Bgr out;
};

class ChannelFilterTest : public testing::TestWithParam<FilterCase>
{
};

TEST_P(ChannelFilterTest, MasksTheTestedChannelBetweenStrictBounds)
{
    const FilterCase &c = GetParam();
    QImage picture = fxtest::filled(3, 2, c.in);
    fx::channelFilter(fxtest::view(picture), c.tested, c.others, c.lower, c.upper);
    EXPECT_EQ(fxtest::at(picture, 2, 1), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelFilterTest,
    testing::Values(
        FilterCase {Channel::Red, OtherChannels::Clear, 1, 128, {9, 9, 2}, {0, 0, 255}},
        FilterCase {Channel::Red, OtherChannels::Clear, 1, 128, {9, 9, 127}, {0, 0, 255}},
        FilterCase {Channel::Red, OtherChannels::Clear, 1, 128, {9, 9, 1}, {0, 0, 0}},
        FilterCase {Channel::Red, OtherChannels::Clear, 1, 128, {9, 9, 128}, {0, 0, 0}},
        FilterCase {Channel::Green, OtherChannels::Clear, 0, 255, {9, 0, 9}, {0, 0, 0}},
        FilterCase {Channel::Green, OtherChannels::Clear, 0, 255, {9, 254, 9}, {0, 255, 0}},
        FilterCase {Channel::Blue, OtherChannels::Clear, 50, 60, {55, 9, 9}, {255, 0, 0}},
        FilterCase {Channel::Red, OtherChannels::Keep, 1, 128, {9, 8, 100}, {9, 8, 255}},
        FilterCase {Channel::Green, OtherChannels::Keep, 1, 128, {9, 200, 7}, {9, 0, 7}},
        FilterCase {Channel::Blue, OtherChannels::Keep, 1, 128, {64, 8, 7}, {255, 8, 7}},
        // lower >= upper - 1 lets nothing through
        FilterCase {Channel::Blue, OtherChannels::Keep, 127, 128, {127, 8, 7}, {0, 8, 7}},
        FilterCase {Channel::Red, OtherChannels::Keep, 300, 255, {1, 2, 200}, {1, 2, 0}}));

TEST(Emboss, MixesEachPixelWithTheInverseThreeRightOneDown)
{
    QImage picture = fxtest::patterned(6, 3);
    const QImage before = picture;
    fx::emboss(fxtest::view(picture));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            for (int c = 0; c < 3; ++c) {
                const int v = fxtest::at(before, x, y)[c];
                // The last row and the last three columns have no such neighbour and stay as they
                // are. Elsewhere 100 with a neighbour of 55 gives (100 + 255 - 55) / 2 = 150.
                const bool changed = y < 2 && x < 3;
                const int expected
                    = changed ? (v + 255 - fxtest::at(before, x + 3, y + 1)[c]) / 2 : v;
                EXPECT_EQ(fxtest::at(picture, x, y)[c], expected) << x << "," << y;
            }
}

TEST(Emboss, LeavesNarrowAndOneRowPicturesUnchanged)
{
    // A width of 3 has no pixel three to the right, and a single row has none below.
    for (QImage picture : {fxtest::patterned(3, 5), fxtest::patterned(9, 1)}) {
        const QImage before = picture;
        fx::emboss(fxtest::view(picture));
        EXPECT_EQ(picture, before);
    }
}

} // namespace
