#pragma once

#include "imaging/simd_level.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Every level of vector kernels for tests to walk, and the ones this machine runs.
namespace simdtest {

inline const std::vector<imaging::SimdLevel> kEveryLevel {
    imaging::SimdLevel::Plain, imaging::SimdLevel::Sse2, imaging::SimdLevel::Avx2,
    imaging::SimdLevel::Avx512};

inline std::vector<imaging::SimdLevel> runnableLevels()
{
    std::vector<imaging::SimdLevel> levels;
    for (const imaging::SimdLevel level : kEveryLevel)
        if (level <= imaging::machineSimdLevel())
            levels.push_back(level);
    return levels;
}

inline std::string levelTestName(const testing::TestParamInfo<imaging::SimdLevel> &info)
{
    return imaging::simdLevelName(info.param);
}

} // namespace simdtest

namespace imaging {
// What test reports show for a level.
inline void PrintTo(SimdLevel level, std::ostream *out)
{
    *out << simdLevelName(level);
}
} // namespace imaging

// For tests run once per level: a level the processor lacks is reported as skipped.
#define SKIP_UNLESS_RUNNABLE(level)                                                                \
    do {                                                                                           \
        if ((level) > imaging::machineSimdLevel())                                                 \
            GTEST_SKIP() << "this processor has no " << imaging::simdLevelName(level);             \
    } while (false)
