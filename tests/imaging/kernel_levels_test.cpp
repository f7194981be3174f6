#include "imaging/column_gather.h"
#include "imaging/stretch_kernels.h"
#include "tests/imaging/guarded.h"
#include "tests/imaging/simd_levels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The stretch-draw's and the column gather's kernels at every vector level against the plain
// ones: widths 1 to 67 target pixels, sources narrower, as wide and far wider, mirrored, and
// guard elements on both sides of what they write. A level this processor lacks is skipped.
namespace {

using imaging::SimdLevel;
using simdtest::Guarded;

class StretchKernelLevels : public testing::TestWithParam<SimdLevel>
{
protected:
    void SetUp() override { SKIP_UNLESS_RUNNABLE(GetParam()); }
};

TEST_P(StretchKernelLevels, ColumnOffsets)
{
    const imaging::StretchKernels plain = imaging::stretchKernelsFor(SimdLevel::Plain);
    const imaging::StretchKernels tested = imaging::stretchKernelsFor(GetParam());
    for (int count = 1; count <= 67; ++count)
        for (int sourceWidth : {1, 3, count, 2 * count + 1, 1000003})
            for (std::int64_t first : {0, 5, 1 << 20})
                for (bool mirrored : {false, true}) {
                    const std::int64_t length = first + count + 3;
                    Guarded<int> expected(count, 1);
                    Guarded<int> offsets = expected;
                    plain.columnOffsets(expected.data(), first, count, sourceWidth, length,
                                        mirrored);
                    tested.columnOffsets(offsets.data(), first, count, sourceWidth, length,
                                         mirrored);
                    ASSERT_TRUE(offsets.guardsIntact()) << count;
                    ASSERT_EQ(offsets.withGuards(), expected.withGuards())
                        << sourceWidth << " into " << length << " from " << first << " count "
                        << count << (mirrored ? " mirrored" : "");
                }
}

// Through ColumnGather, which plans the steps once and runs them on every row; the source
// row sits between guard bytes, which no step may read into the target.
TEST_P(StretchKernelLevels, GatherSteps)
{
    const imaging::StretchKernels plain = imaging::stretchKernelsFor(SimdLevel::Plain);
    const imaging::StretchKernels tested = imaging::stretchKernelsFor(GetParam());
    for (int count = 1; count <= 67; ++count)
        for (int sourceWidth : {1, count / 2 + 1, count, 3 * count})
            for (bool mirrored : {false, true}) {
                std::vector<int> offsets(count);
                plain.columnOffsets(offsets.data(), 0, count, sourceWidth, count, mirrored);
                const Guarded<std::uint8_t> source(3 * sourceWidth, count);
                Guarded<std::uint8_t> expected(3 * count, 2);
                Guarded<std::uint8_t> target = expected;
                imaging::ColumnGather(offsets, imaging::ColumnGather::Path::Fastest, plain)
                    .copyRow(source.data(), expected.data());
                imaging::ColumnGather(offsets, imaging::ColumnGather::Path::Fastest, tested)
                    .copyRow(source.data(), target.data());
                ASSERT_TRUE(target.guardsIntact()) << count;
                ASSERT_EQ(target.withGuards(), expected.withGuards())
                    << sourceWidth << " into " << count << (mirrored ? " mirrored" : "");
            }
}

INSTANTIATE_TEST_SUITE_P(VectorLevels, StretchKernelLevels,
                         testing::Values(SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512),
                         simdtest::levelTestName);

} // namespace
