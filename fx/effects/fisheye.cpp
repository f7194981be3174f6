#include "fx/effects/fisheye.h"
#include "fx/effects/warp.h"

#include "fx/effects/fisheye_kernels.h"
#include "fx/effects/row_bands.h"

#include <algorithm>

namespace fx {

namespace {

// Small blocks keep the source rows that neighbouring pixels sample in the cache.
constexpr int kBlockRows = 16;
constexpr int kBlockColumns = 64;

} // namespace

namespace detail {

// Every pixel depends on the source alone, so the order is free: bands of the rows
// 0 .. height / 2, each drawn with its mirror row. Column 0 has no mirror column, and goes
// alone, so that the blocks after it start where the vector kernels' runs do.
void fisheyeWith(const FisheyeKernels &kernels, const imaging::RowView &source,
                 const imaging::RowView &working, float factor)
{
    const FisheyeQuarter quarter {source.bits,
                                  source.stride,
                                  source.width,
                                  source.height,
                                  working.bits,
                                  working.stride,
                                  working.width,
                                  working.height,
                                  static_cast<float>(source.width) / 2,
                                  static_cast<float>(source.height) / 2,
                                  static_cast<float>(working.width) * factor};
    const int endColumn = working.width / 2 + 1;
    forEachRowBand(working.width, working.height / 2 + 1, [&](int firstRow, int endRow) {
        const FisheyeQuarter local = quarter;
        const auto lensSpan = kernels.lensSpan;
        for (int blockTop = firstRow; blockTop < endRow; blockTop += kBlockRows) {
            const int blockBottom = std::min(blockTop + kBlockRows, endRow);
            for (int y = blockTop; y < blockBottom; ++y)
                lensSpan(local, y, 0, 1);
            for (int blockLeft = 1; blockLeft < endColumn; blockLeft += kBlockColumns) {
                const int blockRight = std::min(blockLeft + kBlockColumns, endColumn);
                for (int y = blockTop; y < blockBottom; ++y)
                    lensSpan(local, y, blockLeft, blockRight);
            }
        }
    });
}

} // namespace detail

void fisheye(const imaging::RowView &source, const imaging::RowView &working, float factor)
{
    detail::fisheyeWith(fisheyeKernels(), source, working, factor);
}

} // namespace fx
