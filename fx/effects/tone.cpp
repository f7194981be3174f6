/*
 * Table effects and kernel effects: contrast, brightness and posterize work out all 256 channel
 * results first and apply them in one pass, while saturation and solarize, which need a pixel's
 * channels together, run a row kernel over bands of rows.
 */
#include "fx/effects/tone.h"

#include "fx/effects/channel_table.h"
#include "fx/effects/pixel_kernels.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"

#include <algorithm>
#include <cstdlib>

namespace fx {

using imaging::ClampByte;

void contrast(const imaging::RowView &working, int amount)
{
    constexpr int kPivot = 127;
    ChannelTable table;
    for (int v = 0; v < 256; ++v) {
        // The division drops the fraction: at amount 100, 200 moves by 73 * 100 / 255 = 28 to 228,
        // while 0 would reach -49 and is clamped to 0.
        const int d = std::abs(kPivot - v) * amount / 255;
        table[v] = ClampByte(v > kPivot ? v + d : v - d);
    }
    applyChannelTable(working, working, table);
}

void brightness(const imaging::RowView &working, int amount)
{
    ChannelTable table;
    for (int v = 0; v < 256; ++v)
        table[v] = ClampByte(v + (255 - v) * amount / 255);
    applyChannelTable(working, working, table);
}

void posterize(const imaging::RowView &source, const imaging::RowView &working, int step)
{
    ChannelTable table;
    for (int v = 0; v < 256; ++v) {
        // Halves go to the even multiple: at step 100 both 150 and 250 become 200, while 255 gives
        // 300, clamped to 255.
        const long q = imaging::roundHalfEven(static_cast<double>(v) / step);
        table[v] = ClampByte(static_cast<int>(step * q));
    }
    applyChannelTable(source, working, table);
}

void saturation(const imaging::RowView &working, int amount)
{
    const auto saturate = pixelKernels().saturate;
    forEachRowBand(working.width, working.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            saturate(working.row(y), working.width, amount);
    });
}

void solarize(const imaging::RowView &source, const imaging::RowView &working, int threshold)
{
    const auto solarizeRow = pixelKernels().solarize;
    // Row y of working depends only on row y of source, so bands can run in any order.
    forEachRowBand(source.width, source.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            solarizeRow(source.row(y), working.row(y), source.width, threshold);
    });
}

} // namespace fx
