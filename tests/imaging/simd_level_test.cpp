/*
 * Checks how an asked-for level is combined with the machine's, and that level names can be read
 * back; the machine's level is passed in as an argument, so the results do not depend on the
 * processor running the test.
 */
#include "imaging/simd_level.h"

#include <gtest/gtest.h>

#include <string>

// PICTOREEL_SIMD lowers the level, never raises it past the processor's, and a value that
// names no level is reported and changes nothing.
namespace {

using imaging::SimdLevel;

TEST(SimdLevel, TheSwitchLowersTheLevelAndNeverRaisesIt)
{
    const struct
    {
        const char *asked;
        SimdLevel machine;
        SimdLevel expected;
        bool complains;
    } cases[] = {
        {nullptr, SimdLevel::Avx512, SimdLevel::Avx512, false},
        {"", SimdLevel::Avx2, SimdLevel::Avx2, false},
        {"off", SimdLevel::Avx512, SimdLevel::Plain, false},
        {"sse2", SimdLevel::Avx512, SimdLevel::Sse2, false},
        {"avx2", SimdLevel::Avx512, SimdLevel::Avx2, false},
        {"avx512", SimdLevel::Avx512, SimdLevel::Avx512, false},
        {"avx512", SimdLevel::Sse2, SimdLevel::Sse2, false},
        {"avx2", SimdLevel::Plain, SimdLevel::Plain, false},
        {"AVX2", SimdLevel::Avx512, SimdLevel::Avx512, true},
        {"on", SimdLevel::Avx2, SimdLevel::Avx2, true},
    };
    for (const auto &c : cases) {
        std::string complaint;
        // Null stands for an unset switch and acts like an empty one. Case matters, so AVX2 in
        // capitals counts as unknown.
        EXPECT_EQ(imaging::simdLevelFrom(c.asked, c.machine, &complaint), c.expected)
            << (c.asked ? c.asked : "unset");
        EXPECT_EQ(!complaint.empty(), c.complains) << complaint;
        if (c.complains) {
            // A row that complains must not have a null word, as it is searched for here.
            EXPECT_NE(complaint.find(c.asked), std::string::npos) << complaint;
        }
    }
}

TEST(SimdLevel, NamesGoBothWays)
{
    for (const SimdLevel level :
         {SimdLevel::Plain, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512})
        EXPECT_EQ(imaging::simdLevelNamed(imaging::simdLevelName(level)), level);
    // The round trip would hold for any spelling, so the word itself is pinned here.
    EXPECT_STREQ(imaging::simdLevelName(SimdLevel::Plain), "off");
}

} // namespace
