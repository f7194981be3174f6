/*
 * Checks per-pixel tone effects against results worked out by hand or by a formula written out
 * again in the test. The parameterised test fills a small picture with one pixel value, runs the
 * case's routine through a row view and reads every pixel back; routines with a separate source go
 * through an adapter, so one table serves both kinds. The later tests call the routines directly
 * where mixed pixels, long rows or separate pictures matter, and the last one goes through the
 * effect table.
 */
#include "fx/effect_table.h"
#include "fx/effects/split_light.h"
#include "fx/effects/tone.h"
#include "tests/fx/pictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using fxtest::Bgr;

namespace {

struct ToneCase
{
    const char *effect;
    std::function<void(const imaging::RowView &, int)> routine;
    int amount;
    Bgr in;
    Bgr out;
};

// Routines that read the source and write the working picture, called as the dispatcher
// does: the source is a copy of the working picture.
template <void (*routine)(const imaging::RowView &, const imaging::RowView &, int)>
void fromSourceCopy(const imaging::RowView &working, int amount)
{
    // The range ends where the last row ends, so padding between rows is copied too and the
    // working stride fits the copy. It must be complete before the routine starts to write.
    std::vector<std::uint8_t> bytes(working.row(0), working.row(working.height));
    const imaging::RowView source {bytes.data(), working.width, working.height, working.stride};
    routine(source, working, amount);
}

constexpr auto solarizeInPlace = fromSourceCopy<fx::solarize>;
constexpr auto posterizeInPlace = fromSourceCopy<fx::posterize>;

class ToneTest : public testing::TestWithParam<ToneCase>
{
};

TEST_P(ToneTest, ChangesThePixelAsTheFormulaSays)
{
    const ToneCase &c = GetParam();
    QImage picture = fxtest::filled(2, 2, c.in);
    c.routine(fxtest::view(picture), c.amount);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(fxtest::at(picture, x, y), c.out) << c.effect << " " << c.amount;
}

// Saturation 100 on {0, 0, 255} has grey 85, and -85 * 100 / 255 truncates to -33, giving 52.
// Solarize 100 keeps {100, 100, 101} because its grey, 301 / 3, is 100. Posterize 4 sees 6, 10 and
// 14 as 1.5, 2.5 and 3.5 steps, rounded to 2, 2 and 4; at 256, 129 rounds up to a whole step and
// is capped at 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToneTest,
    testing::Values(
        // contrast pivots on 127; at 100 the values 125 to 129 stay
        ToneCase {"contrast", fx::contrast, 100, {200, 50, 255}, {228, 20, 255}},
        ToneCase {"contrast", fx::contrast, 100, {0, 125, 129}, {0, 125, 129}},
        ToneCase {"contrast", fx::contrast, 1, {0, 127, 255}, {0, 127, 255}},
        // saturation: 255 keeps, 1 pulls to grey, negative products truncate toward zero
        ToneCase {"saturation", fx::saturation, 255, {30, 60, 90}, {30, 60, 90}},
        ToneCase {"saturation", fx::saturation, 1, {30, 60, 90}, {60, 60, 60}},
        ToneCase {"saturation", fx::saturation, 128, {30, 60, 90}, {45, 60, 75}},
        ToneCase {"saturation", fx::saturation, 100, {0, 0, 255}, {52, 52, 151}},
        ToneCase {"brightness", fx::brightness, 1, {0, 128, 255}, {1, 128, 255}},
        ToneCase {"brightness", fx::brightness, 100, {0, 100, 255}, {100, 160, 255}},
        // solarize: strictly above the threshold inverts
        ToneCase {"solarize", solarizeInPlace, 255, {255, 255, 255}, {255, 255, 255}},
        ToneCase {"solarize", solarizeInPlace, 100, {100, 100, 101}, {100, 100, 101}},
        ToneCase {"solarize", solarizeInPlace, 100, {101, 101, 101}, {154, 154, 154}},
        ToneCase {"solarize", solarizeInPlace, 1, {0, 0, 6}, {255, 255, 249}},
        // posterize rounds halves to even
        ToneCase {"posterize", posterizeInPlace, 1, {0, 77, 255}, {0, 77, 255}},
        ToneCase {"posterize", posterizeInPlace, 2, {255, 1, 253}, {255, 0, 252}},
        ToneCase {"posterize", posterizeInPlace, 4, {255, 130, 2}, {255, 128, 0}},
        ToneCase {"posterize", posterizeInPlace, 4, {6, 10, 14}, {8, 8, 16}},
        ToneCase {"posterize", posterizeInPlace, 256, {128, 129, 0}, {0, 255, 0}},
        ToneCase {"posterize", posterizeInPlace, 360, {180, 181, 255}, {0, 255, 255}}));

TEST(Tone, SolarizeAndPosterizeReadTheSourceAndWriteTheWorkingPicture)
{
    QImage source = fxtest::filled(3, 2, {10, 20, 30});
    QImage working = fxtest::filled(3, 2, {200, 200, 200});
    // The source's grey of 20 is below 100, so its pixel arrives unchanged; 200 read from the
    // working picture would have become 55.
    fx::solarize(fxtest::view(source), fxtest::view(working), 100);
    EXPECT_EQ(fxtest::at(working, 2, 1), (Bgr {10, 20, 30}));
    working.fill(Qt::white);
    // In steps of 20 the source is 0.5, 1 and 1.5, rounded to 0, 1 and 2. White read from the
    // working picture would have stayed white.
    fx::posterize(fxtest::view(source), fxtest::view(working), 20);
    EXPECT_EQ(fxtest::at(working, 0, 0), (Bgr {0, 20, 40}));
    EXPECT_EQ(fxtest::at(source, 0, 0), (Bgr {10, 20, 30}));
}

TEST(Tone, SaturationUsesThePixelsOwnGrey)
{
    QImage picture = fxtest::filled(2, 1, {30, 60, 90});
    // This black pixel would turn grey if both pixels shared one average.
    fxtest::set(picture, 1, 0, {0, 0, 0});
    fx::saturation(fxtest::view(picture), 1);
    EXPECT_EQ(fxtest::at(picture, 0, 0), (Bgr {60, 60, 60}));
    EXPECT_EQ(fxtest::at(picture, 1, 0), (Bgr {0, 0, 0}));
}

// Rows long enough for the 64-pixel steps and a tail, with every byte value in every channel
// and every grey, at the ends of each slider and between: each pixel against its formula.
TEST(Tone, WideRowsFollowTheFormulaInEveryPixel)
{
    // 131 is two steps of 64 and a tail of 3. Rows 2 and 3 keep the pattern; the loop overwrites
    // the others.
    QImage source = fxtest::patterned(131, 4, 11);
    for (int x = 0; x < 131; ++x)
        for (int y = 0; y < 2; ++y) {
            // The cast wraps past 255: x = 128 in row 0 gives 256, stored as 0.
            const auto v = static_cast<std::uint8_t>(2 * x + y);
            fxtest::set(source, x, y, y == 0 ? Bgr {v, v, v} : Bgr {v, 255 - v, v / 2});
        }
    for (int amount : {0, 1, 2, 100, 128, 254, 255}) {
        QImage picture = source.copy();
        fx::saturation(fxtest::view(picture), amount);
        QImage solarized = source.copy();
        fx::solarize(fxtest::view(source), fxtest::view(solarized), amount);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 131; ++x) {
                const Bgr in = fxtest::at(source, x, y);
                const int grey = (in[0] + in[1] + in[2]) / 3;
                Bgr saturated;
                Bgr flipped;
                for (int c = 0; c < 3; ++c) {
                    // The product comes first, as amount / 255 alone is 0 below 255. The result
                    // lies between grey and the old value, so the cast loses nothing: 30 with grey
                    // 60 at 254 gives 60 - 29 = 31.
                    saturated[c] = static_cast<std::uint8_t>(grey + (in[c] - grey) * amount / 255);
                    flipped[c] = static_cast<std::uint8_t>(grey > amount ? 255 - in[c] : in[c]);
                }
                ASSERT_EQ(fxtest::at(picture, x, y), saturated) << amount << " " << x << "," << y;
                ASSERT_EQ(fxtest::at(solarized, x, y), flipped) << amount << " " << x << "," << y;
            }
    }
}

TEST(SplitLight, TableKeepsEndsAndMiddleAndSplitsTheRest)
{
    const fx::ChannelTable &table = fx::lightTable();
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
    EXPECT_EQ(table[127], 127);
    EXPECT_EQ(table[128], 128);
    EXPECT_EQ(table[64], 40);
    EXPECT_EQ(table[200], 225);
    // Equal neighbours are allowed: the 65 values from 0 to 64 must fit into 0 to 40.
    for (int v = 1; v < 256; ++v)
        EXPECT_LE(table[v - 1], table[v]) << v;
}

TEST(SplitLight, RepeatsPushTonesFurtherApartAndLeaveTheMapAlone)
{
    QImage once = fxtest::filled(2, 2, {64, 200, 128});
    fx::splitLight(fxtest::view(once), 1);
    EXPECT_EQ(fxtest::at(once, 1, 1), (Bgr {40, 225, 128}));

    QImage working = fxtest::filled(2, 2, {64, 200, 128});
    QImage map = fxtest::filled(2, 2, {64, 200, 128});
    QImage other = fxtest::filled(2, 2, {0, 0, 0});
    const fx::Pictures pictures {fxtest::view(other), fxtest::view(map), fxtest::view(working),
                                 fxtest::view(other)};
    fx::effectTable[fx::findEffect("split light")].routine(pictures, 3, 0);
    const fx::ChannelTable &t = fx::lightTable();
    EXPECT_EQ(fxtest::at(working, 0, 0), (Bgr {t[t[t[64]]], t[t[t[200]]], 128}));
    // The exact check alone would also pass after a single repeat if the table mapped 40 and 225
    // to themselves.
    EXPECT_LT(fxtest::at(working, 0, 0)[0], 40);
    EXPECT_GT(fxtest::at(working, 0, 0)[1], 225);
    EXPECT_EQ(fxtest::at(map, 0, 0), (Bgr {64, 200, 128}));
}

} // namespace
