/*
 * Checks the small arithmetic helpers: limiting to a byte, rounding with ties to even, and the
 * random generator, whose sequence is pinned to exact values so that results built on it stay
 * repeatable.
 */
#include "imaging/numeric.h"
#include "imaging/random.h"

#include <gtest/gtest.h>

using imaging::ClampByte;
using imaging::roundHalfEven;

TEST(ClampByte, LimitsToChannelRange)
{
    const struct
    {
        int in;
        int out;
    } cases[] = {{-1000, 0}, {-1, 0}, {0, 0}, {128, 128}, {255, 255}, {256, 255}, {70000, 255}};
    for (const auto &c : cases)
        EXPECT_EQ(ClampByte(c.in), c.out) << c.in;
}

TEST(RoundHalfEven, TiesGoToEvenNeighbour)
{
    // The last case is exactly 12.5 and goes down to 12, where rounding halves up would give 13.
    const struct
    {
        double in;
        long out;
    } cases[] = {{2.5, 2},     {3.5, 4},     {-2.5, -2},       {-3.5, -4},
                 {41.666, 42}, {0.49999, 0}, {1000.0 / 80, 12}};
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(RandomGenerator, StartsFromSeedZeroAndFollowsTheCongruence)
{
    imaging::RandomGenerator generator;
    EXPECT_EQ(generator.seed(), 0u);
    // First step: seed becomes 1, so Random(n) = n / 2^32 truncated = 0.
    EXPECT_EQ(generator.next(100), 0);
    EXPECT_EQ(generator.seed(), 1u);
    // Second step: 134775814; 134775814 * 1000 >> 32 = 31.
    EXPECT_EQ(generator.next(1000), 31);
    EXPECT_EQ(generator.seed(), 134775814u);
}

TEST(RandomGenerator, StaysWithinRange)
{
    imaging::RandomGenerator generator;
    for (int i = 0; i < 10000; ++i) {
        // The result is the top 32 bits of seed * 7, which cannot reach 7.
        const int value = generator.next(7);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 7);
    }
    // A range of zero multiplies to zero, so the call is valid and involves no division.
    EXPECT_EQ(generator.next(0), 0);
}
