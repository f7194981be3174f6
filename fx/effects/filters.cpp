/*
 * Tests one channel of each pixel against a range, through a mask built once and then only read by
 * the row bands.
 */
#include "fx/effects/filters.h"

#include "fx/effects/pixel_kernels.h"
#include "fx/effects/row_bands.h"

#include <array>
#include <cstdint>

namespace fx {

void channelFilter(const imaging::RowView &working, Channel tested, OtherChannels others, int lower,
                   int upper)
{
    std::array<std::uint8_t, 256> mask;
    // Both bounds are excluded: lower 10 and upper 12 mark 11 alone, and equal bounds mark
    // nothing.
    for (int v = 0; v < 256; ++v)
        mask[v] = lower < v && v < upper ? 255 : 0;

    const int t = static_cast<int>(tested);
    const bool clear = others == OtherChannels::Clear;
    const int width = working.width;
    const auto filterChannel = pixelKernels().filterChannel;
    forEachRowBand(width, working.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            filterChannel(working.row(y), width, t, clear, mask.data());
    });
}

} // namespace fx
