/*
 * Replaces channel values through a 256-entry table, row by row in bands, using the lookup kernel
 * that pixelKernels() supplies.
 */
#include "fx/effects/channel_table.h"

#include "fx/effects/pixel_kernels.h"
#include "fx/effects/row_bands.h"

namespace fx {

void applyChannelTable(const imaging::RowView &from, const imaging::RowView &to,
                       const ChannelTable &table)
{
    const auto lookUp = pixelKernels().lookUp;
    // Counts pixel bytes only, so any padding up to the stride is left out.
    const int rowBytes = 3 * from.width;
    forEachRowBand(from.width, from.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            lookUp(from.row(y), to.row(y), rowBytes, table.data());
    });
}

} // namespace fx
