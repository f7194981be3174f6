#include "fx/effects/plasma.h"

#include "fx/effects/picture_buffer.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fx {

using std::uint8_t;

void plasma(const imaging::RowView &source, const imaging::RowView &map,
            const imaging::RowView &working, double length, double angleDivisor)
{
    length = std::max(length, 5.0);
    angleDivisor = std::max(angleDivisor, 10.0);

    std::array<int, 256> acrossOf;
    std::array<int, 256> downOf;
    for (int shade = 0; shade < 256; ++shade) {
        const double angle = shade / angleDivisor;
        acrossOf[shade] = static_cast<int>(imaging::roundHalfEven(-length * std::sin(angle)));
        downOf[shade] = static_cast<int>(imaging::roundHalfEven(length * std::cos(angle)));
    }

    // Byte stores may alias anything, so the loop reads only locals. Tiles of columns keep
    // the source rows within reach of a band (up to length rows away) in the cache.
    constexpr int kTileColumns = 256;
    forEachRowBand(working.width, working.height, [&](int firstRow, int endRow) {
        const imaging::RowView from = source;
        const imaging::RowView shadesOf = map;
        const imaging::RowView to = working;
        const std::array<int, 256> across = acrossOf;
        const std::array<int, 256> down = downOf;
        for (int left = 0; left < to.width; left += kTileColumns) {
            const int right = std::min(left + kTileColumns, to.width);
            for (int y = firstRow; y < endRow; ++y) {
                const uint8_t *shades = shadesOf.row(y);
                uint8_t *out = to.row(y);
                for (int x = left; x < right; ++x) {
                    const uint8_t shade = shades[3 * x]; // blue
                    const int fromX = x + across[shade];
                    const int fromY = y + down[shade];
                    if (fromX >= 0 && fromX < to.width && fromY >= 0 && fromY < to.height)
                        copyPixel(from.pixel(fromX, fromY), out + 3 * x);
                }
            }
        }
    });
}

} // namespace fx
