#include "fx/effects/plasma.h"

#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"
#include "imaging/whole_pixel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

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

    // Where every shade's source pixel lies inside the picture, no pixel needs the bounds
    // test: from column -(lowest across) and row -(lowest down) to as far from the other
    // edges. There, one offset per shade leads from the pixel to its source.
    const auto [leftmost, rightmost] = std::minmax_element(acrossOf.begin(), acrossOf.end());
    const auto [highest, lowest] = std::minmax_element(downOf.begin(), downOf.end());
    const int safeLeft = std::max(0, -*leftmost);
    const int safeRight = std::min(working.width, working.width - *rightmost);
    const int safeTop = std::max(0, -*highest);
    const int safeBottom = std::min(working.height, working.height - *lowest);
    std::array<std::ptrdiff_t, 256> offsetOf;
    for (int shade = 0; shade < 256; ++shade)
        offsetOf[shade] = downOf[shade] * source.stride + 3 * acrossOf[shade];

    // Byte stores may alias anything, so the loop reads only locals. Tiles of columns keep
    // the source rows within reach of a band (up to length rows away) in the cache.
    constexpr int kTileColumns = 256;
    forEachRowBand(working.width, working.height, [&](int firstRow, int endRow) {
        const imaging::RowView from = source;
        const imaging::RowView shadesOf = map;
        const imaging::RowView to = working;
        const std::array<int, 256> across = acrossOf;
        const std::array<int, 256> down = downOf;
        const std::array<std::ptrdiff_t, 256> offsets = offsetOf;
        for (int left = 0; left < to.width; left += kTileColumns) {
            const int right = std::min(left + kTileColumns, to.width);
            for (int y = firstRow; y < endRow; ++y) {
                const uint8_t *shades = shadesOf.row(y);
                const uint8_t *sourceRow = from.row(y);
                uint8_t *out = to.row(y);
                const auto tested = [&](int first, int end) {
                    for (int x = first; x < end; ++x) {
                        const uint8_t shade = shades[3 * x]; // blue
                        const int fromX = x + across[shade];
                        const int fromY = y + down[shade];
                        if (fromX >= 0 && fromX < to.width && fromY >= 0 && fromY < to.height)
                            imaging::copyWholePixel(from.pixel(fromX, fromY), out + 3 * x);
                    }
                };
                if (y < safeTop || y >= safeBottom) {
                    tested(left, right);
                    continue;
                }
                const int first = std::clamp(safeLeft, left, right);
                const int end = std::clamp(safeRight, first, right);
                tested(left, first);
                // Four bytes a pixel where the byte after every source pixel lies inside the
                // picture (no source on its last row): each store's fourth byte lands on the
                // next pixel, which the next store overwrites; the span's last pixel is
                // copied alone.
                int x = first;
                if (y + *lowest < to.height - 1)
                    for (; x + 1 < end; ++x) {
                        std::uint32_t pixel;
                        std::memcpy(&pixel, sourceRow + 3 * x + offsets[shades[3 * x]], 4);
                        std::memcpy(out + 3 * x, &pixel, 4);
                    }
                for (; x < end; ++x)
                    imaging::copyWholePixel(sourceRow + 3 * x + offsets[shades[3 * x]],
                                            out + 3 * x);
                tested(end, right);
            }
        }
    });
}

} // namespace fx
