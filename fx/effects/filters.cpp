#include "fx/effects/filters.h"

#include "fx/effects/row_bands.h"

#include <array>
#include <cstdint>

namespace fx {

void channelFilter(const imaging::RowView &working, Channel tested, OtherChannels others, int lower,
                   int upper)
{
    std::array<std::uint8_t, 256> mask;
    for (int v = 0; v < 256; ++v)
        mask[v] = lower < v && v < upper ? 255 : 0;

    const int t = static_cast<int>(tested);
    const bool clear = others == OtherChannels::Clear;
    const int width = working.width;
    forEachRowBand(width, working.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            std::uint8_t *px = working.row(y);
            for (int x = 0; x < width; ++x, px += 3) {
                const std::uint8_t value = mask[px[t]];
                if (clear)
                    px[0] = px[1] = px[2] = 0;
                px[t] = value;
            }
        }
    });
}

} // namespace fx
