/*
 * Checks that the noise code's shortcuts give what the plain generator gives one draw at a time.
 * The generator is the reference throughout: a jump must land on its seed after that many steps,
 * and the draw kernels must repeat its sequence at every SIMD level the machine can run. A further
 * test takes draws through the two kernels that turn them into channel offsets and add them to
 * bytes. The last one runs the complete noise routines on one and two threads and uses the jump,
 * checked first, to work out the final seed.
 */
#include "fx/effects/noise.h"
#include "fx/effects/noise_draws.h"
#include "fx/effects/random_jump.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"
#include "imaging/random.h"
#include "tests/fx/pictures.h"
#include "tests/imaging/simd_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

TEST(RandomJump, LandsWhereSteppingDoes)
{
    // Both ends of the 32-bit range are included, so the seed arithmetic is also tried at zero and
    // with all bits set. The check comes before next(1), so zero steps must return the seed
    // itself.
    for (std::uint32_t seed : {0u, 1u, 20261215u, 0xffffffffu}) {
        imaging::RandomGenerator stepped;
        stepped.setSeed(seed);
        for (std::uint64_t steps = 0; steps <= 5000; ++steps) {
            ASSERT_EQ(fx::RandomJump::steps(steps)(seed), stepped.seed()) << seed << " " << steps;
            stepped.next(1);
        }
    }
    // The period is 2^32: a whole period and one more step is one step.
    EXPECT_EQ(fx::RandomJump::steps((std::uint64_t {1} << 32) + 1)(5), fx::RandomJump::steps(1)(5));
}

// drawOffsets at every level against next(spread) - spread / 2, saturated to 16 bits, over
// counts that end inside a block; spreads of nothing, the slider's range and beyond 16 bits.
TEST(NoiseDraws, EveryPathDrawsTheGeneratorsSequence)
{
    using Draw = void (*)(std::uint32_t, int, int, std::int16_t *);
    std::vector<Draw> paths;
    for (const imaging::SimdLevel level : simdtest::runnableLevels())
        paths.push_back(fx::noiseKernelsFor(level).drawOffsets);
    for (int spread : {-7, 0, 1, 2, 200, 70000, INT_MAX})
        for (int count : {1, 31, 32, 33, 100}) {
            imaging::RandomGenerator generator;
            generator.setSeed(977u * static_cast<std::uint32_t>(count));
            std::vector<std::int16_t> expected(count);
            // The clamp has to come before the cast, which would wrap instead of saturating.
            // Division truncates toward zero: spread -7 subtracts -3, and spread 1 subtracts 0.
            for (auto &value : expected)
                value = static_cast<std::int16_t>(
                    std::clamp(generator.next(spread) - spread / 2, INT16_MIN, INT16_MAX));
            for (Draw draw : paths) {
                // The size is rounded up to whole blocks, so a count one past a block gets room
                // for two. drawOffsets may fill its last block; resize then drops that tail before
                // the comparison.
                std::vector<std::int16_t> drawn((count + fx::kDrawBlock - 1) / fx::kDrawBlock
                                                * fx::kDrawBlock);
                draw(977u * static_cast<std::uint32_t>(count), spread, count, drawn.data());
                drawn.resize(count);
                EXPECT_EQ(drawn, expected) << "spread " << spread << " count " << count;
            }
        }
}

// drawWholeNumbers at every level against next(spread), writing exactly count values: the
// guards after them stay.
TEST(NoiseDraws, WholeNumbersAreTheGeneratorsSequenceAndNoMore)
{
    using Draw = void (*)(std::uint32_t, int, int, std::int32_t *);
    std::vector<Draw> paths;
    for (const imaging::SimdLevel level : simdtest::runnableLevels())
        paths.push_back(fx::noiseKernelsFor(level).drawWholeNumbers);
    constexpr std::int32_t kGuard = -12345;
    for (int spread : {-7, 0, 1, 2, 100, 70000, INT_MAX})
        for (int count : {0, 1, 15, 16, 17, 31, 32, 33, 127}) {
            // The + 1 keeps the seed from being zero when count is 0.
            const std::uint32_t seed = 7919u * static_cast<std::uint32_t>(count + 1);
            imaging::RandomGenerator generator;
            generator.setSeed(seed);
            // Both vectors carry a block of guards, so one comparison checks the values and the
            // untouched tail. With count 0 every element must still be the guard.
            std::vector<std::int32_t> expected(count + fx::kDrawBlock, kGuard);
            for (int i = 0; i < count; ++i)
                expected[i] = generator.next(spread);
            for (Draw draw : paths) {
                std::vector<std::int32_t> drawn(count + fx::kDrawBlock, kGuard);
                draw(seed, spread, count, drawn.data());
                EXPECT_EQ(drawn, expected) << "spread " << spread << " count " << count;
            }
        }
}

TEST(NoiseDraws, OffsetsClampAndSpreadOverChannels)
{
    for (const imaging::SimdLevel level : simdtest::runnableLevels())
        for (int pixels : {0, 1, 31, 32, 33, 70}) {
            const fx::NoiseKernels kernels = fx::noiseKernelsFor(level);
            std::vector<std::int16_t> draws(pixels);
            // Draws run 0, 997, -1994, 2991, so sums leave the byte range on both sides while the
            // first pixel stays unchanged. From x = 33 the product no longer fits 16 bits and the
            // cast wraps: 32901 becomes -32635.
            for (int x = 0; x < pixels; ++x)
                draws[x] = static_cast<std::int16_t>((x % 2 ? 1 : -1) * x * 997);
            // One element beyond the three per pixel is the guard; with no pixels it is all there
            // is.
            std::vector<std::int16_t> channels(3 * pixels + 1, 12345);
            kernels.spreadOverChannels(draws.data(), pixels, channels.data());
            EXPECT_EQ(channels.back(), 12345) << "wrote past the end at " << pixels;

            std::vector<std::uint8_t> bytes(3 * pixels);
            for (int i = 0; i < 3 * pixels; ++i)
                bytes[i] = static_cast<std::uint8_t>(i * 37);
            std::vector<std::uint8_t> expected(3 * pixels);
            // Expected bytes are worked out before addOffsets, which changes bytes in place.
            for (int i = 0; i < 3 * pixels; ++i) {
                ASSERT_EQ(channels[i], draws[i / 3]) << pixels << " " << i;
                expected[i] = imaging::ClampByte(bytes[i] + draws[i / 3]);
            }
            kernels.addOffsets(bytes.data(), channels.data(), 3 * pixels);
            EXPECT_EQ(bytes, expected) << pixels << " " << imaging::simdLevelName(level);
        }
}

// A picture large enough to split into bands: two cores give the pixels and the final seed
// of one.
TEST(NoiseDraws, BandsOnTwoCoresDrawAsOneCore)
{
    for (auto routine : {fx::colorNoise, fx::monoNoise}) {
        QImage pictures[2] = {fxtest::patterned(301, 257, 3), fxtest::patterned(301, 257, 3)};
        std::uint32_t seeds[2];
        for (int threads : {1, 2}) {
            fx::setRowThreads(threads);
            imaging::RandomGenerator generator;
            generator.setSeed(99);
            // The routine draws into the picture and advances the generator, so each thread count
            // starts from its own equal picture and a fresh seed of 99.
            routine(fxtest::view(pictures[threads - 1]), 150, generator);
            seeds[threads - 1] = generator.seed();
        }
        fx::setRowThreads(0);
        EXPECT_EQ(pictures[0], pictures[1]);
        EXPECT_EQ(seeds[0], seeds[1]);
        // Colour noise takes a draw per channel, 232071 here, and mono noise one per pixel, 77357.
        // The caller's seed must move by exactly that many steps however the rows were split.
        const int draws = routine == fx::colorNoise ? 3 * 301 * 257 : 301 * 257;
        EXPECT_EQ(seeds[0], fx::RandomJump::steps(draws)(99));
    }
}

} // namespace
