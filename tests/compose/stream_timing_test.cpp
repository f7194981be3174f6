/*
 * Checks the whole-number stream scale computed from a frame rate.
 */
#include "compose/stream_timing.h"

#include <gtest/gtest.h>

TEST(StreamTiming, ScaleIsThousandOverRateRoundedHalfToEven)
{
    struct Row
    {
        std::int32_t framesPerSecond;
        std::uint32_t scale;
    };
    // Ties go to the even neighbour: 1000 / 16 is 62.5 and gives 62. 1000 / 1999 lies just above
    // 0.5 and gives 1.
    const Row rows[] = {{1, 1000}, {3, 333}, {15, 67}, {16, 62}, {24, 42},  {25, 40},
                        {30, 33},  {80, 12}, {400, 2}, {667, 1}, {1000, 1}, {1999, 1}};
    for (const Row &row : rows)
        EXPECT_EQ(compose::streamScale(row.framesPerSecond), row.scale)
            << row.framesPerSecond << " frames per second";
}
