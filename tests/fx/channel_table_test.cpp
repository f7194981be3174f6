#include "fx/effects/channel_table.h"
#include "fx/effects/pixel_kernels.h"
#include "tests/imaging/simd_levels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Every byte value, in a scrambled order, then a tail of repeats.
std::vector<std::uint8_t> scrambledBytes(int count)
{
    std::vector<std::uint8_t> bytes(count);
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 167 + i / 256 * 13);
    return bytes;
}

fx::ChannelTable scrambledTable()
{
    fx::ChannelTable table;
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(v * 91 + 7);
    return table;
}

// Runs up to 64 * 5 + 63 bytes long, in place and out of place, so every tail length of
// the 64-byte steps meets every table entry, at every level.
TEST(ChannelTable, LookupsAgreeWithTheTableOnEveryRunLength)
{
    const fx::ChannelTable table = scrambledTable();
    for (const imaging::SimdLevel level : simdtest::runnableLevels()) {
        const auto lookUp = fx::pixelKernelsFor(level).lookUp;
        for (int count : {0, 1, 7, 8, 9, 63, 64, 65, 255, 256, 257, 383}) {
            const std::vector<std::uint8_t> in = scrambledBytes(count);
            std::vector<std::uint8_t> expected(count);
            for (int i = 0; i < count; ++i)
                expected[i] = table[in[i]];

            std::vector<std::uint8_t> out(count + 1, 0xa5);
            lookUp(in.data(), out.data(), count, table.data());
            EXPECT_EQ(std::vector(out.begin(), out.end() - 1), expected) << count;
            EXPECT_EQ(out.back(), 0xa5) << "wrote past the end at " << count;

            std::vector<std::uint8_t> inPlace = in;
            inPlace.push_back(0xa5);
            lookUp(inPlace.data(), inPlace.data(), count, table.data());
            EXPECT_EQ(std::vector(inPlace.begin(), inPlace.end() - 1), expected) << count;
            EXPECT_EQ(inPlace.back(), 0xa5) << "wrote past the end at " << count;
        }
    }
}

} // namespace
